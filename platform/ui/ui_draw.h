// Draws the on-screen elements (labels, images, buttons, sliders, the loading
// overlay) with Dear ImGui draw lists, at the render step after the 3D scene.
// Needs a current GL context when made. The window feeds it pointer input.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/touch.h"

struct ImDrawList;
struct ImFont;

namespace cy {

class ButtonLooks;

// What an advertisement shows over the game: a full-screen test ad with its
// countdown and close button, and the banner strip at the top centre. The
// services fill it; the UI layer only draws it.
struct AdView {
    bool overlay = false;
    std::string title, kind;
    double remaining = 0;  // s of countdown left
    bool rewarded = false;
    bool banner = false;
    std::string bannerText;
};

// Text broken into lines no wider than `width` by `measure` (words kept whole, one
// space apart; explicit newlines kept; always at least one line): the lines'
// characters and each line's [begin, end) in them.
struct WrappedText {
    std::string joined;
    std::vector<std::pair<int, int>> lines;
    std::string_view line(std::size_t i) const {
        return std::string_view(joined).substr(lines[i].first, lines[i].second - lines[i].first);
    }
};
void wrapText(std::string_view text, float width, const std::function<float(std::string_view)>& measure, WrappedText& out);

class UiRenderer : public EngineSystem {
public:
    // `texture` turns a built-in texture name into a GL texture (textured images).
    UiRenderer(Engine& engine, std::function<unsigned(const std::string&)> texture);
    ~UiRenderer() override;
    // Starts rasterising the UI fonts on a thread (it needs no GL context); the
    // first UI renderer waits for it. Call early in start-up to overlap the work.
    static void prepareFonts();

    void setTarget(unsigned framebuffer, int width, int height);
    void render() override;
    // Frees the GL objects while the context is current; drawing stops.
    void releaseGL();
    // The engine's router (see TouchRouter::of), which the window feeds.
    TouchRouter& touch() { return touch_; }
    void setAdView(std::function<AdView()> f) { adView_ = std::move(f); }
    AdView adView() const { return adView_ ? adView_() : AdView{}; }
    // The close button of the shown test ad, in screen pixels.
    static ScreenRect adCloseRect(Vec2 screen);
    // Pointer input for ImGui itself: only touches no control captured.
    void imguiPointer(Vec2 p, bool down);

    struct Stats {
        int drawCalls = 0, vertices = 0;
        float buildMs = 0, drawMs = 0;  // filled only with stage timing on
    };
    const Stats& stats() const { return stats_; }
    // Waits for the GL after drawing so its time can be told apart (benchmarks only).
    void setStageTiming(bool on) { stageTiming_ = on; }
    // Button faces and rimmed text from their cached images (the default), or drawn
    // as shapes and glyphs each frame.
    void setButtonImages(bool on) { buttonImages_ = on; }

private:
    void drawLabel(ImDrawList* dl, const class TextLabel& t, Vec2 screen, float k);
    void drawImage(ImDrawList* dl, const class UiImage& im, Vec2 screen, float k);
    void drawButton(ImDrawList* dl, const class UiButton& b, Vec2 screen, float k);
    void drawSlider(ImDrawList* dl, const class UiSlider& s, Vec2 screen, float k);
    void drawLoading(ImDrawList* dl, Vec2 screen, float k);
    void drawAd(ImDrawList* dl, const AdView& ad, Vec2 screen, float k);
    ImFont* font(float px, bool bold, float& scale) const;
    void renderDrawData();
    void beginDraw(float left, float top, float right, float bottom);
    void drawList(const ImDrawList& list, float left, float bottom);
    void endDraw();

    Engine& engine_;
    std::function<unsigned(const std::string&)> texture_;
    std::function<AdView()> adView_;
    TouchRouter& touch_;
    struct Gl;
    std::unique_ptr<Gl> gl_;
    std::unique_ptr<ButtonLooks> looks_;
    void* context_ = nullptr;
    unsigned target_ = 0;
    int width_ = 1280, height_ = 720;
    float lastTime_ = -1;
    Stats stats_;
    // This frame's elements and text, their room kept from frame to frame.
    std::vector<UiElement*> order_;
    WrappedText text_;
    std::string adLine_;
    bool stageTiming_ = false;
    bool buttonImages_ = true;
};

}  // namespace cy
