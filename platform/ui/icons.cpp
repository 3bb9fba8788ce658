/*
 * Draws the UI's icons as filled shapes and strokes straight into an ImGui draw list, looked up by
 * name. A request enters at the exported function, which searches the name table and calls the
 * matching painter with a centre, a half size and a packed colour. Painters write their shapes in
 * icon units, roughly -1 to 1 with y down, and scale them by the half size, so strokes and corner
 * radii grow with the icon. They keep nothing between calls; the table, built once, is the only
 * lasting data. Later shapes cover or darken earlier ones, so the order of calls inside a painter
 * matters.
 */
#include "platform/ui/icons.h"

#include <imgui.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace cy {

namespace {

using Painter = void (*)(ImDrawList*, ImVec2, float, ImU32);  // centre, half size, colour

// Icon units to pixels: with c = (50, 50) and r = 20, the point (0.5, -0.5) lands at (60, 40),
// right of the centre and above it.
ImVec2 at(ImVec2 c, float r, float x, float y) { return {c.x + x * r, c.y + y * r}; }

void arrow(ImDrawList* dl, ImVec2 c, float r, ImU32 col, float angle) {
    // An arrow pointing along `angle` (0: right, screen y down).
    float ca = std::cos(angle), sa = std::sin(angle);
    // Rotates the point about the centre, then scales it. At angle 1.5708 the tip (0.9, 0) becomes
    // (0, 0.9), straight below the centre, so the arrow points down.
    auto p = [&](float x, float y) { return ImVec2{c.x + (x * ca - y * sa) * r, c.y + (x * sa + y * ca) * r}; };
    dl->AddTriangleFilled(p(0.9f, 0), p(0.05f, -0.75f), p(0.05f, 0.75f), col);
    // The shaft runs to 0.1 while the head starts at 0.05; the overlap keeps a gap from showing at
    // the joint.
    dl->AddQuadFilled(p(-0.85f, -0.28f), p(0.1f, -0.28f), p(0.1f, 0.28f), p(-0.85f, 0.28f), col);
}

void turnArrow(ImDrawList* dl, ImVec2 c, float r, ImU32 col, bool clockwise) {
    // Three quarters of a circle with a head at its end; the other way is its mirror image.
    float m = clockwise ? 1.0f : -1.0f;
    const int n = 20;
    // The sweep starts at the upper right (-0.9 rad) and ends at 3.7 rad, the upper left, leaving
    // the gap at the top. As y grows downwards, a rising angle runs clockwise on screen; m = -1
    // flips only x and so reverses it.
    const float a0 = -0.9f, span = 4.6f, rr = r * 0.62f;
    for (int i = 0; i <= n; ++i) {
        float a = a0 + span * i / n;
        dl->PathLineTo({c.x + m * std::cos(a) * rr, c.y + std::sin(a) * rr});
    }
    // Stroking also empties the path, so the next shape starts clean.
    dl->PathStroke(col, 0, r * 0.24f);
    float a = a0 + span;
    ImVec2 e{c.x + m * std::cos(a) * rr, c.y + std::sin(a) * rr};
    // d is the derivative of the arc's position by angle, a unit vector that already carries the
    // mirroring, so the head points the right way in both directions. The head reaches 0.4r past
    // the stroke's end, and its base is 0.72r wide, three times the stroke.
    ImVec2 d{-m * std::sin(a), std::cos(a)}, nrm{-d.y, d.x};  // along the motion, and across
    dl->AddTriangleFilled({e.x + d.x * r * 0.4f, e.y + d.y * r * 0.4f}, {e.x + nrm.x * r * 0.36f, e.y + nrm.y * r * 0.36f},
                          {e.x - nrm.x * r * 0.36f, e.y - nrm.y * r * 0.36f}, col);
}

// Wheels along the bottom of a machine icon, cut out of it with a dark hub.
void wheels(ImDrawList* dl, ImVec2 c, float r, ImU32 col, std::initializer_list<float> xs, float y, float radius) {
    for (float x : xs) {
        dl->AddCircleFilled(at(c, r, x, y), r * radius, col, 16);
        // The hub is translucent black blended over the wheel, not a real hole, so it shows as a
        // darker shade of whatever colour was passed. It must come after its wheel.
        dl->AddCircleFilled(at(c, r, x, y), r * radius * 0.4f, IM_COL32(0, 0, 0, 90), 12);
    }
}

void speaker(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.8f, -0.28f), at(c, r, -0.4f, 0.28f), col);
    // The cone starts at -0.45, inside the box that ends at -0.4, so the two join without a seam.
    dl->AddQuadFilled(at(c, r, -0.45f, -0.28f), at(c, r, 0.05f, -0.72f), at(c, r, 0.05f, 0.72f), at(c, r, -0.45f, 0.28f), col);
}

// Play and navigation.

void paintStar(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    ImVec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and steps 36 degrees: even points are the tips at full radius, odd
        // ones the notches at 0.42. The 0.08 shift down balances the star in its box: the top tip
        // sits at -0.92 and the lower two at about 0.89.
        float a = -1.5708f + i * 3.14159265f / 5, rr = (i % 2 ? 0.42f : 1.0f) * r;
        pts[i] = {c.x + std::cos(a) * rr, c.y + std::sin(a) * rr + r * 0.08f};
    }
    // A fan from the centre, drawn without anti-aliased fringes (they
    // would show as seams between the triangles), then one smooth outline.
    ImDrawListFlags flags = dl->Flags;
    // The flags belong to the whole draw list, so they are put back after the fan; otherwise
    // everything drawn later would lose its smooth edges.
    dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    ImVec2 mid{c.x, c.y + r * 0.08f};
    for (int i = 0; i < 10; ++i) dl->AddTriangleFilled(mid, pts[i], pts[(i + 1) % 10], col);
    dl->Flags = flags;
    // The outline never gets thinner than a pixel: at r = 20 the 0.04 share would be only 0.8 px.
    dl->AddPolyline(pts, 10, col, ImDrawFlags_Closed, std::max(1.0f, r * 0.04f));
}

void paintLock(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    // From pi to two pi with y down, the arc passes over the top from left to right, ending where
    // the right leg continues.
    dl->PathArcTo(at(c, r, 0, -0.2f), r * 0.4f, 3.14159f, 6.28318f, 16);
    dl->PathLineTo(at(c, r, 0.4f, 0.05f));
    dl->PathStroke(col, 0, r * 0.17f);
    // The left leg is a path of its own, since the stroke above emptied the first one. Both legs
    // end at 0.05, just inside the body's top edge at 0, which hides their ends.
    dl->PathLineTo(at(c, r, -0.4f, 0.05f));
    dl->PathLineTo(at(c, r, -0.4f, -0.2f));
    dl->PathStroke(col, 0, r * 0.17f);
    dl->AddRectFilled(at(c, r, -0.65f, 0.0f), at(c, r, 0.65f, 0.9f), col, r * 0.15f);
}

void paintPlay(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    // The triangle reaches further right than left so that its centroid, at about -0.07, stays
    // near the icon's centre.
    dl->AddTriangleFilled(at(c, r, -0.5f, -0.75f), at(c, r, 0.8f, 0), at(c, r, -0.5f, 0.75f), col);
}

void paintPause(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.6f, -0.7f), at(c, r, -0.15f, 0.7f), col, r * 0.08f);
    dl->AddRectFilled(at(c, r, 0.15f, -0.7f), at(c, r, 0.6f, 0.7f), col, r * 0.08f);
}

void paintHome(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddTriangleFilled(at(c, r, 0, -0.85f), at(c, r, 0.9f, -0.05f), at(c, r, -0.9f, -0.05f), col);
    dl->AddRectFilled(at(c, r, -0.6f, -0.1f), at(c, r, -0.12f, 0.8f), col);
    dl->AddRectFilled(at(c, r, 0.12f, -0.1f), at(c, r, 0.6f, 0.8f), col);
    // This strip joins the two walls above the door; the door is simply the space left between
    // them from 0.2 down, so the background shows through.
    dl->AddRectFilled(at(c, r, -0.6f, -0.1f), at(c, r, 0.6f, 0.2f), col);
}

void paintSettings(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    for (int i = 0; i < 8; ++i) {
        float a = i * 3.14159265f / 4, ca = std::cos(a), sa = std::sin(a);
        auto p = [&](float x, float y) { return ImVec2{c.x + (x * ca - y * sa) * r, c.y + (x * sa + y * ca) * r}; };
        dl->AddQuadFilled(p(0.45f, -0.17f), p(0.92f, -0.13f), p(0.92f, 0.13f), p(0.45f, 0.17f), col);
    }
    // The ring covers radii 0.3 to 0.6, hiding the teeth's inner ends at 0.45 and leaving the
    // middle open.
    dl->AddCircle(c, r * 0.45f, col, 24, r * 0.3f);
}

void paintClose(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddLine(at(c, r, -0.65f, -0.65f), at(c, r, 0.65f, 0.65f), col, r * 0.26f);
    dl->AddLine(at(c, r, 0.65f, -0.65f), at(c, r, -0.65f, 0.65f), col, r * 0.26f);
}

void paintCheck(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    ImVec2 pts[3] = {at(c, r, -0.75f, 0.0f), at(c, r, -0.2f, 0.55f), at(c, r, 0.8f, -0.6f)};
    dl->AddPolyline(pts, 3, col, 0, r * 0.28f);
}

void paintCoin(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddCircleFilled(c, r * 0.9f, col, 32);
    // Translucent black gives a darker shade of any coin colour, so no second colour has to be
    // passed in.
    dl->AddCircle(c, r * 0.66f, IM_COL32(0, 0, 0, 60), 32, r * 0.1f);
    dl->AddRectFilled(at(c, r, -0.1f, -0.4f), at(c, r, 0.1f, 0.4f), IM_COL32(0, 0, 0, 60));
}

void paintPlus(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.75f, -0.14f), at(c, r, 0.75f, 0.14f), col, r * 0.05f);
    dl->AddRectFilled(at(c, r, -0.14f, -0.75f), at(c, r, 0.14f, 0.75f), col, r * 0.05f);
}

void paintMinus(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    // The same bar as the plus icon's horizontal one, so the two match side by side.
    dl->AddRectFilled(at(c, r, -0.75f, -0.14f), at(c, r, 0.75f, 0.14f), col, r * 0.05f);
}

void paintMenu(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    for (float y : {-0.55f, 0.0f, 0.55f})
        dl->AddRectFilled(at(c, r, -0.75f, y - 0.12f), at(c, r, 0.75f, y + 0.12f), col, r * 0.08f);
}

// Sound.

void paintSound(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    speaker(dl, c, r, col);
    // Both waves are centred on the cone's mouth; the outer one reaches 0.85, the same right edge
    // as the mute icon's cross.
    for (float rr : {0.45f, 0.8f}) {
        dl->PathArcTo(at(c, r, 0.05f, 0), rr * r, -0.8f, 0.8f, 12);
        dl->PathStroke(col, 0, r * 0.13f);
    }
}

void paintMute(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    speaker(dl, c, r, col);
    dl->AddLine(at(c, r, 0.3f, -0.3f), at(c, r, 0.85f, 0.3f), col, r * 0.15f);
    dl->AddLine(at(c, r, 0.85f, -0.3f), at(c, r, 0.3f, 0.3f), col, r * 0.15f);
}

void paintMusic(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddCircleFilled(at(c, r, -0.45f, 0.55f), r * 0.28f, col, 16);
    dl->AddCircleFilled(at(c, r, 0.5f, 0.4f), r * 0.28f, col, 16);
    dl->AddRectFilled(at(c, r, -0.27f, -0.7f), at(c, r, -0.15f, 0.55f), col);
    dl->AddRectFilled(at(c, r, 0.68f, -0.85f), at(c, r, 0.8f, 0.4f), col);
    // The beam's lower edge slants like its upper one, 0.25 below it at both ends, and it covers
    // the tops of both stems.
    dl->AddQuadFilled(at(c, r, -0.27f, -0.7f), at(c, r, 0.8f, -0.85f), at(c, r, 0.8f, -0.6f), at(c, r, -0.27f, -0.45f), col);
}

// The machine's own controls.

void paintLight(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddCircleFilled(at(c, r, 0, -0.2f), r * 0.5f, col, 24);
    dl->AddRectFilled(at(c, r, -0.25f, 0.2f), at(c, r, 0.25f, 0.55f), col);
    dl->AddRectFilled(at(c, r, -0.2f, 0.62f), at(c, r, 0.2f, 0.8f), col, r * 0.05f);
}

void paintHorn(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddQuadFilled(at(c, r, -0.8f, -0.15f), at(c, r, 0.6f, -0.7f), at(c, r, 0.6f, 0.7f), at(c, r, -0.8f, 0.15f), col);
    dl->AddRectFilled(at(c, r, 0.6f, -0.7f), at(c, r, 0.8f, 0.7f), col, r * 0.05f);
}

void paintCamera(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.85f, -0.45f), at(c, r, 0.85f, 0.6f), col, r * 0.15f);
    dl->AddRectFilled(at(c, r, -0.3f, -0.65f), at(c, r, 0.3f, -0.4f), col, r * 0.05f);
    dl->AddCircleFilled(at(c, r, 0, 0.07f), r * 0.33f, IM_COL32(0, 0, 0, 110), 20);
}

void paintHook(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddLine(at(c, r, 0.15f, -0.85f), at(c, r, 0.15f, 0.15f), col, r * 0.2f);
    // Angle 0 is the shank's lower end at (0.15, 0.15). The arc then runs under the centre and
    // slightly past half a turn, so the hook's point turns up on the left.
    dl->PathArcTo(at(c, r, -0.15f, 0.15f), r * 0.3f, 0, 3.3f, 16);
    dl->PathStroke(col, 0, r * 0.2f);
    dl->AddCircle(at(c, r, 0.15f, -0.85f), r * 0.13f, col, 12, r * 0.1f);
}

// The machine families, side on and facing right.

void paintTruck(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, 0.25f, -0.6f), at(c, r, 0.9f, 0.35f), col, r * 0.1f);    // cab
    dl->AddRectFilled(at(c, r, -0.95f, 0.05f), at(c, r, 0.25f, 0.35f), col);             // frame
    // The wheels' tops at 0.3 reach above the frame's lower edge at 0.35, so they look attached.
    // They come last to keep the hubs visible.
    wheels(dl, c, r, col, {-0.6f, -0.25f, 0.6f}, 0.5f, 0.2f);
}

void paintForklift(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.75f, -0.1f), at(c, r, 0.3f, 0.4f), col, r * 0.08f);    // body
    dl->AddRect(at(c, r, -0.55f, -0.75f), at(c, r, 0.15f, -0.1f), col, 0, 0, r * 0.1f);   // guard
    dl->AddRectFilled(at(c, r, 0.42f, -0.85f), at(c, r, 0.52f, 0.5f), col);              // mast
    dl->AddRectFilled(at(c, r, 0.52f, 0.4f), at(c, r, 0.98f, 0.5f), col);               // forks
    wheels(dl, c, r, col, {-0.5f, 0.15f}, 0.5f, 0.22f);
}

void paintCrane(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.95f, 0.1f), at(c, r, 0.95f, 0.4f), col, r * 0.05f);    // carrier
    dl->AddRectFilled(at(c, r, 0.55f, -0.25f), at(c, r, 0.95f, 0.1f), col, r * 0.06f);   // cab
    dl->AddRectFilled(at(c, r, -0.7f, -0.2f), at(c, r, -0.1f, 0.1f), col, r * 0.05f);    // house
    dl->AddLine(at(c, r, -0.4f, -0.15f), at(c, r, 0.75f, -0.9f), col, r * 0.16f);         // boom
    dl->AddLine(at(c, r, 0.75f, -0.9f), at(c, r, 0.75f, -0.45f), col, r * 0.05f);         // rope
    // The block at the rope's end, centred on the rope's x of 0.75 and overlapping its last bit.
    dl->AddRectFilled(at(c, r, 0.68f, -0.48f), at(c, r, 0.82f, -0.36f), col);
    wheels(dl, c, r, col, {-0.65f, -0.3f, 0.35f, 0.7f}, 0.52f, 0.15f);
}

void paintTractor(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.05f, -0.15f), at(c, r, 0.85f, 0.2f), col, r * 0.08f);  // bonnet
    dl->AddRect(at(c, r, -0.55f, -0.8f), at(c, r, 0.0f, -0.1f), col, r * 0.05f, 0, r * 0.1f);  // cab
    dl->AddRectFilled(at(c, r, -0.6f, -0.15f), at(c, r, 0.0f, 0.2f), col);
    // The wheels differ in size, but both end near the same ground line: 0.35 + 0.45 = 0.8 and 0.5
    // + 0.28 = 0.78.
    dl->AddCircleFilled(at(c, r, -0.45f, 0.35f), r * 0.45f, col, 24);                   // big wheel
    dl->AddCircleFilled(at(c, r, 0.6f, 0.5f), r * 0.28f, col, 20);
}

void paintExcavator(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.9f, 0.25f), at(c, r, 0.2f, 0.55f), col, r * 0.15f);    // tracks
    dl->AddRectFilled(at(c, r, -0.75f, -0.3f), at(c, r, 0.1f, 0.22f), col, r * 0.06f);   // house
    dl->AddLine(at(c, r, 0.05f, -0.1f), at(c, r, 0.55f, -0.75f), col, r * 0.14f);         // boom
    // Starts at the exact point where the boom ends, so the two form one bent arm; moving the
    // elbow means changing both lines.
    dl->AddLine(at(c, r, 0.55f, -0.75f), at(c, r, 0.85f, 0.05f), col, r * 0.12f);         // stick
    dl->AddTriangleFilled(at(c, r, 0.7f, 0.0f), at(c, r, 1.0f, 0.0f), at(c, r, 0.8f, 0.35f), col);  // bucket
}

void paintTrailer(ImDrawList* dl, ImVec2 c, float r, ImU32 col) {
    dl->AddRectFilled(at(c, r, -0.95f, -0.65f), at(c, r, 0.8f, 0.25f), col, r * 0.06f);  // box body
    dl->AddLine(at(c, r, 0.8f, 0.2f), at(c, r, 1.0f, 0.2f), col, r * 0.12f);              // kingpin plate
    dl->AddLine(at(c, r, 0.55f, 0.25f), at(c, r, 0.55f, 0.55f), col, r * 0.08f);          // landing leg
    wheels(dl, c, r, col, {-0.7f, -0.35f}, 0.45f, 0.2f);
}

// Every icon by name, in the order the icon list shows them.
const std::vector<std::pair<std::string, Painter>>& painters() {
    // Built on the first call and kept from then on. The lambdas capture nothing, which lets them
    // convert to plain function pointers while fixing the angle or direction. Two names may share
    // a picture, as "restart" and "rotate-right" do.
    static const std::vector<std::pair<std::string, Painter>> list = {
        {"star", paintStar},
        {"lock", paintLock},
        {"arrow-right", [](ImDrawList* dl, ImVec2 c, float r, ImU32 col) { arrow(dl, c, r, col, 0); }},
        {"arrow-down", [](ImDrawList* dl, ImVec2 c, float r, ImU32 col) { arrow(dl, c, r, col, 1.5708f); }},
        {"arrow-left", [](ImDrawList* dl, ImVec2 c, float r, ImU32 col) { arrow(dl, c, r, col, 3.14159f); }},
        {"arrow-up", [](ImDrawList* dl, ImVec2 c, float r, ImU32 col) { arrow(dl, c, r, col, -1.5708f); }},
        {"rotate-left", [](ImDrawList* dl, ImVec2 c, float r, ImU32 col) { turnArrow(dl, c, r, col, false); }},
        {"rotate-right", [](ImDrawList* dl, ImVec2 c, float r, ImU32 col) { turnArrow(dl, c, r, col, true); }},
        {"restart", [](ImDrawList* dl, ImVec2 c, float r, ImU32 col) { turnArrow(dl, c, r, col, true); }},
        {"play", paintPlay},
        {"pause", paintPause},
        {"home", paintHome},
        {"settings", paintSettings},
        {"close", paintClose},
        {"check", paintCheck},
        {"coin", paintCoin},
        {"sound", paintSound},
        {"mute", paintMute},
        {"music", paintMusic},
        {"plus", paintPlus},
        {"minus", paintMinus},
        {"light", paintLight},
        {"horn", paintHorn},
        {"menu", paintMenu},
        {"camera", paintCamera},
        {"hook", paintHook},
        {"truck", paintTruck},
        {"forklift", paintForklift},
        {"crane", paintCrane},
        {"tractor", paintTractor},
        {"excavator", paintExcavator},
        {"trailer", paintTrailer},
    };
    return list;
}

}  // namespace

// Searches the list in order for an exact, case-sensitive match. An unknown or empty name draws
// nothing and returns false, so the caller can tell.
bool drawIcon(ImDrawList* dl, const std::string& name, float cx, float cy, float size, unsigned color) {
    for (auto& [n, f] : painters())
        if (n == name) {
            // Size is the full width while painters take half of it: size 48 at (100, 100) gives r
            // = 24, which puts the star's top tip at y = 77.92.
            f(dl, ImVec2{cx, cy}, size * 0.5f, color);
            return true;
        }
    return false;
}

}  // namespace cy
