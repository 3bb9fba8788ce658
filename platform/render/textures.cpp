/*
 * Paints small square RGBA pictures from formulas instead of loading them. Each entry of a
 * name-to-painter table gives the colour at one point of a 256-unit square; paint() samples it
 * into an Image, and hash(), noise() and fbm() supply variation that repeats exactly from run to
 * run. builtinTexture() first tries to take a picture that prefetchBuiltinTextures() had painted
 * ahead, and otherwise paints it on the spot.
 */
#include "platform/render/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/render/prefetch.h"

namespace cy::gl {

namespace {

constexpr int kSize = 256;  // the painters' coordinate space
// paint() reads every second unit, giving 128 by 128 pixels, so through it the painters see even
// coordinates only: a band from 0 to 1 becomes one pixel wide.
constexpr int kStep = 2;    // stored at half that: start-up time matters more than fine grain

float hash(int x, int y, int seed) {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 static_cast<unsigned>(seed) * 2246822519u;
    // Unsigned arithmetic wraps by definition, so large or negative coordinates still give a
    // defined value. The result keeps 24 bits, which a float holds exactly, and dividing by 2^24 -
    // 1 gives 0 to 1 with both ends included.
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}

// Value noise that tiles over `period` cells.
float noise(float x, float y, int period, int seed) {
    // floor() and not a plain cast, which would round negative coordinates towards zero and into
    // the wrong cell.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Adding the period after the first remainder brings negative indices round: with period 8, -1
    // becomes 7. The period must be above zero.
    auto at = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    // These weights have zero slope at 0 and 1, so no creases show along the cell borders.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Fractal noise over the texture, 0..1, tiling.
float fbm(int px, int py, int baseCells, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int cells = baseCells;
    for (int o = 0; o < 4; ++o) {
        // Each octave spans a whole number of cells over kSize, which makes it tile. From
        // baseCells = 8 the octaves have 8, 16, 32 and 64 cells with weights 0.5, 0.25, 0.125 and
        // 0.0625; dividing by their sum, 0.9375, brings the result back to 0..1. The seeds used
        // are seed to seed + 3.
        sum += amp * noise(px * cells / static_cast<float>(kSize), py * cells / static_cast<float>(kSize), cells, seed + o);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

struct Rgb { float r, g, b; };
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb mul(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Image paint(const std::function<Rgb(int, int)>& f) {
    Image img;
    const int n = kSize / kStep;
    img.width = img.height = n;
    img.rgba.resize(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Rgb c = f(x * kStep, y * kStep);
            std::uint8_t* p = &img.rgba[(y * n + x) * 4];
            // Clamping first keeps the cast in range, and adding 0.5 rounds to nearest: 0.5
            // becomes 128 and 1.0 becomes 255.
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = 255;
        }
    return img;
}

Rgb asphalt(int x, int y) {
    float n = fbm(x, y, 8, 11), grain = hash(x, y, 5);
    float v = 0.30f + 0.08f * n + 0.06f * (grain - 0.5f);
    return {v, v, v * 1.03f};
}

// Distance in pixels to a band [lo, hi] of a coordinate that wraps at kSize.
bool inBand(int c, int lo, int hi) { return c >= lo && c <= hi; }

const std::vector<std::pair<std::string, std::function<Rgb(int, int)>>>& painters() {
    static const std::vector<std::pair<std::string, std::function<Rgb(int, int)>>> list = {
        {"checker", [](int x, int y) {
             bool on = ((x / 32) + (y / 32)) % 2 == 0;
             return on ? Rgb{0.92f, 0.92f, 0.92f} : Rgb{0.55f, 0.55f, 0.58f};
         }},
        {"stripes", [](int x, int y) {
             bool on = (x / 32) % 2 == 0;
             return on ? Rgb{0.95f, 0.95f, 0.95f} : Rgb{0.45f, 0.45f, 0.48f};
         }},
        {"hazard", [](int x, int y) {
             bool on = (((x + y) / 45) % 2) == 0;
             return on ? Rgb{0.98f, 0.78f, 0.12f} : Rgb{0.12f, 0.12f, 0.12f};
         }},
        {"asphalt", asphalt},
        {"parking-lines", [](int x, int y) {
             // One bay per texture repeat: side lines and a back line, white paint.
             Rgb base = asphalt(x, y);
             bool line = inBand(x, 0, 5) || inBand(x, kSize - 6, kSize - 1) || inBand(y, 0, 5);
             if (!line) return base;
             float wear = 0.85f + 0.15f * fbm(x, y, 16, 3);
             return mix(base, Rgb{0.95f, 0.95f, 0.92f}, wear);
         }},
        {"grass", [](int x, int y) {
             float n = fbm(x, y, 8, 21), blade = hash(x, y, 9);
             Rgb a{0.28f, 0.50f, 0.20f}, b{0.42f, 0.62f, 0.26f};
             return mul(mix(a, b, n), 0.9f + 0.2f * blade);
         }},
        {"concrete", [](int x, int y) {
             float n = fbm(x, y, 4, 31), speck = hash(x, y, 7);
             float v = 0.70f + 0.10f * n + 0.05f * (speck - 0.5f);
             bool joint = inBand(x, 0, 1) || inBand(y, 0, 1);
             if (joint) v *= 0.7f;
             return Rgb{v, v * 0.99f, v * 0.96f};
         }},
        {"dirt", [](int x, int y) {
             float n = fbm(x, y, 6, 41), g = hash(x, y, 2);
             Rgb a{0.42f, 0.32f, 0.22f}, b{0.58f, 0.46f, 0.33f};
             return mul(mix(a, b, n), 0.92f + 0.16f * g);
         }},
        {"gravel", [](int x, int y) {
             float n = noise(x / 6.0f, y / 6.0f, kSize / 6, 51), g = hash(x, y, 4);
             float v = 0.45f + 0.25f * n + 0.08f * g;
             return Rgb{v, v * 0.97f, v * 0.92f};
         }},
        {"wood", [](int x, int y) {
             float n = fbm(x, y, 4, 61);
             float ring = 0.5f + 0.5f * std::sin((y + n * 40) * 0.35f);
             Rgb a{0.50f, 0.34f, 0.20f}, b{0.66f, 0.48f, 0.30f};
             bool plank = inBand(y % 64, 0, 1);
             return mul(mix(a, b, ring), plank ? 0.6f : 1.0f);
         }},
        {"metal", [](int x, int y) {
             float streak = noise(x / 64.0f, y * 2.0f, 4, 71) * 0.5f + hash(x / 3, y, 8) * 0.5f;
             float v = 0.78f + 0.10f * streak;
             return Rgb{v, v, v * 1.02f};
         }},
        {"brick", [](int x, int y) {
             // Odd rows shift by half a 64-unit brick. The wrap at kSize keeps a brick cut by the
             // texture's edge in one piece: in row 1, x = 240 and x = 0 give bx = 16 and 32, both
             // brick 0 with the same tone.
             int row = y / 32, bx = (x + (row % 2) * 32) % kSize;
             bool mortar = (y % 32) < 3 || (bx % 64) < 3;
             if (mortar) return Rgb{0.78f, 0.76f, 0.72f};
             float tone = hash(bx / 64, row, 81), n = fbm(x, y, 16, 82);
             return mul(Rgb{0.62f, 0.30f, 0.22f}, 0.85f + 0.2f * tone + 0.1f * n);
         }},
        {"clouds", [](int x, int y) {
             // Coverage in every channel: the sky uses it to blend in white cloud.
             float n = fbm(x, y, 4, 101);
             // Noise below 0.45 gives no cloud and above 0.75 full cloud, with a smooth ramp
             // between: 0.6 comes out as 0.5.
             float t = std::clamp((n - 0.45f) / 0.3f, 0.0f, 1.0f);
             float v = t * t * (3 - 2 * t);
             return Rgb{v, v, v};
         }},
        {"water", [](int x, int y) {
             float n = fbm(x, y, 4, 91);
             return mix(Rgb{0.16f, 0.38f, 0.55f}, Rgb{0.30f, 0.56f, 0.70f}, n);
         }},
    };
    return list;
}

}  // namespace

namespace {

Image paintBuiltin(const std::string& name) {
    for (auto& [n, f] : painters())
        if (n == name) return paint(f);
    return {};
}

Prefetch<std::string, Image>& texturesAhead() {
    static Prefetch<std::string, Image> ahead;
    return ahead;
}

}  // namespace

Image builtinTexture(const std::string& name) {
    if (auto ahead = texturesAhead().take(name)) return std::move(*ahead);
    return paintBuiltin(name);
}

void prefetchBuiltinTextures(const std::vector<std::string>& names) {
    builtinTextureNames();  // the painters are made first, so they outlive the thread
    // paintBuiltin() reads only its argument and the painters' table, which stays as it is once
    // built, so it can run beside the calling thread.
    texturesAhead().start(names, paintBuiltin);
}

const std::vector<std::string>& builtinTextureNames() {
    // Read from the painters' table once, in its order, so a new painter is listed here without
    // further work.
    static std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& p : painters()) v.push_back(p.first);
        return v;
    }();
    return names;
}

}  // namespace cy::gl
