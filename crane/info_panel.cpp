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
    OnOffHoohIndicator_Bool = need(textRotation, "textRotation").text == "0" &&
                              need(textPosition1, "textPosition1").text == "0" &&
                              need(textPosition2, "textPosition2").text == "0";
}

void InfoPanelCrane::IndicatorCraneRot() {
    UiImage& dial = need(panelCraneRot, "panelCraneRot");
    dial.node().setRotation(Quat::angleAxis(rotZ, Vec3::forward()));
    Quat q = dial.node().rotation();
    dial.color = (q.z > -0.01f && q.z < 0.01f) ? kGreen : Color::white();
    need(textRotation, "textRotation").text = wholeDegrees(rotZ);
}

void InfoPanelCrane::IndicatorCranePos1() {
    placeOnScreen(need(panelArrowPos1, "panelArrowPos1"), {arrowPos1, kPos1Y, 0});
    arrowPos1 = clamp(arrowPos1, kPos1Min, kPos1Max);  // takes effect at the next call
    need(textPosition1, "textPosition1").text = std::to_string(meterArrowPos1);
}

void InfoPanelCrane::IndicatorCranePos2() {
    placeOnScreen(need(panelArrowPos2, "panelArrowPos2"), {kPos2X, arrowPos2, 0});
    arrowPos2 = clamp(arrowPos2, kPos2Min, kPos2Max);
    need(textPosition2, "textPosition2").text = std::to_string(meterArrowPos2);
}

void InfoPanelCrane::InMeter() {
    meterArrowPos1 = std::clamp(meterArrowPos1, 0, kMeter1Max);
    meterArrowPos2 = std::clamp(meterArrowPos2, 0, kMeter2Max);
    need(panelArrowPos1, "panelArrowPos1").color = meterArrowPos1 == 0 ? kGreen : Color::white();
    need(panelArrowPos2, "panelArrowPos2").color = meterArrowPos2 == 0 ? kGreen : Color::white();
}

void InfoPanelCrane::PanelCrane() {
    guarded(*this, missing_, [&] {
        bool on = panelCrane_Script;
        need(panelCraneIm, "panelCraneIm").setEnabled(on);
        need(panelCraneRot, "panelCraneRot").setEnabled(on);
        need(panelArrowPos1, "panelArrowPos1").setEnabled(on);
        need(panelArrowPos2, "panelArrowPos2").setEnabled(on);
        need(textRotation, "textRotation").setEnabled(on);
        need(textPosition1, "textPosition1").setEnabled(on);
        need(textPosition2, "textPosition2").setEnabled(on);
        need(textStartCrane, "textStartCrane").setEnabled(on);
        panelCrane_Script = !panelCrane_Script;
    });
}

void InfoPanelCrane::IconPanelCrane() {
    guarded(*this, missing_, [&] {
        need(panelCraneImage, "panelCraneImage").setEnabled(IconPanelPrane_Bool);
        need(panelCraneBot, "panelCraneBot").setEnabled(IconPanelPrane_Bool);
        IconPanelPrane_Bool = !IconPanelPrane_Bool;
    });
}

void InfoPanelCrane::StartCraneText() {
    guarded(*this, missing_, [&] {
        TextLabel& t = need(textStartCrane, "textStartCrane");
        t.text = startCraneText_Bool ? "D" : "P";
        startCraneText_Bool = !startCraneText_Bool;
    });
}

}  // namespace cy
