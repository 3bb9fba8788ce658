// The faces of the on-screen buttons (drop shadow, face, highlight, rim). Drawn as
// shapes, one face is four blended layers of hundreds of thin anti-aliased
// triangles, which a software rasteriser pays for in full; so each look is drawn
// once into an atlas and put on the screen as a few textured quads (a nine-slice:
// fixed corners and edges, stretched flat runs, one row for the highlight's edge).
// A line of text with a dark rim is five layers of its glyphs; it goes into the
// same atlas and onto the screen as one quad.
#pragma once

#include <imgui.h>

#include <memory>
#include <string_view>

#include "platform/core/math.h"
#include "platform/ui/ui.h"

namespace cy {

// One button's face: what its look depends on.
struct ButtonFace {
    Color color;      // the face, already darkened while held
    float alpha = 1;  // 0.5 while not interactable
    float round = 0;  // corner radius, px
    float k = 1;      // UI scale: the shadow's drop and the rim's width follow it
};

// The face as shapes, into `dl` over the rect (px).
void drawButtonShapes(ImDrawList* dl, const ButtonFace& face, const ScreenRect& r);

// One line of text over a rim of four copies of it in `rim`, `offset` px off
// diagonally each way, so it reads on a pale floor or sky as on a dark panel.
struct RimmedText {
    ImFont* font = nullptr;
    float size = 0;  // px
    ImVec2 at;       // the line's top left
    std::string_view text;
    ImU32 color = 0, rim = 0;
    float offset = 1;
};
// The layers as glyphs, into `dl`.
void drawRimmedLayers(ImDrawList* dl, const RimmedText& t);

class ButtonLooks {
public:
    ButtonLooks();
    ~ButtonLooks();

    // Called before a frame's UI is built: an atlas that filled up starts afresh.
    void beginFrame();
    // Adds the face over `r` (snapped to whole pixels) as quads of its cached image,
    // drawing the image first when the look is new. False when it cannot (a face too
    // small to slice, or no room left this frame): the caller draws the shapes.
    bool draw(ImDrawList* dl, const ButtonFace& face, const ScreenRect& r);
    // The same for a rimmed line at a whole pixel: one quad of its image, which is
    // drawn first when the line, its font or its colours are new.
    bool draw(ImDrawList* dl, const RimmedText& t);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace cy
