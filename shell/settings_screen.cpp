/*
 * Applies the player's quality and music volume choices and saves them as they change, so that a
 * later start can restore them. SettingsPanel picks the starting volume, holds it in musicVolume
 * and pushes it to the music from update(). Small components beside it set the sky, hide info
 * panels and mark the current quality's button.
 */
#include "shell/settings_screen.h"

#include "analytics/analytics.h"
#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"
#include "vehicles/cameras.h"

namespace cy {

namespace {
constexpr const char* kMusicVolume = "music_volume";
}

void chooseQuality(Engine& e, int level) {
    e.setQualityLevel(level);
    // Saves the level read back from the engine, not the one asked for, so the store matches what
    // is in force.
    e.prefs().setInt(kQualityKey, e.qualityLevel());
}

void restoreQuality(Engine& e) {
    if (e.prefs().hasKey(kQualityKey)) e.setQualityLevel(e.prefs().getInt(kQualityKey));
}

void SettingsPanel::start() {
    restoreQuality(engine());
    // Start from what the player chose earlier in this run, else in an earlier run, else
    // from what the music already plays at: opening the screen must not change the volume.
    auto& session = engine().sessionValues;
    // The session value is used as it is; a saved one is clamped, so a stored 1.4 starts as 1.
    if (auto it = session.find(kMusicVolume); it != session.end()) musicVolume = it->second;
    else if (prefs().hasKey(kMusicVolumeKey)) musicVolume = clamp01(prefs().getFloat(kMusicVolumeKey));
    else if (music) musicVolume = music->volume;
    if (volumeSlider) volumeSlider->value = musicVolume;
}

// No emitter is touched here: update() passes the new volume on.
void SettingsPanel::setVolume(float vol) {
    musicVolume = vol;
    engine().sessionValues[kMusicVolume] = vol;
    prefs().setFloat(kMusicVolumeKey, vol);
}

void SettingsPanel::update() {
    // Re-applied every frame: the slider's value wins over any other change.
    if (music) music->volume = musicVolume;
    if (secondMusic) secondMusic->volume = musicVolume;
}

void SettingsPanel::highQuality() { chooseQuality(engine(), Engine::kHighQuality); }
void SettingsPanel::mediumQuality() { chooseQuality(engine(), Engine::kMediumQuality); }
void SettingsPanel::lowQuality() { chooseQuality(engine(), Engine::kLowQuality); }

// The first-run mark is not among the kept keys, so runFirstRunInitialiser() writes its defaults
// again when next called.
void SettingsPanel::erase() {
    // Progress goes; the settings stay as the player set them.
    struct Kept { const char* key; bool isFloat; bool had; float f; int i; };
    Kept kept[] = {{kMusicVolumeKey, true}, {kQualityKey, false}, {PushTokenRelay::kGameNewsKey, false},
                   {ChaseDistance::kDistanceKey, true}, {ChaseDistance::kHeightKey, true}};
    PrefsStore& s = prefs();
    for (Kept& k : kept) {
        // A key that was absent must stay absent, since start() and restoreQuality() choose by
        // hasKey().
        k.had = s.hasKey(k.key);
        k.f = s.getFloat(k.key);
        k.i = s.getInt(k.key);
    }
    s.deleteAll();
    log().info("All saved data deleted");
    for (const Kept& k : kept)
        if (k.had && k.isFloat) s.setFloat(k.key, k.f);
        else if (k.had) s.setInt(k.key, k.i);
}

void QualityMenu::start() {
    if (adsPanel) adsPanel->setActive(true);
}
void QualityMenu::highQuality() { chooseQuality(engine(), Engine::kHighQuality); }
void QualityMenu::mediumQuality() { chooseQuality(engine(), Engine::kMediumQuality); }
void QualityMenu::lowQuality() { chooseQuality(engine(), Engine::kLowQuality); }

void SkySetter::start() {
    if (sky) engine().skyMaterial = sky;
}

void InfoPanelHider::start() {
    if (group) group->hideAll();
}

// The first start finds no 1 under the key, so it saves one and leaves the hider alone; later
// starts enable it.
void FirstTimeHint::start() {
    if (key.empty()) return;
    if (prefs().getInt(key) == 1) {
        if (hider) hider->setEnabled(true);
        return;
    }
    prefs().setInt(key, 1);
}

void highlightChosen(const std::vector<UiButton*>& buttons, int chosen, Color on, Color off) {
    // A null entry still takes up its index, and a `chosen` outside the list, such as 3 with three
    // buttons, turns them all to `off`.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]) buttons[i]->color = static_cast<int>(i) == chosen ? on : off;
}

void QualityButtons::update() { highlightChosen(buttons, engine().qualityLevel(), chosen, other); }

void registerSettingsTypes() {
    auto& r = TypeRegistry::global();
    r.add<SettingsPanel>("ayar");
    r.add<QualityMenu>("kontrol");
    r.add<SkySetter>("skys");
    r.add<InfoPanelHider>("sistem");
    r.add<FirstTimeHint>("FirstTimeHint");
    r.add<QualityButtons>("QualityButtons");
}

}  // namespace cy
