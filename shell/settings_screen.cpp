#include "shell/settings_screen.h"

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"

namespace cy {

namespace {
constexpr const char* kMusicVolume = "music_volume";
}

void SettingsPanel::start() {
    // Start from what the player chose earlier in this run, else from what the music
    // already plays at: opening the screen must not change the volume.
    auto& session = engine().sessionValues;
    if (auto it = session.find(kMusicVolume); it != session.end()) musicVolume = it->second;
    else if (music) musicVolume = music->volume;
    if (volumeSlider) volumeSlider->value = musicVolume;
}

void SettingsPanel::setVolume(float vol) {
    musicVolume = vol;
    engine().sessionValues[kMusicVolume] = vol;
}

void SettingsPanel::update() {
    // Re-applied every frame: the slider's value wins over any other change.
    if (music) music->volume = musicVolume;
    if (secondMusic) secondMusic->volume = musicVolume;
}

void SettingsPanel::highQuality() { engine().setQualityLevel(Engine::kHighQuality); }
void SettingsPanel::mediumQuality() { engine().setQualityLevel(Engine::kMediumQuality); }
void SettingsPanel::lowQuality() { engine().setQualityLevel(Engine::kLowQuality); }

void SettingsPanel::erase() {
    prefs().deleteAll();
    log().info("All saved data deleted");
}

void QualityMenu::start() {
    if (adsPanel) adsPanel->setActive(true);
}
void QualityMenu::highQuality() { engine().setQualityLevel(Engine::kHighQuality); }
void QualityMenu::mediumQuality() { engine().setQualityLevel(Engine::kMediumQuality); }
void QualityMenu::lowQuality() { engine().setQualityLevel(Engine::kLowQuality); }

void SkySetter::start() {
    if (sky) engine().skyMaterial = sky;
}

void InfoPanelHider::start() {
    if (group) group->hideAll();
}

void FirstTimeHint::start() {
    if (key.empty()) return;
    if (prefs().getInt(key) == 1) {
        if (hider) hider->setEnabled(true);
        return;
    }
    prefs().setInt(key, 1);
}

void highlightChosen(const std::vector<UiButton*>& buttons, int chosen, Color on, Color off) {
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
