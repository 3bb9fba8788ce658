// A test world drawn headless: an offscreen GL context, the world's renderer and UI
// renderer, and the colour target both draw into, torn down in that order's reverse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/offscreen.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_draw.h"

namespace cy::test {

struct OffscreenFrame {
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<ColorTarget> target;
    int width = 0, height = 0;

    // False, with the reason in `why`, on a machine with no offscreen GL.
    bool open(std::string& why) {
        context = OffscreenContext::create(why);
        return context != nullptr;
    }
    // Both renderers over the engine, drawing into a new target of this size; the
    // UI's textures come from `textures` (none by default).
    void attach(Engine& engine, int w, int h, std::function<unsigned(const std::string&)> textures = {}) {
        width = w;
        height = h;
        renderer = std::make_unique<Renderer>(engine);
        if (!textures) textures = [](const std::string&) { return 0u; };
        ui = std::make_unique<UiRenderer>(engine, std::move(textures));
        target = std::make_unique<ColorTarget>(w, h);
        renderer->setTarget(target->framebuffer(), w, h);
        ui->setTarget(target->framebuffer(), w, h);
    }
    // The world and then the UI drawn once, read back as RGBA rows.
    std::vector<std::uint8_t> draw() {
        renderer->render();
        ui->render();
        return readPixels(target->framebuffer(), width, height);
    }
};

}  // namespace cy::test
