// Material: what a mesh or an image is drawn with. Plain data; the renderer
// reads it every frame, so a tint or an offset set by a component shows at once.
#pragma once

#include <set>
#include <string>

#include "platform/core/math.h"

namespace cy {

struct Material {
    std::string name;
    Color color = Color::white();
    std::string texture;          // a built-in texture name ("checker", "stripes", ...) or empty
    Vec2 textureOffset;           // in texture widths
    Vec2 textureScale{1, 1};
    Color emissionColor = Color::black();
    float metallic = 0, smoothness = 0.3f;
    std::set<std::string> keywords;  // "_EMISSION" lights the emission colour

    bool isKeywordEnabled(const std::string& k) const { return keywords.count(k) > 0; }
    void enableKeyword(const std::string& k) { keywords.insert(k); }
    void disableKeyword(const std::string& k) { keywords.erase(k); }
};

}  // namespace cy
