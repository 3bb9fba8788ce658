// Screenshots: the current state of the scene and its UI drawn into an
// offscreen framebuffer and written as a PNG. Works in a window's context and
// in a surfaceless one (headless runs).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace cy {

class Engine;
class Renderer;
class UiRenderer;
class OffscreenContext;

// Draws into a framebuffer of w x h (the systems' own targets are kept) and
// writes the file. False with the reason in `error`.
bool renderToPng(Renderer& r, UiRenderer& ui, int w, int h, const std::filesystem::path& file, std::string& error);

// For headless runs: a surfaceless GL context and a renderer made on the first
// shot, outside the engine's systems so frames without a shot cost nothing.
class OffscreenShooter {
public:
    // `gles`: draw through an OpenGL ES 3.0 context, as a phone would.
    OffscreenShooter(Engine& e, int w, int h, bool gles = false);
    ~OffscreenShooter();
    bool shoot(const std::filesystem::path& file, std::string& error);

private:
    Engine& engine_;
    int width_, height_;
    bool gles_;
    bool tried_ = false;
    std::string initError_;
    std::unique_ptr<OffscreenContext> context_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<UiRenderer> ui_;
};

}  // namespace cy
