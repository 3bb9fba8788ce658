/*
 * Handles the menu's buttons, the phone's Back key, links and the info panels. Two components
 * share a helper that puts up a loading overlay and loads a scene. Back tries the panels' own
 * buttons before it turns to the quit dialog. Links end in the engine's `openURL`, after a
 * settings lookup or an id check where one applies. The erase component asks nothing: the store is
 * emptied as soon as it starts.
 */
#include "shell/menu.h"

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"
#include "shell/progress.h"

namespace cy {

namespace {

constexpr float kLateCollectSeconds = 5;  // panels a scene activates later are collected again then

void showAndLoad(Component& c, SceneObject* loading, const std::string& name) {
    if (loading) loading->setActive(true);
    c.engine().loadScene(name);
}

}  // namespace

void MainMenu::loadLevel(std::string name) { showAndLoad(*this, loadingOverlay, name); }
void MainMenu::quit() { engine().quit(); }

void MainUtility::awake() {
    if (runFirstRunInitialiser(prefs(), startingCoins)) log().info("first run: default progress written");
}

void MainUtility::back() {
    // While the quit dialog shows, the panel buttons are skipped, so a second Back closes the
    // dialog instead of pressing something behind it.
    bool asking = quitDialog && quitDialog->activeInHierarchy();
    if (!asking)
        for (UiButton* b : backButtons)
            if (b && b->interactable && b->object().activeInHierarchy()) {
                // One press does one thing: the first usable button in list order wins, so an
                // inner panel's button must come before that of the panel around it.
                b->click();
                return;
            }
    if (quitDialog) quitDialog->setActive(!quitDialog->activeSelf());
}

void MainUtility::update() {
    InputState& in = input();
    // Read before the developer check, which returns early and would otherwise cut off Back for
    // players.
    if (in.pressed(key::Escape)) back();
    // A stray key must not wipe a player's progress: these two are for developers only.
    if (!engine().settings().developerShortcuts) return;
    if (in.pressed(key::letter('h'))) {
        prefs().deleteAll();
        log().info("All saved data deleted (developer shortcut H)");
    }
    if (in.pressed(key::letter('e'))) addTo(prefs(), "Coins", 14000);
}

void MainUtility::loadLevel(std::string name) { showAndLoad(*this, loadingOverlay, name); }
void MainUtility::quit() { engine().quit(); }
void MainUtility::showObject(SceneObject* t) { if (t) t->setActive(true); }
void MainUtility::hideObject(SceneObject* t) { if (t) t->setActive(false); }
void MainUtility::toggleObject(SceneObject* t) { if (t) t->setActive(!t->activeSelf()); }
void MainUtility::openUrl(std::string val) {
    // A plain name is the setting that holds the link ("links.help"): links come from the
    // settings file, and the engine opens only the allowed schemes.
    if (val.find(':') == std::string::npos) {
        std::string url = engine().settings().get(val);
        if (url.empty()) {
            log().warning("link not opened: setting \"" + val + "\" is not set");
            return;
        }
        val = url;
    }
    engine().openURL(val);
}

void StoreLinks::quit() { engine().quit(); }
void StoreLinks::rate() { openStorePage("store.rate_app_id"); }
void StoreLinks::more() { openStorePage("store.more_games_id"); }

void StoreLinks::openStorePage(const char* setting) {
    std::string id = engine().settings().get(setting);
    // An application id is a dotted package name; anything else is not put in a link.
    bool ok = !id.empty() && id.size() <= 150;
    // Keeps `&`, `/` and spaces out, so an id cannot add parameters to the link: `com.game.one`
    // passes, `com.game&x=1` does not. The cast is needed because `isalnum` is undefined for a
    // negative `char`.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) ok = false;
    if (!ok) {
        log().warning(std::string("store link not opened: setting \"") + setting +
                      (id.empty() ? "\" is not set" : "\" is not an application id"));
        return;
    }
    engine().openURL("market://details?id=" + id);
}

void InfoPanelGroup::start() {
    collect();
    startRoutine("numara", collectLate());
}

// Replaces the whole list, so the late collection cannot leave a panel in it twice.
void InfoPanelGroup::collect() { panels = engine().findAllWithTag("bilgi"); }

Routine InfoPanelGroup::collectLate() {
    co_await WaitSeconds{kLateCollectSeconds};
    collect();
}

void InfoPanelGroup::hideAll() {
    for (SceneObject* o : panels)
        if (o) o->setActive(false);
}

void InfoPanelGroup::showAll() {
    for (SceneObject* o : panels)
        if (o) o->setActive(true);
}

void EraseAll::start() {
    prefs().deleteAll();
    log().info("All saved data deleted");
}

void registerMenuTypes() {
    auto& r = TypeRegistry::global();
    r.add<MainMenu>("MainMenu");
    r.add<MainUtility>("MainUtility");
    r.add<StoreLinks>("giris");
    r.add<InfoPanelGroup>("kapatyeni");
    r.add<EraseAll>("delete");
}

}  // namespace cy
