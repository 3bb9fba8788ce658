/*
 * Holds the dial angle, marker positions and counts as plain numbers and copies them to the screen
 * elements when a show method is called. update() compares only the three texts, so allAtZero
 * follows what was last written, not the numbers themselves. The counting methods set no bounds; a
 * count printed before clampCounts() runs can lie outside its range.
 */
#include "crane/info_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/guard.h"

namespace cy {

namespace {
// A whole number of degrees as the dial prints it: truncated toward zero.
std::string wholeDegrees(float v) {
    // NaN and infinity have no integer to cast to, so they print as "0". Otherwise 359.9 gives
    // "359" and -0.7 gives "0".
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
    // A marker 39.8 px above the bottom edge gets a layout y of -39.8.
    e.position = {p.x, -p.y};
}

void CraneInfoPanel::update() {
    guarded(*this, missing_, [&] { checkAllAtZero(); });
}

void CraneInfoPanel::checkAllAtZero() {
    allAtZero = NEED(slewText).text == "0" &&
                              NEED(telescopeText).text == "0" &&
                              NEED(luffText).text == "0";
}

void CraneInfoPanel::showSlew() {
    UiImage& dial = NEED(slewDial);
    dial.node().setRotation(Quat::angleAxis(dialAngle, Vec3::forward()));
    Quat q = dial.node().rotation();
    // For a turn about z, q.z is the sine of half the angle, so 0.01 is about 1.15 degrees. A full
    // turn is green too, though the text then reads "360".
    dial.color = (q.z > -0.01f && q.z < 0.01f) ? kGreen : Color::white();
    NEED(slewText).text = wholeDegrees(dialAngle);
}

void CraneInfoPanel::showTelescope() {
    placeOnScreen(NEED(telescopeMarker), {telescopeMarkerX, kPos1Y, 0});
    telescopeMarkerX = clamp(telescopeMarkerX, kPos1Min, kPos1Max);  // takes effect at the next call
    NEED(telescopeText).text = std::to_string(telescopeCount);
}

void CraneInfoPanel::showLuff() {
    placeOnScreen(NEED(luffMarker), {kPos2X, luffMarkerY, 0});
    // Clamped after drawing, so 90 is drawn once and becomes 87.3 for the next call.
    luffMarkerY = clamp(luffMarkerY, kPos2Min, kPos2Max);
    NEED(luffText).text = std::to_string(luffCount);
}

void CraneInfoPanel::clampCounts() {
    // Bounding comes before colouring: a count of -3 becomes 0 and its marker turns green. The
    // texts are not rewritten here.
    telescopeCount = std::clamp(telescopeCount, 0, kMeter1Max);
    luffCount = std::clamp(luffCount, 0, kMeter2Max);
    NEED(telescopeMarker).color = telescopeCount == 0 ? kGreen : Color::white();
    NEED(luffMarker).color = luffCount == 0 ? kGreen : Color::white();
}

namespace {
// Adds `direction` counts a second of `dt` to `count`, carrying what is short of a whole one.
void countFor(int& count, float& carry, int direction, float perSecond, float dt) {
    // At 50 a second, a 0.03 s step gives 1.5: one is counted and 0.5 kept, so a second such step
    // counts two.
    carry += static_cast<float>(direction) * perSecond * dt;
    // A hair of tolerance: 50 × 0.02 s lands a shade either side of one.
    float whole = carry >= 0 ? std::floor(carry + 1e-4f) : std::ceil(carry - 1e-4f);
    // A NaN or infinite carry would spoil every later sum, so it is dropped and the count left
    // alone.
    if (!std::isfinite(whole)) {
        carry = 0;
        return;
    }
    count += static_cast<int>(whole);
    // The tolerance can leave this slightly below zero (0.99995 counts as one and leaves
    // -0.00005), so no time is gained or lost.
    carry -= whole;
}
}  // namespace

void CraneInfoPanel::countTelescope(int direction, float seconds) {
    countFor(telescopeCount, telescopeCarry_, direction, kCountsPerSecond, seconds);
}

void CraneInfoPanel::countLuff(int direction, float seconds) {
    countFor(luffCount, luffCarry_, direction, kCountsPerSecond, seconds);
}

void CraneInfoPanel::flipPanel() {
    guarded(*this, missing_, [&] {
        // Visibility follows this flag alone, not the elements' present state. The two icons are
        // left to flipIcons().
        bool on = panelShowsNext;
        NEED(panelImage).setEnabled(on);
        NEED(slewDial).setEnabled(on);
        NEED(telescopeMarker).setEnabled(on);
        NEED(luffMarker).setEnabled(on);
        NEED(slewText).setEnabled(on);
        NEED(telescopeText).setEnabled(on);
        NEED(luffText).setEnabled(on);
        NEED(gearText).setEnabled(on);
        panelShowsNext = !panelShowsNext;
    });
}

void CraneInfoPanel::flipIcons() {
    guarded(*this, missing_, [&] {
        NEED(firstIcon).setEnabled(iconsShowNext);
        NEED(secondIcon).setEnabled(iconsShowNext);
        iconsShowNext = !iconsShowNext;
    });
}

void CraneInfoPanel::flipGearText() {
    guarded(*this, missing_, [&] {
        TextLabel& t = NEED(gearText);
        t.text = gearDriveNext ? "D" : "P";
        gearDriveNext = !gearDriveNext;
    });
}

}  // namespace cy
