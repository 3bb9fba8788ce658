// The menu's small components: scene loading buttons, quit, store links, the
// panels' show/hide buttons, the info-panel collector and the erase-all object.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class MainMenu : public Component {
public:
    SceneObject* loadingOverlay = nullptr;  // loading overlay

    void loadLevel(std::string name);  // shows Loading, then loads the scene directly
    void quit();

    template <class B> static void describe(B& t) {
        t.field("Loading", &MainMenu::loadingOverlay);
        t.op("LoadLevel", &MainMenu::loadLevel).op("Exit", &MainMenu::quit);
    }
};

// The menu utility: the first-run initialiser at creation, keyboard shortcuts,
// and the panel buttons.
class MainUtility : public Component {
public:
    SceneObject* loadingOverlay = nullptr;   // loading overlay
    SceneObject* quitDialog = nullptr;  // quit dialog
    int startingCoins = 1400;         // coins on first run
    // The phone's Back key presses the first of these that shows (a panel's own Back or
    // Cancel); only with none of them up does it open the quit dialog.
    std::vector<UiButton*> backButtons;

    void awake() override;
    void update() override;

    void loadLevel(std::string name);
    void quit();
    void showObject(SceneObject* target);
    void hideObject(SceneObject* target);
    void toggleObject(SceneObject* target);
    void openUrl(std::string val);
    void back();  // the Back key: closes what is up, else asks whether to quit

    template <class B> static void describe(B& t) {
        t.field("Loading", &MainUtility::loadingOverlay)
            .field("exitMenu", &MainUtility::quitDialog)
            .field("startingScore", &MainUtility::startingCoins, {.unit = "coins"})
            .field("backButtons", &MainUtility::backButtons);
        t.op("LoadLevel", &MainUtility::loadLevel)
            .op("Exit", &MainUtility::quit)
            .op("SetTrue", &MainUtility::showObject)
            .op("SetFalse", &MainUtility::hideObject)
            .op("ToggleObject", &MainUtility::toggleObject)
            .op("OpenURL", &MainUtility::openUrl);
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
