#include "platform/ui/button_looks.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace cy {

namespace {

ImU32 col32(Color c, float alphaScale) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alphaScale));
}

// A face's layers for a button of w x h px, with every corner radius already cut
// the way the draw list cuts it for that size: drawn over a rect of another size
// (the atlas image), the corners stay those of the real button.
struct Layers {
    ImU32 shadow, face, highlight, rim;
    float faceRound, rimRound, bandTop, bandRound;  // bandTop: the shadow band's height above the bottom
    float drop, rimWidth;                          // px
    bool band;  // only the shadow's lowest band (under a face of 90 % or more)
};

Layers layersFor(const ButtonFace& f, float w, float h) {
    const Color& c = f.color;
    Layers L{};
    L.shadow = IM_COL32(0, 0, 0, static_cast<int>(60 * c.a * f.alpha));
    L.face = col32(c, f.alpha);
    L.highlight = col32(Color{1, 1, 1, 0.08f * c.a}, f.alpha);
    L.rim = col32(Color{1, 1, 1, 0.18f * c.a}, f.alpha);
    L.drop = 3 * f.k;
    L.rimWidth = std::max(1.0f, 1.5f * f.k);
    // The draw list cuts a radius to half the shorter side less a pixel (a top- or
    // bottom-only rounding to its whole height less a pixel); the rim runs half a
    // pixel inside the rect.
    L.faceRound = std::min(f.round, std::min(w, h) * 0.5f - 1);
    L.rimRound = std::min(f.round, std::min(w, h) * 0.5f - 1.5f);
    // Under a face of 90 % or more only the shadow's lowest band shows (through the
    // face it would darken by 6/255 at most).
    float corner = L.faceRound;
    L.band = c.a * f.alpha >= 0.9f && corner >= 0 && h - corner > L.drop;
    L.bandTop = corner;
    L.bandRound = std::min({corner, w * 0.5f - 1, corner + L.drop - 1});
    return L;
}

// The layers over a..b, which may be another size than the button they were made for.
void drawLayers(ImDrawList* dl, const Layers& L, ImVec2 a, ImVec2 b) {
    if (L.band)
        dl->AddRectFilled({a.x, b.y - L.bandTop}, {b.x, b.y + L.drop}, L.shadow, L.bandRound, ImDrawFlags_RoundCornersBottom);
    else
        dl->AddRectFilled({a.x, a.y + L.drop}, {b.x, b.y + L.drop}, L.shadow, L.faceRound);
    dl->AddRectFilled(a, b, L.face, L.faceRound);
    // A soft highlight on the upper half.
    dl->AddRectFilled(a, {b.x, a.y + (b.y - a.y) * 0.5f}, L.highlight, L.faceRound, ImDrawFlags_RoundCornersTop);
    dl->AddRect(a, b, L.rim, L.rimRound, 0, L.rimWidth);
}

// Where the button's pixels come from in its image along one axis: runs of the
// screen and of the image (texels); a run of one texel coordinate is stretched flat.
struct Run { float screen0, screen1, tex0, tex1; };
// A short list kept in place: faces are laid out every frame without the heap.
template <class T, int N> struct Few {
    T items[N];
    int count = 0;
    Few() = default;
    Few(std::initializer_list<T> list) {
        for (const T& t : list)
            if (count < N) items[count++] = t;
    }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
    int size() const { return count; }
};
using Runs = Few<Run, 5>;

// The layers drawn over a..b within image rows clip0..clip1.
struct Pass { ImVec2 a, b; float clip0, clip1; };

// A look's image and how the screen maps onto it.
struct Image {
    int w = 0, h = 0;
    Few<Pass, 2> passes;
    Runs cols, rows;
};

// A coordinate as a whole pixel and the part of one: the image keeps the face's
// edges where they fall between pixels, as the shapes drawn there would.
float phase(float v, float& whole) {
    whole = std::floor(v);
    return v - whole;
}

// Columns: fixed corner columns either side of one flat one, or the whole face
// when it is too narrow to slice. Returns the face's span in the image.
std::pair<float, float> sliceColumns(Image& im, float X0, float p0, float X1, float p1, float pad, float edge) {
    if (X1 - X0 >= 2 * edge) {
        im.w = static_cast<int>(2 * pad + 2 * edge + 2);
        im.cols = {{X0 - pad, X0 + edge, 0, pad + edge},
                   {X0 + edge, X1 - edge, pad + edge + 0.5f, pad + edge + 0.5f},
                   {X1 - edge, X1 + pad + 1, pad + edge + 1, static_cast<float>(im.w)}};
        return {pad + p0, pad + 2 * edge + 1 + p1};
    }
    im.w = static_cast<int>(X1 - X0 + 2 * pad + 1);
    im.cols = {{X0 - pad, X1 + pad + 1, 0, static_cast<float>(im.w)}};
    return {pad + p0, pad + X1 - X0 + p1};
}

// Rows: the top corners, a flat highlighted row, the highlight's soft edge (a
// one-pixel ramp, as the shape's anti-aliasing draws it), a flat plain row, the
// bottom corners with the shadow. The top and the bottom are drawn in two passes,
// each with its own edge's phase and the highlight's edge on a whole row.
void sliceRows(Image& im, float X[2], float Y0, float q0, float Y1, float q1, float pad, float top, float below) {
    const float mid = (Y0 + q0 + Y1 + q1) * 0.5f;
    if (mid - 0.5f >= Y0 + top && mid + 0.5f <= Y1 - top) {
        const float flat = pad + top + 0.5f, bottom = pad + 2 * top + 2 + q1;
        im.h = static_cast<int>(pad + 2 * top + 2 + below);
        const float faceH = 2 * (top + 1 - q0);
        im.passes = {{{X[0], pad + q0}, {X[1], pad + q0 + faceH}, 0, pad + top + 1},
                     {{X[0], bottom - 4 * (top + 2)}, {X[1], bottom}, pad + top + 1, static_cast<float>(im.h)}};
        im.rows = {{Y0 - pad, Y0 + top, 0, pad + top},
                   {Y0 + top, mid - 0.5f, flat, flat},
                   {mid - 0.5f, mid + 0.5f, flat, flat + 1},
                   {mid + 0.5f, Y1 - top, flat + 1, flat + 1},
                   {Y1 - top, Y1 + below, pad + top + 2, static_cast<float>(im.h)}};
        return;
    }
    im.h = static_cast<int>(Y1 - Y0 + pad + below);
    im.passes = {{{X[0], pad + q0}, {X[1], pad + Y1 - Y0 + q1}, 0, static_cast<float>(im.h)}};
    im.rows = {{Y0 - pad, Y1 + below, 0, static_cast<float>(im.h)}};
}

constexpr int kAtlasSize = 1024;
constexpr int kScratchSize = 256;
// New images a frame at most: a face that moves or changes colour every frame is
// drawn as shapes rather than waited for.
constexpr int kNewPerFrame = 16;

struct Key {
    ImU32 colours[4];
    float sizes[6];
    float phases[4];
    int w, h;  // of the image
    bool operator==(const Key& o) const { return std::memcmp(this, &o, sizeof(Key)) == 0; }
};
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = 1469598103934665603ull;
        const auto* p = reinterpret_cast<const unsigned char*>(&k);
        for (std::size_t i = 0; i < sizeof(Key); ++i) h = (h ^ p[i]) * 1099511628211ull;
        return h;
    }
};

// The font atlas's alpha, sampled as the UI program does: bilinear, repeating.
struct FontAlpha {
    const unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    float at(float u, float v) const {
        if (!pixels || w <= 0 || h <= 0) return 1;
        const float x = u * w - 0.5f, y = v * h - 0.5f;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = x - x0, fy = y - y0;
        auto texel = [&](int i, int j) {
            i = ((i % w) + w) % w;
            j = ((j % h) + h) % h;
            return pixels[static_cast<std::size_t>(j) * w + i] / 255.0f;
        };
        const float top = texel(x0, y0) + (texel(x0 + 1, y0) - texel(x0, y0)) * fx;
        const float bottom = texel(x0, y0 + 1) + (texel(x0 + 1, y0 + 1) - texel(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }
};

// Premultiplied colour, rows top first.
struct Canvas {
    int w = 0, h = 0;
    std::vector<float> rgba;
};

// Pixels (x0..x1, y0..y1, exclusive) a command may touch: its clip rect cut the
// way the UI renderer cuts it into a scissor box.
struct Box { int x0, y0, x1, y1; };
Box scissorOf(const ImVec4& c, const Canvas& canvas) {
    const int sx = static_cast<int>(c.x), sw = static_cast<int>(c.z - c.x);
    const int sy = static_cast<int>(canvas.h - c.w), sh = static_cast<int>(c.w - c.y);  // rows bottom first
    return {std::max(0, sx), std::max(0, canvas.h - (sy + sh)), std::min(canvas.w, sx + sw), std::min(canvas.h, canvas.h - sy)};
}

// One triangle blended over the canvas as the GPU rasterises it: pixel centres
// tested against edges in 1/256 px, a centre on a shared edge drawn by one side
// only. That side is chosen where the GL counts rows, from the bottom up (Y is
// negated): text puts glyph edges on pixel centres all along a row or column.
void paintTriangle(Canvas& canvas, const ImDrawVert* v[3], const Box& clip, const FontAlpha& font) {
    long long X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround(v[i]->pos.x * 256.0);
        Y[i] = -std::llround(v[i]->pos.y * 256.0);
    }
    auto edge = [&](int a, int b, long long px, long long py) { return (X[b] - X[a]) * (py - Y[a]) - (Y[b] - Y[a]) * (px - X[a]); };
    long long area = edge(0, 1, X[2], Y[2]);
    if (area == 0) return;
    int order[3] = {0, 1, 2};
    if (area < 0) {
        std::swap(order[1], order[2]);
        area = -area;
    }
    const int a = order[0], b = order[1], c = order[2];
    auto owns = [&](int p, int q) { return Y[q] - Y[p] < 0 || (Y[q] == Y[p] && X[q] - X[p] > 0); };
    const bool own[3] = {owns(b, c), owns(c, a), owns(a, b)};
    auto toPixel = [](long long f) { return static_cast<int>(std::floor(f / 256.0 - 0.5)); };
    const int x0 = std::max(clip.x0, toPixel(std::min({X[0], X[1], X[2]}))), x1 = std::min(clip.x1 - 1, toPixel(std::max({X[0], X[1], X[2]})) + 1);
    const int y0 = std::max(clip.y0, toPixel(-std::max({Y[0], Y[1], Y[2]}))), y1 = std::min(clip.y1 - 1, toPixel(-std::min({Y[0], Y[1], Y[2]})) + 1);
    const ImDrawVert* va = v[a];
    const ImDrawVert* vb = v[b];
    const ImDrawVert* vc = v[c];
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const long long px = x * 256LL + 128, py = -(y * 256LL + 128);
            const long long e[3] = {edge(b, c, px, py), edge(c, a, px, py), edge(a, b, px, py)};
            bool inside = true;
            for (int i = 0; i < 3; ++i) inside = inside && (e[i] > 0 || (e[i] == 0 && own[i]));
            if (!inside) continue;
            const float wa = static_cast<float>(static_cast<double>(e[0]) / area), wb = static_cast<float>(static_cast<double>(e[1]) / area);
            const float wc = 1 - wa - wb;
            auto channel = [&](int shift) {
                return (((va->col >> shift) & 0xFF) * wa + ((vb->col >> shift) & 0xFF) * wb + ((vc->col >> shift) & 0xFF) * wc) / 255.0f;
            };
            const float u = va->uv.x * wa + vb->uv.x * wb + vc->uv.x * wc, t = va->uv.y * wa + vb->uv.y * wb + vc->uv.y * wc;
            auto q = [](float f) { return std::round(std::clamp(f, 0.0f, 1.0f) * 255) / 255; };
            const float alpha = q(channel(IM_COL32_A_SHIFT) * font.at(u, t));
            float* d = &canvas.rgba[(static_cast<std::size_t>(y) * canvas.w + x) * 4];
            const float src[3] = {channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT)};
            for (int k = 0; k < 3; ++k) d[k] = q(q(src[k]) * alpha + d[k] * (1 - alpha));
            d[3] = q(alpha + d[3] * (1 - alpha));
        }
}

// The list painted over clear pixels, blended as the UI program blends it (the
// vertex colour times the font's alpha, drawn over).
void paintList(const ImDrawList& list, Canvas& canvas, const FontAlpha& font) {
    std::fill(canvas.rgba.begin(), canvas.rgba.end(), 0.0f);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        const Box clip = scissorOf(cmd.ClipRect, canvas);
        if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) continue;
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
            const ImDrawVert* v[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const unsigned index = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)];
                valid = valid && index < static_cast<unsigned>(list.VtxBuffer.Size);
                v[k] = valid ? &list.VtxBuffer[static_cast<int>(index)] : nullptr;
            }
            if (valid) paintTriangle(canvas, v, clip, font);
        }
    }
}

// What a rimmed line's image depends on; the text itself is kept with the image.
struct TextKey {
    const ImFont* font;
    float size, offset;
    ImU32 color, rim;
    std::size_t textHash;
    bool operator==(const TextKey&) const = default;
};
struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const {
        std::size_t h = k.textHash;
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<const void*>()(k.font));
        mix(std::hash<float>()(k.size));
        mix(std::hash<float>()(k.offset));
        mix(k.color);
        mix(k.rim);
        return h;
    }
};
// Where the image lies in the atlas, its size, and the line's top left in it.
struct TextImage {
    ImVec2 at;
    int w = 0, h = 0;
    float pad = 0;
    std::string text;
};

}  // namespace

void drawButtonShapes(ImDrawList* dl, const ButtonFace& face, const ScreenRect& r) {
    drawLayers(dl, layersFor(face, r.w, r.h), {r.x, r.y}, {r.x + r.w, r.y + r.h});
}

void drawRimmedLayers(ImDrawList* dl, const RimmedText& t) {
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    const float o = t.offset;
    for (ImVec2 d : {ImVec2{o, o}, ImVec2{-o, o}, ImVec2{o, -o}, ImVec2{-o, -o}})
        dl->AddText(t.font, t.size, {t.at.x + d.x, t.at.y + d.y}, t.rim, b, e);
    dl->AddText(t.font, t.size, t.at, t.color, b, e);
}

struct ButtonLooks::State {
    unsigned atlas = 0;
    std::unordered_map<Key, ImVec2, KeyHash> placed;  // the image's top left in the atlas
    std::unordered_map<TextKey, TextImage, TextKeyHash> texts;
    // Lines asked for this frame and the last that have no image: one gets its image
    // when it is asked for twice running, so a clock's digits never pay for one.
    static constexpr int kWaiting = 64;
    TextKey waiting[2][kWaiting];
    int waitingCount[2] = {0, 0};
    int now = 0;  // which of the two lists is this frame's
    int shelfX = 0, shelfY = 0, shelfH = 0;            // the packing row being filled
    bool full = false;
    int newThisFrame = 0;
    ImDrawList* list = nullptr;
    Canvas canvas;
    std::vector<std::uint8_t> straight;

    bool makeGL();
    bool place(int w, int h, ImVec2& at);
    ImDrawList& freshList(float w, float h);
    void render(const Layers& L, const Image& im, ImVec2 at);
    void paint(int w, int h, ImVec2 at);
};

bool ButtonLooks::State::makeGL() {
    if (atlas) return true;
    glActiveTexture(GL_TEXTURE0);  // the scene's renderer keeps its maps on the other units
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return atlas != 0;
}

// Shelf packing with a clear texel between images.
bool ButtonLooks::State::place(int w, int h, ImVec2& at) {
    if (w + 1 > kAtlasSize || h + 1 > kAtlasSize) return false;
    if (shelfX + w + 1 > kAtlasSize) {
        shelfY += shelfH;
        shelfX = 0;
        shelfH = 0;
    }
    if (shelfY + h + 1 > kAtlasSize) return false;
    at = {static_cast<float>(shelfX), static_cast<float>(shelfY)};
    shelfX += w + 1;
    shelfH = std::max(shelfH, h + 1);
    return true;
}

// Painted here rather than drawn by the GPU: reading a drawn image back would
// make the frame wait for the scene drawn before it, and drawing into another
// target builds the UI program again for it. The layers over clear pixels add up
// to the face's colour premultiplied by its coverage; kept straight in the atlas,
// the image then blends as the layers did. The clear texel right of and below the
// image goes up with it, so the atlas needs no clearing.
ImDrawList& ButtonLooks::State::freshList(float w, float h) {
    if (!list) list = new ImDrawList(ImGui::GetDrawListSharedData());
    list->_ResetForNewFrame();
    list->Flags = ImGui::GetBackgroundDrawList()->Flags;
    list->PushClipRect({0, 0}, {w, h});
    list->PushTextureID(ImGui::GetIO().Fonts->TexID);  // thin lines sample the font atlas
    return *list;
}

void ButtonLooks::State::render(const Layers& L, const Image& im, ImVec2 at) {
    freshList(static_cast<float>(im.w), static_cast<float>(im.h));
    for (const Pass& pass : im.passes) {
        list->PushClipRect({0, pass.clip0}, {static_cast<float>(im.w), pass.clip1});
        drawLayers(list, L, pass.a, pass.b);
        list->PopClipRect();
    }
    paint(im.w, im.h, at);
}

// The list as built, painted and put into the atlas at `at`.
void ButtonLooks::State::paint(int w, int h, ImVec2 at) {
    const ImFontAtlas* fonts = ImGui::GetIO().Fonts;
    const FontAlpha font{fonts->TexPixelsAlpha8, fonts->TexWidth, fonts->TexHeight};
    canvas.w = w;
    canvas.h = h;
    canvas.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    paintList(*list, canvas, font);
    const int W = w + 1, H = h + 1;
    straight.assign(static_cast<std::size_t>(W) * H * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float* p = &canvas.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            std::uint8_t* q = &straight[(static_cast<std::size_t>(y) * W + x) * 4];
            const float alpha = std::clamp(p[3], 0.0f, 1.0f);
            if (alpha <= 0) continue;
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(std::clamp(p[c] / alpha, 0.0f, 1.0f) * 255 + 0.5f);
            q[3] = static_cast<std::uint8_t>(alpha * 255 + 0.5f);
        }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<int>(at.x), static_cast<int>(at.y), W, H, GL_RGBA, GL_UNSIGNED_BYTE,
                    straight.data());
}

ButtonLooks::ButtonLooks() : s_(std::make_unique<State>()) {}

ButtonLooks::~ButtonLooks() {
    delete s_->list;
    if (s_->atlas) glDeleteTextures(1, &s_->atlas);
}

void ButtonLooks::beginFrame() {
    s_->newThisFrame = 0;
    s_->now = 1 - s_->now;
    s_->waitingCount[s_->now] = 0;
    if (!s_->full) return;
    s_->placed.clear();
    s_->texts.clear();
    s_->shelfX = s_->shelfY = s_->shelfH = 0;
    s_->full = false;
}

bool ButtonLooks::draw(ImDrawList* dl, const ButtonFace& face, const ScreenRect& r) {
    float X0, X1, Y0, Y1;
    const float p0 = phase(r.x, X0), p1 = phase(r.x + r.w, X1), q0 = phase(r.y, Y0), q1 = phase(r.y + r.h, Y1);
    const Layers L = layersFor(face, X1 + p1 - X0 - p0, Y1 + q1 - Y0 - q0);
    if (L.faceRound < 0.5f || L.rimRound < 0.5f || L.bandRound < 0.5f) return false;
    const float pad = std::ceil(L.rimWidth * 0.5f) + 2, below = pad + std::ceil(L.drop) + 1;
    const float widest = std::max({L.faceRound, L.bandTop, L.rimWidth});
    // Corner columns and rows: the top ones hold the whole shadow's top corners too.
    const float edge = std::ceil(widest) + 2;
    const float top = std::ceil(std::max(widest, L.band ? 0 : L.faceRound + L.drop)) + 2;
    Image im;
    auto [fx0, fx1] = sliceColumns(im, X0, p0, X1, p1, pad, edge);
    float span[2] = {fx0, fx1};
    sliceRows(im, span, Y0, q0, Y1, q1, pad, top, below);
    if (im.w > kScratchSize || im.h > kScratchSize) return false;

    Key key{{L.shadow, L.face, L.highlight, L.rim}, {L.faceRound, L.rimRound, L.bandTop, L.bandRound, L.drop, L.rimWidth},
            {p0, p1, q0, q1}, im.w * (L.band ? 1 : -1), im.h * im.passes.size()};
    auto found = s_->placed.find(key);
    if (found == s_->placed.end()) {
        ImVec2 at;
        if (s_->newThisFrame >= kNewPerFrame) return false;
        ++s_->newThisFrame;
        if (s_->full || !s_->makeGL() || !s_->place(im.w, im.h, at)) {
            s_->full = true;
            return false;
        }
        s_->render(L, im, at);
        found = s_->placed.emplace(key, at).first;
    }
    const ImVec2 at = found->second;
    auto shown = [](const Runs& runs) {
        Runs out;
        for (const Run& run : runs)
            if (run.screen1 > run.screen0) out.items[out.count++] = run;
        return out;
    };
    const Runs rows = shown(im.rows), cols = shown(im.cols);
    const float texel = 1.0f / kAtlasSize;
    const int quads = rows.size() * cols.size();
    dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(s_->atlas)));
    dl->PrimReserve(quads * 6, quads * 4);
    for (const Run& ry : rows)
        for (const Run& rx : cols)
            dl->PrimRectUV({rx.screen0, ry.screen0}, {rx.screen1, ry.screen1}, {(at.x + rx.tex0) * texel, (at.y + ry.tex0) * texel},
                           {(at.x + rx.tex1) * texel, (at.y + ry.tex1) * texel}, IM_COL32_WHITE);
    dl->PopTextureID();
    return true;
}

bool ButtonLooks::draw(ImDrawList* dl, const RimmedText& t) {
    if (!t.font || t.text.empty() || t.at.x != std::floor(t.at.x) || t.at.y != std::floor(t.at.y)) return false;
    const TextKey key{t.font, t.size, t.offset, t.color, t.rim, std::hash<std::string_view>()(t.text)};
    auto found = s_->texts.find(key);
    if (found != s_->texts.end() && found->second.text != t.text) return false;  // another line of the same hash
    if (found == s_->texts.end()) {
        State& st = *s_;
        const TextKey* last = st.waiting[1 - st.now];
        if (std::find(last, last + st.waitingCount[1 - st.now], key) == last + st.waitingCount[1 - st.now]) {
            if (st.waitingCount[st.now] < State::kWaiting) st.waiting[st.now][st.waitingCount[st.now]++] = key;
            return false;
        }
        if (s_->newThisFrame >= kNewPerFrame || s_->full || !s_->makeGL()) return false;
        ++s_->newThisFrame;
        // Laid out a whole number of pixels in, so it rasterises as it would on the screen.
        const float pad = std::ceil(t.offset) + 4, room = static_cast<float>(kAtlasSize - 1);
        RimmedText laid = t;
        laid.at = {pad, pad};
        ImDrawList& list = s_->freshList(room, room);
        drawRimmedLayers(&list, laid);
        ImVec2 low{room, room}, high{0, 0};
        for (const ImDrawVert& v : list.VtxBuffer) {
            low = {std::min(low.x, v.pos.x), std::min(low.y, v.pos.y)};
            high = {std::max(high.x, v.pos.x), std::max(high.y, v.pos.y)};
        }
        const int w = static_cast<int>(std::ceil(high.x)) + 2, h = static_cast<int>(std::ceil(high.y)) + 2;
        ImVec2 at;
        if (list.VtxBuffer.Size == 0 || low.x < 1 || low.y < 1 || w >= kAtlasSize || h >= kAtlasSize) return false;
        if (!s_->place(w, h, at)) {
            s_->full = true;
            return false;
        }
        s_->paint(w, h, at);
        found = s_->texts.emplace(key, TextImage{at, w, h, pad, std::string(t.text)}).first;
    }
    const TextImage& im = found->second;
    const float texel = 1.0f / kAtlasSize;
    const ImVec2 a{t.at.x - im.pad, t.at.y - im.pad};
    dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(s_->atlas)));
    dl->PrimReserve(6, 4);
    dl->PrimRectUV(a, {a.x + im.w, a.y + im.h}, {im.at.x * texel, im.at.y * texel},
                   {(im.at.x + im.w) * texel, (im.at.y + im.h) * texel}, IM_COL32_WHITE);
    dl->PopTextureID();
    return true;
}

}  // namespace cy
