/*
 * Each frame the pause menu checks whether an end panel is up, shows or hides its button to match,
 * drops a pause that the end has overtaken, and then handles Escape and returns from the
 * background. Pausing stops time and sound through pausePlay(), and whether the game is paused is
 * read from the panel itself. Two helper components switch scene objects to follow panels,
 * touching those whose state differs.
 */
#include "shell/pause.h"

#include "platform/core/engine.h"
#include "platform/services/services.h"
#include "shell/menu.h"
#include "shell/progress.h"

namespace cy {

bool PauseMenu::paused() const { return panel && panel->activeSelf(); }

bool PauseMenu::levelEnded() const {
    for (SceneObject* p : endPanels)
        if (p && p->activeInHierarchy()) return true;
    return false;
}

void PauseMenu::update() {
    bool ended = levelEnded();
    if (ended && !ended_) hideHints();
    ended_ = ended;
    if (button && button->activeSelf() == ended) button->setActive(!ended);
    // An end panel over the pause (give up from it): its buttons take over, with time running.
    if (ended && paused()) resume();
    if (input().pressed(key::Escape)) toggle();
    if (Services* s = Services::of(engine())) {
        int trips = s->timesBackgrounded();
        // seenBackgrounds_ starts at -1, so the first frame just records the count: with 2 trips
        // already made, nothing pauses until it reads 3.
        if (seenBackgrounds_ >= 0 && trips != seenBackgrounds_ && !paused()) pause();
        seenBackgrounds_ = trips;
    }
}

void PauseMenu::hideHints() {
    for (InfoPanelGroup* group : engine().findComponents<InfoPanelGroup>()) group->hideAll();
}

void PauseMenu::toggle() {
    int frame = static_cast<int>(clock().frameCount);
    if (frame == toggledFrame_) return;
    toggledFrame_ = frame;
    if (paused()) resume();
    else pause();
}

void PauseMenu::pause() {
    // Without a panel paused() would stay false, so a toggle could stop time but never restart it.
    if (levelEnded() || !panel) return;
    pausePlay(engine());
    panel->setActive(true);
}

void PauseMenu::resume() {
    resumePlay(engine());
    if (panel) panel->setActive(false);
}

void PauseMenu::restart() {
    resumePlay(engine());
    engine().reloadActiveScene();
}

void PauseMenu::menu() {
    resumePlay(engine());
    engine().loadScene("giris");
}

void ShowWithPanel::update() {
    bool up = panel && panel->activeInHierarchy();
    for (SceneObject* o : items)
        if (o && o->activeSelf() != up) o->setActive(up);
}

void HideWithPanels::lateUpdate() {
    bool covered = false;
    for (SceneObject* p : panels)
        if (p && p->activeInHierarchy()) covered = true;
    for (SceneObject* o : items)
        if (o && o->activeSelf() == covered) o->setActive(!covered);
}

void registerPauseTypes() {
    auto& r = TypeRegistry::global();
    r.add<PauseMenu>("PauseMenu");
    r.add<ShowWithPanel>("ShowWithPanel");
    r.add<HideWithPanels>("HideWithPanels");
}

}  // namespace cy
