// Rendering without a window: an EGL surfaceless context on Mesa and a colour
// framebuffer to draw into and read back; PNG writing for screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cy {

class OffscreenContext {
public:
    // An OpenGL 3.3 core context (or, with `gles`, an OpenGL ES 3.0 one, as a
    // phone has) with no surface, made current. Null (with the reason in
    // `error`) when the machine has no EGL that can do it. Without `ownDisplay`
    // the EGL display is left up when it goes, for the other contexts on it.
    static std::unique_ptr<OffscreenContext> create(std::string& error, bool gles = false, bool ownDisplay = true);
    // Whether the calling thread draws with a context on that same EGL display.
    static bool displayInUse();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;
    void makeCurrent();

private:
    OffscreenContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    bool ownDisplay_ = true;
};

// A colour framebuffer of a fixed size in the current context.
class ColorTarget {
public:
    ColorTarget(int width, int height);
    ~ColorTarget();
    ColorTarget(const ColorTarget&) = delete;
    ColorTarget& operator=(const ColorTarget&) = delete;
    unsigned framebuffer() const { return fbo_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned fbo_ = 0, color_ = 0;
    int width_, height_;
};

// RGBA rows, top row first, of a framebuffer (0: the window's).
std::vector<std::uint8_t> readPixels(unsigned framebuffer, int width, int height);
// Writes RGBA rows (top first) as a PNG; false when the file cannot be written.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace cy
