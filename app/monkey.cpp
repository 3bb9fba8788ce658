/*
 * Feeds random keys, axes, mouse motion and button actions into the engine before a frame, and
 * afterwards searches the scene tree for transforms that are no longer finite. All choices draw
 * from the one seeded generator, so adding, removing or reordering a draw changes what a given
 * seed plays.
 */
#include "app/monkey.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"

namespace cy {

namespace {

// Keys a player might press: letters, digits, arrows, space, shift, escape.
int randomKey(std::mt19937& rng) {
    // Built once, on the first call: 26 letters, 10 digits and 8 others, 44 keys in all.
    static const std::vector<int> keys = [] {
        std::vector<int> k;
        for (char c = 'a'; c <= 'z'; ++c) k.push_back(key::letter(c));
        for (int i = 0; i <= 9; ++i) k.push_back(key::Alpha0 + i);
        for (int c : {key::UpArrow, key::DownArrow, key::LeftArrow, key::RightArrow, key::Space, key::LeftShift,
                      key::Return, key::Escape})
            k.push_back(c);
        return k;
    }();
    return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(rng)];
}

template <class F> void walk(SceneObject& o, F&& f) {
    f(o);
    for (auto& c : o.children()) walk(*c, f);
}

}  // namespace

void Monkey::beforeFrame(Engine& e) {
    std::uniform_real_distribution<float> u(0, 1);
    if (!home_.empty()) {
        framesAway_ = e.sceneName() == home_ ? 0 : framesAway_ + 1;
        // The reload is asked for on the 501st frame in a row away from home. While another load
        // is pending the count goes on and the request waits.
        if (framesAway_ > 500 && !e.loadPending()) {
            e.loadScene(home_);
            framesAway_ = 0;
        }
    }
    InputState& in = e.input();
    // Press and release pick their keys separately, so keys stay down and overlap. A given held
    // key is let go by the next line about once in 293 frames (44 / 0.15).
    if (u(rng_) < 0.15f) { in.keyDown(randomKey(rng_)); ++actions_; }
    if (u(rng_) < 0.15f) { in.keyUp(randomKey(rng_)); ++actions_; }
    // Comes about every 50 frames and keeps held keys from piling up.
    if (u(rng_) < 0.02f) in.releaseAll();
    if (u(rng_) < 0.05f) {
        in.setAnalog(u(rng_) < 0.5f ? "Horizontal" : "Vertical", u(rng_) * 2 - 1);
        in.mouseMotion(u(rng_) * 40 - 20, u(rng_) * 40 - 20);
        ++actions_;
    }
    // A visible button: tap it, or hold it for a while.
    if (u(rng_) < 0.05f) {
        auto buttons = e.findComponents<UiButton>();
        std::erase_if(buttons, [](UiButton* b) { return !b->visible() || !b->interactable; });
        // Quitting ends a soak early; the monkey leaves that button alone.
        std::erase_if(buttons, [](UiButton* b) {
            for (auto& binding : b->onClick.bindings)
                if (binding.op && (binding.op->name == "Exit" || binding.op->name == "cik")) return true;
            return false;
        });
        // With an empty list, size() - 1 would wrap round to a huge index.
        if (!buttons.empty()) {
            UiButton* b = buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(rng_)];
            // One draw splits three ways: half clicks, 30% presses, 20% releases, so 0.6 presses.
            // The release may land on a button that was never pressed.
            float r = u(rng_);
            if (r < 0.5f) b->click();
            else if (r < 0.8f) b->press();
            else b->release();
            ++actions_;
        }
    }
}

// Looks at local values only. After the first bad object the walk goes on but look returns at
// once, so the problem names the first one met, parents before children. With no scene the check
// passes.
bool Monkey::check(Engine& e, std::string& problem) {
    bool ok = true;
    auto look = [&](SceneObject& o) {
        if (!ok) return;
        const Node& n = o.node();
        if (!n.localPosition().isFinite() || !n.localRotation().isFinite() || !n.localScale().isFinite()) {
            ok = false;
            problem = "non-finite transform on \"" + o.path() + "\"";
        }
    };
    if (Scene* s = e.scene())
        for (auto& r : s->roots) walk(*r, look);
    return ok;
}

}  // namespace cy
