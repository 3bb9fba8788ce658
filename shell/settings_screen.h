// The settings and pause screens: quality, music volume, erase progress; and
// two scene helpers that set the sky and hide the info panels at start.
#pragma once

#include "platform/audio/sound.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"
#include "shell/menu.h"

namespace cy {

class PrefsStore;

// The player's settings choices outlive the run: they are kept in the store beside the
// progress, and an erase of the progress leaves them as they are.
inline constexpr const char* kMusicVolumeKey = "MusicVolume";  // float, 0..1
inline constexpr const char* kQualityKey = "GraphicsQuality";  // int, 0 low .. 2 high
void chooseQuality(Engine& e, int level);  // switches the preset and keeps the choice
void restoreQuality(Engine& e);            // the kept choice, where there is one

class SettingsPanel : public Component {
public:
    UiSlider* volumeSlider = nullptr;  // music volume slider
    SoundEmitter* music = nullptr;
    SoundEmitter* secondMusic = nullptr;
    float musicVolume = 1;  // 0..1, kept across scene loads and runs

    void start() override;
    void update() override;
    void setVolume(float vol);
    void highQuality();
    void mediumQuality();
    void lowQuality();
    void erase();

    template <class B> static void describe(B& t) {
        t.field("sesdeger", &SettingsPanel::volumeSlider)
            .field("muzik", &SettingsPanel::music)
            .field("muzik2", &SettingsPanel::secondMusic)
            .field("musicvolume", &SettingsPanel::musicVolume, {.min = 0, .max = 1});
        t.op("setvolume", &SettingsPanel::setVolume)
            .op("yuksek", &SettingsPanel::highQuality)
            .op("med", &SettingsPanel::mediumQuality)
            .op("low", &SettingsPanel::lowQuality)
            .op("delete", &SettingsPanel::erase);
    }
};

// The menu's quality buttons.
class QualityMenu : public Component {
public:
    SceneObject* adsPanel = nullptr;

    void start() override;
    void highQuality();
    void mediumQuality();
    void lowQuality();

    template <class B> static void describe(B& t) {
        t.field("reklamlar", &QualityMenu::adsPanel);
        t.op("yuksek", &QualityMenu::highQuality).op("orta", &QualityMenu::mediumQuality).op("lows", &QualityMenu::lowQuality);
    }
};

// Gives the scene its sky.
class SkySetter : public Component {
public:
    Material* sky = nullptr;
    void start() override;
    template <class B> static void describe(B& t) { t.field("bulut", &SkySetter::sky); }
};

// Hides the info panels collected so far when the scene starts.
class InfoPanelHider : public Component {
public:
    InfoPanelGroup* group = nullptr;
    void start() override;
    template <class B> static void describe(B& t) { t.field("get", &InfoPanelHider::group); }
};

// The button at `chosen` takes the `on` colour, every other one `off`.
void highlightChosen(const std::vector<UiButton*>& buttons, int chosen, Color on, Color off);

// Shows which quality preset is on: its button takes the highlight colour.
class QualityButtons : public Component {
public:
    std::vector<UiButton*> buttons;  // low, medium, high
    Color chosen = Color::bytes(242, 165, 22, 255);
    Color other = Color::bytes(44, 58, 76, 240);

    void update() override;

    template <class B> static void describe(B& t) {
        t.field("buttons", &QualityButtons::buttons).field("chosen", &QualityButtons::chosen).field("other", &QualityButtons::other);
    }
};

// The first-time hints of a level scene: shown on the scene's first start; from then on
// `hider` (an `InfoPanelHider`, left disabled in the scene) hides them at start.
class FirstTimeHint : public Component {
public:
    std::string key;          // saved once the hints have been seen ("HintSeenoyun")
    InfoPanelHider* hider = nullptr;

    void start() override;

    template <class B> static void describe(B& t) {
        t.field("key", &FirstTimeHint::key).field("hider", &FirstTimeHint::hider);
    }
};

void registerSettingsTypes();

}  // namespace cy
