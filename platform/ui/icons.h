// Built-in icons drawn as vector shapes into an ImGui draw list.
#pragma once

#include <string>
#include <vector>

struct ImDrawList;

namespace cy {

// Draws `name` centred at (cx, cy) within a square of side `size`; false for an unknown name.
bool drawIcon(ImDrawList* dl, const std::string& name, float cx, float cy, float size, unsigned color);
const std::vector<std::string>& iconList();

}  // namespace cy
