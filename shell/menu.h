// The menu's small components: scene loading buttons, quit, store links, the
// panels' show/hide buttons, the info-panel collector and the erase-all object.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace cy {

class MainMenu : public Component {
public:
    SceneObject* Loading = nullptr;  // loading overlay

    void LoadLevel(std::string name);  // shows Loading, then loads the scene directly
    void Exit();

    template <class B> static void describe(B& t) {
        t.field("Loading", &MainMenu::Loading);
        t.op("LoadLevel", &MainMenu::LoadLevel).op("Exit", &MainMenu::Exit);
    }
};

// The menu utility: the first-run initialiser at creation, keyboard shortcuts,
// and the panel buttons.
class MainUtility : public Component {
public:
    SceneObject* Loading = nullptr;   // loading overlay
    SceneObject* exitMenu = nullptr;  // quit dialog
    int startingScore = 1400;         // coins on first run

    void awake() override;
    void update() override;

    void LoadLevel(std::string name);
    void Exit();
    void SetTrue(SceneObject* target);
    void SetFalse(SceneObject* target);
    void ToggleObject(SceneObject* target);
    void OpenURL(std::string val);

    template <class B> static void describe(B& t) {
        t.field("Loading", &MainUtility::Loading)
            .field("exitMenu", &MainUtility::exitMenu)
            .field("startingScore", &MainUtility::startingScore, {.unit = "coins"});
        t.op("LoadLevel", &MainUtility::LoadLevel)
            .op("Exit", &MainUtility::Exit)
            .op("SetTrue", &MainUtility::SetTrue)
            .op("SetFalse", &MainUtility::SetFalse)
            .op("ToggleObject", &MainUtility::ToggleObject)
            .op("OpenURL", &MainUtility::OpenURL);
    }
};

// Quit and the two store links of the menu.
class StoreLinks : public Component {
public:
    void quit();
    void rate();
    void more();

    template <class B> static void describe(B& t) {
        t.op("cik", &StoreLinks::quit).op("rate", &StoreLinks::rate).op("more", &StoreLinks::more);
    }

private:
    void openStorePage(const char* setting);
};

// Collects the info panels (objects tagged "bilgi") to hide or show them together.
class InfoPanelGroup : public Component {
public:
    std::vector<SceneObject*> panels;

    void start() override;
    void hideAll();  // hide every collected panel
    void showAll();     // show every collected panel

    template <class B> static void describe(B& t) {
        t.field("W1P", &InfoPanelGroup::panels);
        t.op("kapat", &InfoPanelGroup::hideAll).op("ac", &InfoPanelGroup::showAll);
    }

private:
    Routine collectLate();
    void collect();
};

// Erases the whole store whenever a scene holding it starts.
class EraseAll : public Component {
public:
    void start() override;
};

void registerMenuTypes();

}  // namespace cy
