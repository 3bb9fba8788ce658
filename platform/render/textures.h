// Built-in textures, made in code: "checker", "stripes", "hazard", "asphalt",
// "grass", "concrete", "parking-lines", "dirt", "wood", "metal", "brick",
// "gravel", "water", "clouds" (for the sky). Each is RGBA8, square, tiling; the
// material colour tints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cy::gl {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The picture for a built-in name; empty for an unknown name.
Image builtinTexture(const std::string& name);
// Starts painting these on a thread, for the first builtinTexture() of each to take.
void prefetchBuiltinTextures(const std::vector<std::string>& names);
const std::vector<std::string>& builtinTextureNames();

}  // namespace cy::gl
