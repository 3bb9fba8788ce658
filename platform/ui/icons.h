// Built-in icons drawn as vector shapes into an ImGui draw list.
#pragma once

#include <string>

struct ImDrawList;

namespace cy {

// Draws `name` centred at (cx, cy) within a square of side `size`; false for an unknown name.
bool drawIcon(ImDrawList* dl, const std::string& name, float cx, float cy, float size, unsigned color);

}  // namespace cy
