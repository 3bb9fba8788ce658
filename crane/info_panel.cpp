#include "crane/info_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/guard.h"

namespace cy {

namespace {
// A whole number of degrees as the dial prints it: truncated toward zero.
std::string wholeDegrees(float v) {
    if (!std::isfinite(v)) return "0";
    double t = std::trunc(static_cast<double>(v));
    if (t == 0) return "0";  // no "-0"
    return std::to_string(static_cast<long long>(t));
}
}  // namespace

void placeOnScreen(UiElement& e, Vec3 p) {
    e.node().setPosition(p);
    // Anchored at the parent's bottom left, the layout's y runs down.
    e.anchor = {0, 1};
    e.position = {p.x, -p.y};
}

void InfoPanelCrane::update() {
    guarded(*this, missing_, [&] { OnOffHoohIndicator(); });
}

void InfoPanelCrane::OnOffHoohIndicator() {
    OnOffHoohIndicator_Bool = NEED(textRotation).text == "0" &&
                              NEED(textPosition1).text == "0" &&
                              NEED(textPosition2).text == "0";
}

void InfoPanelCrane::IndicatorCraneRot() {
    UiImage& dial = NEED(panelCraneRot);
    dial.node().setRotation(Quat::angleAxis(rotZ, Vec3::forward()));
    Quat q = dial.node().rotation();
    dial.color = (q.z > -0.01f && q.z < 0.01f) ? kGreen : Color::white();
    NEED(textRotation).text = wholeDegrees(rotZ);
}

void InfoPanelCrane::IndicatorCranePos1() {
    placeOnScreen(NEED(panelArrowPos1), {arrowPos1, kPos1Y, 0});
    arrowPos1 = clamp(arrowPos1, kPos1Min, kPos1Max);  // takes effect at the next call
    NEED(textPosition1).text = std::to_string(meterArrowPos1);
}

void InfoPanelCrane::IndicatorCranePos2() {
    placeOnScreen(NEED(panelArrowPos2), {kPos2X, arrowPos2, 0});
    arrowPos2 = clamp(arrowPos2, kPos2Min, kPos2Max);
    NEED(textPosition2).text = std::to_string(meterArrowPos2);
}

void InfoPanelCrane::InMeter() {
    meterArrowPos1 = std::clamp(meterArrowPos1, 0, kMeter1Max);
    meterArrowPos2 = std::clamp(meterArrowPos2, 0, kMeter2Max);
    NEED(panelArrowPos1).color = meterArrowPos1 == 0 ? kGreen : Color::white();
    NEED(panelArrowPos2).color = meterArrowPos2 == 0 ? kGreen : Color::white();
}

void InfoPanelCrane::PanelCrane() {
    guarded(*this, missing_, [&] {
        bool on = panelCrane_Script;
        NEED(panelCraneIm).setEnabled(on);
        NEED(panelCraneRot).setEnabled(on);
        NEED(panelArrowPos1).setEnabled(on);
        NEED(panelArrowPos2).setEnabled(on);
        NEED(textRotation).setEnabled(on);
        NEED(textPosition1).setEnabled(on);
        NEED(textPosition2).setEnabled(on);
        NEED(textStartCrane).setEnabled(on);
        panelCrane_Script = !panelCrane_Script;
    });
}

void InfoPanelCrane::IconPanelCrane() {
    guarded(*this, missing_, [&] {
        NEED(panelCraneImage).setEnabled(IconPanelPrane_Bool);
        NEED(panelCraneBot).setEnabled(IconPanelPrane_Bool);
        IconPanelPrane_Bool = !IconPanelPrane_Bool;
    });
}

void InfoPanelCrane::StartCraneText() {
    guarded(*this, missing_, [&] {
        TextLabel& t = NEED(textStartCrane);
        t.text = startCraneText_Bool ? "D" : "P";
        startCraneText_Bool = !startCraneText_Bool;
    });
}

}  // namespace cy
