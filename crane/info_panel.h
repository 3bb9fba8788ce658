// The crane's on-screen panel: a slewing dial, a telescoping and a luffing
// marker with their counters, each green at its zero; the crane-mode letter
// and two icons. The crane motions drive it; it does not read the crane.
#pragma once

#include <string>

#include "controls/truck_crane.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class InfoPanelCrane : public CranePanelToggles {
public:
    static constexpr Color kGreen = Color::bytes(0, 255, 2, 255);
    // The markers' tracks, in screen pixels.
    static constexpr float kPos1Min = 113.6892f, kPos1Max = 208.3227f, kPos1Y = 39.8f;
    static constexpr float kPos2Min = 23.9f, kPos2Max = 87.3f, kPos2X = 270.78f;
    static constexpr int kMeter1Max = 1670, kMeter2Max = 1720;

    UiImage* panelCraneIm = nullptr;
    UiImage* panelCraneRot = nullptr;   // slewing dial
    UiImage* panelArrowPos1 = nullptr;  // telescoping marker
    UiImage* panelArrowPos2 = nullptr;  // luffing marker
    UiImage* panelCraneImage = nullptr;
    UiImage* panelCraneBot = nullptr;
    float rotZ = 0;           // dial angle, degrees, not wrapped
    float speesRotation = 0;  // degrees per second of slewing
    TextLabel* textRotation = nullptr;
    TextLabel* textPosition1 = nullptr;
    int meterArrowPos1 = 0;
    float arrowPos1 = 0;        // marker x, px
    float speesArrowPos1 = 0;   // px per second of telescoping
    TextLabel* textPosition2 = nullptr;
    int meterArrowPos2 = 0;
    float arrowPos2 = 0;        // marker y, px
    float speesArrowPos2 = 0;   // px per second of luffing
    bool OnOffHoohIndicator_Bool = false;  // all three readouts show "0"
    TextLabel* textStartCrane = nullptr;

    void update() override;

    void OnOffHoohIndicator();
    void IndicatorCraneRot();
    void IndicatorCranePos1();
    void IndicatorCranePos2();
    void InMeter();
    void PanelCrane();
    void IconPanelCrane();
    void StartCraneText();
    void togglePanel() override { PanelCrane(); }
    void togglePanelIcon() override { IconPanelCrane(); }
    void toggleGearText() override { StartCraneText(); }

    // Toggles: what the next call does.
    bool panelCrane_Script = true;    // PanelCrane shows
    bool IconPanelPrane_Bool = true;  // IconPanelCrane shows
    bool startCraneText_Bool = true;  // StartCraneText writes "D"

    template <class B> static void describe(B& t) {
        t.field("panelCraneIm", &InfoPanelCrane::panelCraneIm, {.required = true})
            .field("panelCraneRot", &InfoPanelCrane::panelCraneRot, {.required = true})
            .field("panelArrowPos1", &InfoPanelCrane::panelArrowPos1, {.required = true})
            .field("panelArrowPos2", &InfoPanelCrane::panelArrowPos2, {.required = true})
            .field("panelCraneImage", &InfoPanelCrane::panelCraneImage, {.required = true})
            .field("panelCraneBot", &InfoPanelCrane::panelCraneBot, {.required = true})
            .field("rotZ", &InfoPanelCrane::rotZ, {.unit = "degrees"})
            .field("speesRotation", &InfoPanelCrane::speesRotation, {.unit = "degrees/s"})
            .field("textRotation", &InfoPanelCrane::textRotation, {.required = true})
            .field("textPosition1", &InfoPanelCrane::textPosition1, {.required = true})
            .field("meterArrowPos1", &InfoPanelCrane::meterArrowPos1)
            .field("arrowPos1", &InfoPanelCrane::arrowPos1, {.unit = "px"})
            .field("speesArrowPos1", &InfoPanelCrane::speesArrowPos1, {.unit = "px/s"})
            .field("textPosition2", &InfoPanelCrane::textPosition2, {.required = true})
            .field("meterArrowPos2", &InfoPanelCrane::meterArrowPos2)
            .field("arrowPos2", &InfoPanelCrane::arrowPos2, {.unit = "px"})
            .field("speesArrowPos2", &InfoPanelCrane::speesArrowPos2, {.unit = "px/s"})
            .field("textStartCrane", &InfoPanelCrane::textStartCrane, {.required = true});
        t.op("PanelCrane", &InfoPanelCrane::PanelCrane)
            .op("IconPanelCrane", &InfoPanelCrane::IconPanelCrane)
            .op("StartCraneText", &InfoPanelCrane::StartCraneText);
    }

private:
    std::string missing_;
};

// Places a screen-space element at a position in screen pixels measured from
// the bottom left (y up): the node gets the position, the layout follows it.
void placeOnScreen(UiElement& e, Vec3 screenPixels);

}  // namespace cy
