/*
 * Draws the scene and then the UI into a temporary framebuffer, reads the pixels back and writes
 * them as a PNG. Windowed runs pass in their own renderers; the headless shooter makes its context
 * and renderers on the first shot, keeps them for later ones, and goes through the same drawing
 * function.
 */
#include "app/shot.h"

#include "platform/core/scene.h"
#include "platform/render/offscreen.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_draw.h"

namespace cy {

bool renderToPng(Renderer& r, UiRenderer& ui, int w, int h, const std::filesystem::path& file, std::string& error) {
    if (w <= 0 || h <= 0) {
        error = "empty picture size";
        return false;
    }
    unsigned oldTarget = r.targetFramebuffer();
    int oldW = r.width(), oldH = r.height();
    std::vector<std::uint8_t> pixels;
    {
        ColorTarget target(w, h);
        r.setTarget(target.framebuffer(), w, h);
        ui.setTarget(target.framebuffer(), w, h);
        r.render();
        ui.render();
        pixels = readPixels(target.framebuffer(), w, h);
    }
    // The UI gets the renderer's old target and size too, so both must have shared one before the
    // call.
    r.setTarget(oldTarget, oldW, oldH);
    ui.setTarget(oldTarget, oldW, oldH);
    if (!writePng(file, w, h, pixels)) {
        error = file.string() + ": the PNG could not be written";
        return false;
    }
    return true;
}

OffscreenShooter::OffscreenShooter(Engine& e, int w, int h, bool gles) : engine_(e), width_(w), height_(h), gles_(gles) {}

OffscreenShooter::~OffscreenShooter() {
    // The renderers go while their context is current, and the UI first because its texture
    // callback holds a raw pointer to the renderer.
    if (context_) context_->makeCurrent();
    ui_.reset();
    renderer_.reset();
    context_.reset();
}

bool OffscreenShooter::shoot(const std::filesystem::path& file, std::string& error) {
    // Setup is tried once; after a failure, later shots return the same stored error.
    if (!tried_) {
        tried_ = true;
        context_ = OffscreenContext::create(initError_, gles_);
        if (context_) {
            try {
                renderer_ = std::make_unique<Renderer>(engine_);
                Renderer* r = renderer_.get();
                ui_ = std::make_unique<UiRenderer>(engine_, [r](const std::string& n) { return r->texture(n); });
            } catch (const std::exception& ex) {
                initError_ = ex.what();
                renderer_.reset();
            }
        }
    }
    if (!renderer_ || !ui_) {
        error = "offscreen rendering is not available: " + initError_;
        return false;
    }
    context_->makeCurrent();
    // This renderer is outside the engine's systems, so it is handed the current scene before each
    // shot.
    if (engine_.scene()) renderer_->sceneLoaded(*engine_.scene());
    return renderToPng(*renderer_, *ui_, width_, height_, file, error);
}

}  // namespace cy
