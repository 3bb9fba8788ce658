// The pause of a level: a pause button, a panel with resume, restart and menu,
// and Escape (the phone's Back key) to open and close it; a level sent to the background
// (a call, the home button) comes back paused. Once the level has
// ended (won or failed panel up) there is no pause: the button hides, and so do the
// level's tips, which would otherwise show around the end panel's edges.
#pragma once

#include <vector>

#include "platform/core/reflect.h"

namespace cy {

class PauseMenu : public Component {
public:
    SceneObject* panel = nullptr;           // the pause panel
    SceneObject* button = nullptr;          // the on-screen pause button
    std::vector<SceneObject*> endPanels;    // the level's won and failed panels

    void update() override;
    void pause();
    void resume();
    void restart();
    void menu();
    void toggle();

    bool paused() const;

    template <class B> static void describe(B& t) {
        t.field("panel", &PauseMenu::panel).field("button", &PauseMenu::button).field("endPanels", &PauseMenu::endPanels);
        t.op("pause", &PauseMenu::pause)
            .op("resume", &PauseMenu::resume)
            .op("restart", &PauseMenu::restart)
            .op("menu", &PauseMenu::menu);
    }

private:
    bool levelEnded() const;
    void hideHints();
    bool ended_ = false;     // an end panel was up last frame
    int toggledFrame_ = -1;  // one Escape press toggles once, whatever else reads it
    int seenBackgrounds_ = -1;  // the app's trips to the background seen so far
};

// Shows its `items` exactly while `panel` is up: buttons of a level that belong on a
// panel shared by every level (give up on the pause panel, skip on the failed one).
class ShowWithPanel : public Component {
public:
    SceneObject* panel = nullptr;
    std::vector<SceneObject*> items;

    void update() override;

    template <class B> static void describe(B& t) {
        t.field("panel", &ShowWithPanel::panel).field("items", &ShowWithPanel::items);
    }
};

// Hides its `items` while any of `panels` is up: a level's offers of the same reward
// (the clock's, the hurry warning's, the pause's, the fail panel's) show one at a time.
// It works after the frame's updates, so a panel raised in them never shows beside the item.
class HideWithPanels : public Component {
public:
    std::vector<SceneObject*> panels;
    std::vector<SceneObject*> items;

    void lateUpdate() override;

    template <class B> static void describe(B& t) {
        t.field("panels", &HideWithPanels::panels).field("items", &HideWithPanels::items);
    }
};

void registerPauseTypes();

}  // namespace cy
