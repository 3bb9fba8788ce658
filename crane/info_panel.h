// The crane's on-screen panel: a slewing dial, a telescoping and a luffing
// marker with their counters, each green at its zero; the crane-mode letter
// and two icons. The crane motions drive it; it does not read the crane.
#pragma once

#include <string>

#include "controls/truck_crane.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class CraneInfoPanel : public CranePanelToggles {
public:
    static constexpr Color kGreen = Color::bytes(0, 255, 2, 255);
    // The markers' tracks, in screen pixels.
    static constexpr float kPos1Min = 113.6892f, kPos1Max = 208.3227f, kPos1Y = 39.8f;
    static constexpr float kPos2Min = 23.9f, kPos2Max = 87.3f, kPos2X = 270.78f;
    static constexpr int kMeter1Max = 1670, kMeter2Max = 1720;

    UiImage* panelImage = nullptr;
    UiImage* slewDial = nullptr;
    UiImage* telescopeMarker = nullptr;
    UiImage* luffMarker = nullptr;
    UiImage* firstIcon = nullptr;
    UiImage* secondIcon = nullptr;
    float dialAngle = 0;  // dial angle, degrees, not wrapped
    float dialSpeed = 0;  // degrees per second of slewing
    TextLabel* slewText = nullptr;
    TextLabel* telescopeText = nullptr;
    int telescopeCount = 0;
    float telescopeMarkerX = 0;      // marker x, px
    float telescopeMarkerSpeed = 0;  // px per second of telescoping
    TextLabel* luffText = nullptr;
    int luffCount = 0;
    float luffMarkerY = 0;      // marker y, px
    float luffMarkerSpeed = 0;  // px per second of luffing
    bool allAtZero = false;     // all three readouts show "0"
    TextLabel* gearText = nullptr;

    void update() override;

    void showSlew();
    void showTelescope();
    void showLuff();
    void clampCounts();
    // `seconds` of motion on a counter: it counts 50 a second of motion (one
    // per frame at the 50 Hz it was tuned at), whatever the frame rate.
    void countTelescope(int direction, float seconds);
    void countLuff(int direction, float seconds);
    void flipPanel();
    void flipIcons();
    void flipGearText();
    void togglePanel() override { flipPanel(); }
    void togglePanelIcon() override { flipIcons(); }
    void toggleGearText() override { flipGearText(); }

    // Toggles: what the next call does.
    bool panelShowsNext = true;  // flipPanel shows
    bool iconsShowNext = true;   // flipIcons shows
    bool gearDriveNext = true;   // flipGearText writes "D"

    template <class B> static void describe(B& t) {
        t.field("panelCraneIm", &CraneInfoPanel::panelImage, {.required = true})
            .field("panelCraneRot", &CraneInfoPanel::slewDial, {.required = true})
            .field("panelArrowPos1", &CraneInfoPanel::telescopeMarker, {.required = true})
            .field("panelArrowPos2", &CraneInfoPanel::luffMarker, {.required = true})
            .field("panelCraneImage", &CraneInfoPanel::firstIcon, {.required = true})
            .field("panelCraneBot", &CraneInfoPanel::secondIcon, {.required = true})
            .field("rotZ", &CraneInfoPanel::dialAngle, {.unit = "degrees"})
            .field("speesRotation", &CraneInfoPanel::dialSpeed, {.unit = "degrees/s"})
            .field("textRotation", &CraneInfoPanel::slewText, {.required = true})
            .field("textPosition1", &CraneInfoPanel::telescopeText, {.required = true})
            .field("meterArrowPos1", &CraneInfoPanel::telescopeCount)
            .field("arrowPos1", &CraneInfoPanel::telescopeMarkerX, {.unit = "px"})
            .field("speesArrowPos1", &CraneInfoPanel::telescopeMarkerSpeed, {.unit = "px/s"})
            .field("textPosition2", &CraneInfoPanel::luffText, {.required = true})
            .field("meterArrowPos2", &CraneInfoPanel::luffCount)
            .field("arrowPos2", &CraneInfoPanel::luffMarkerY, {.unit = "px"})
            .field("speesArrowPos2", &CraneInfoPanel::luffMarkerSpeed, {.unit = "px/s"})
            .field("textStartCrane", &CraneInfoPanel::gearText, {.required = true});
        t.op("PanelCrane", &CraneInfoPanel::flipPanel)
            .op("IconPanelCrane", &CraneInfoPanel::flipIcons)
            .op("StartCraneText", &CraneInfoPanel::flipGearText);
    }

private:
    static constexpr float kCountsPerSecond = 50;
    void checkAllAtZero();
    // The part of a count not yet added, so short frames add up to whole ones.
    float telescopeCarry_ = 0, luffCarry_ = 0;
    std::string missing_;
};

// Places a screen-space element at a position in screen pixels measured from
// the bottom left (y up): the node gets the position, the layout follows it.
void placeOnScreen(UiElement& e, Vec3 screenPixels);

}  // namespace cy
