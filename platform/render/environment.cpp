// The scene's look (sun, ambient light, fog) and what the quality presets change.
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace cy {

namespace {

// Accepts "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers. On failure it returns false
// with out untouched, which lets fromJson pass a field of the Environment directly and still keep
// its default.
bool readColor(const Json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned long v = 0;
        try { v = std::stoul(s.substr(1), nullptr, 16); } catch (...) { return false; }
        // Six digits carry no alpha, so they move up a byte and get 0xff: "#ff8000" becomes
        // 0xff8000ff, and the shifts below then fit both lengths.
        if (s.size() == 7) v = (v << 8) | 0xff;
        out = Color::bytes(int((v >> 24) & 255), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255));
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    // Alpha starts at 1, so a three-element array gives an opaque color.
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        f[i] = j[i].get<float>();
    }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// Writes straight into out, so a bad third element leaves the first two already changed. Pass a
// scratch vector, as fromJson does.
bool readVec3(const Json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

bool readNumber(const Json& j, float& out, float lo, float hi) {
    if (!j.is_number()) return false;
    float v = j.get<float>();
    // Both bounds are inclusive. NaN compares false against either one, so it needs the isfinite
    // test to be rejected.
    if (!std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

// Bad input never aborts the load: each rejected or unknown key is reported through warn and the
// rest still apply. Null yields the defaults silently.
Environment Environment::fromJson(const Json& j, const std::function<void(const std::string&)>& warn) {
    Environment e;
    if (j.is_null()) return e;
    if (!j.is_object()) {
        warn("environment: expected an object");
        return e;
    }
    for (auto& [k, v] : j.items()) {
        // For the two booleans, the comma expression yields true after assigning, so a valid false
        // isn't reported as a bad value.
        bool ok = true;
        if (k == "sunDirection") {
            Vec3 d;
            // The limit is on squared length, so vectors of about 0.001 or shorter are refused
            // before normalizing.
            ok = readVec3(v, d) && d.sqrMagnitude() > 1e-6f;
            if (ok) e.sunDirection = d.normalized();
        } else if (k == "sunColor") ok = readColor(v, e.sunColor);
        else if (k == "sunIntensity") ok = readNumber(v, e.sunIntensity, 0, 20);
        else if (k == "ambientColor") ok = readColor(v, e.ambientColor);
        else if (k == "groundColor") ok = readColor(v, e.groundColor);
        else if (k == "fog") ok = v.is_boolean() && ((e.fog = v.get<bool>()), true);
        else if (k == "fogColor") ok = readColor(v, e.fogColor);
        else if (k == "fogDensity") ok = readNumber(v, e.fogDensity, 0, 1);
        else if (k == "shadows") ok = v.is_boolean() && ((e.shadows = v.get<bool>()), true);
        else if (k == "shadowDistance") ok = readNumber(v, e.shadowDistance, 1, 1000);
        else if (k == "exposure") ok = readNumber(v, e.exposure, 0.05f, 20);
        else {
            warn("environment: unknown key \"" + k +
                 "\" (known: sunDirection, sunColor, sunIntensity, ambientColor, groundColor, fog, fogColor, "
                 "fogDensity, shadows, shadowDistance, exposure)");
            continue;
        }
        if (!ok) warn("environment: bad value for \"" + k + "\" (kept the default)");
    }
    return e;
}

// Levels below 0 act as 0 and those above 1 share the top preset.
QualitySettings QualitySettings::forLevel(int level, bool softwareGL) {
    QualitySettings q = level <= 0 ? QualitySettings{0.75f, 0, 0}
                        : level == 1 ? QualitySettings{1.0f, 2, 0}
                                     : QualitySettings{1.0f, 4, 2048};
    if (level <= 0) q.maxLights = 4;
    if (softwareGL) {
        // The low preset stays the cheapest there too.
        q.resolutionScale = level <= 0 ? 0.625f : 0.75f;
        q.msaaSamples = 0;
        // Taking the minimum keeps 0 at 0 while 2048 drops to 1024.
        q.shadowMapSize = std::min(q.shadowMapSize, 1024);
    }
    return q;
}

// ---- shaders ------------------------------------------------------------------

}  // namespace cy
