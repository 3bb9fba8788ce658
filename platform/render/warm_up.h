// The first frame's shaders built on a second core. A software GL builds the
// machine code for each kind of draw (program, kinds of texture, blending,
// target) when that kind is first drawn, one after another on the drawing
// thread. A thread with a GL context of its own draws the same kinds, from the
// other end of the frame, into scrap targets; the driver's shader cache hands
// each one built there to the frame, which meets the thread half way.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace cy {

// A texture as the driver's shader builds see it (its size and pixels do not count).
enum class TextureKind : std::uint8_t {
    None, White,  // white: one texel, unfiltered
    Repeating,    // mipmapped and repeating; | kWidePot, kHighPot as its size is
    Shadow,       // a depth map with compare
    Scene,        // a colour target read back, linear and clamped; | the same two
};
constexpr std::uint8_t kWidePot = 16, kHighPot = 32;  // width, height a power of two

// One kind of draw: what program, what texture units 0 to 5 hold, blending.
struct WarmDraw {
    enum Kind : std::uint8_t { Lit, Sky, Copy, Depth } kind = Lit;
    unsigned features = 0;  // the lit variant's
    std::array<std::uint8_t, 6> textures{};  // TextureKind | the size bits
    bool blend = false;
    bool operator==(const WarmDraw&) const = default;
};

class ShaderWarmUp {
public:
    // Draws `kinds` (in the order the frame meets them) from the last on, on a
    // thread with a context of its own (GL ES with `gles`; the lit variants' stages
    // built apart with `separate`, as the frame's are), until it reaches the kinds
    // the frame has come to.
    ShaderWarmUp(std::vector<WarmDraw> kinds, bool gles, bool separate);
    ~ShaderWarmUp();  // stops after the draw under way and waits for the thread
    ShaderWarmUp(const ShaderWarmUp&) = delete;
    ShaderWarmUp& operator=(const ShaderWarmUp&) = delete;
    void stop() { stop_ = true; }
    void finish();  // waits for the thread to end
    // The frame has come to this kind: the thread draws no kind from it on.
    void reached(const WarmDraw& kind);
    bool finished() const { return finished_; }
    int drawn() const { return drawn_; }

private:
    void run();

    const std::vector<WarmDraw> kinds_;
    bool gles_, separate_;
    bool ownDisplay_;  // none of the frame's contexts is on the thread's EGL display
    std::atomic<int> reached_{-1};
    std::atomic<bool> stop_{false}, finished_{false};
    std::atomic<int> drawn_{0};
    std::thread thread_;
};

namespace gl {
// The renderer's vertex layouts, for the bound vertex array: gl::ColorVertex's
// position, normal, texture coordinate, colour and tangent; and the per-instance
// model and normal matrices from byte `base` of `buffer`.
void bindColorLayout();
void pointInstanceLayout(std::size_t base, unsigned buffer);
constexpr int kInstanceBytes = (16 + 9) * 4;  // a model and a normal matrix
}  // namespace gl

}  // namespace cy
