#include "platform/ui/button_looks.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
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

}  // namespace

void drawButtonShapes(ImDrawList* dl, const ButtonFace& face, const ScreenRect& r) {
    drawLayers(dl, layersFor(face, r.w, r.h), {r.x, r.y}, {r.x + r.w, r.y + r.h});
}

struct ButtonLooks::State {
    ListDrawer drawList;
    unsigned atlas = 0, scratch = 0, scratchFbo = 0;
    std::unordered_map<Key, ImVec2, KeyHash> placed;  // the image's top left in the atlas
    int shelfX = 0, shelfY = 0, shelfH = 0;            // the packing row being filled
    bool full = false;
    int newThisFrame = 0;
    ImDrawList* list = nullptr;
    std::vector<std::uint8_t> pixels;

    bool makeGL();
    bool place(int w, int h, ImVec2& at);
    bool render(const Layers& L, const Image& im, ImVec2 at);
};

bool ButtonLooks::State::makeGL() {
    if (atlas) return true;
    glActiveTexture(GL_TEXTURE0);  // the scene's renderer keeps its maps on the other units
    auto texture = [](unsigned& t, int size) {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    };
    texture(atlas, kAtlasSize);
    texture(scratch, kScratchSize);
    glGenFramebuffers(1, &scratchFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFbo);
    // The atlas starts clear: the gaps between images are sampled as nothing.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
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

// The layers drawn over clear pixels add up to the face's colour premultiplied by
// its coverage; kept straight in the atlas, the image then blends as the layers did.
bool ButtonLooks::State::render(const Layers& L, const Image& im, ImVec2 at) {
    const int w = im.w, h = im.h;
    if (!list) list = new ImDrawList(ImGui::GetDrawListSharedData());
    list->_ResetForNewFrame();
    list->Flags = ImGui::GetBackgroundDrawList()->Flags;
    list->PushClipRect({0, 0}, {static_cast<float>(w), static_cast<float>(h)});
    list->PushTextureID(ImGui::GetIO().Fonts->TexID);  // thin lines sample the font atlas
    for (const Pass& pass : im.passes) {
        list->PushClipRect({0, pass.clip0}, {static_cast<float>(w), pass.clip1});
        drawLayers(list, L, pass.a, pass.b);
        list->PopClipRect();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    drawList(*list, w, h);
    pixels.resize(static_cast<std::size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Rows come bottom first; the atlas keeps the image's top at its smaller v.
    std::vector<std::uint8_t> straight(pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
            std::uint8_t* q = &straight[(static_cast<std::size_t>(y) * w + x) * 4];
            int alpha = p[3];
            for (int c = 0; c < 3; ++c) q[c] = alpha ? static_cast<std::uint8_t>(std::min(255, (p[c] * 255 + alpha / 2) / alpha)) : 0;
            q[3] = static_cast<std::uint8_t>(alpha);
        }
    glBindTexture(GL_TEXTURE_2D, atlas);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<int>(at.x), static_cast<int>(at.y), w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                    straight.data());
    return true;
}

ButtonLooks::ButtonLooks(ListDrawer drawList) : s_(std::make_unique<State>()) { s_->drawList = std::move(drawList); }

ButtonLooks::~ButtonLooks() {
    delete s_->list;
    if (s_->atlas) glDeleteTextures(1, &s_->atlas);
    if (s_->scratch) glDeleteTextures(1, &s_->scratch);
    if (s_->scratchFbo) glDeleteFramebuffers(1, &s_->scratchFbo);
}

void ButtonLooks::beginFrame() {
    s_->newThisFrame = 0;
    if (!s_->full) return;
    s_->placed.clear();
    s_->shelfX = s_->shelfY = s_->shelfH = 0;
    s_->full = false;
}

int ButtonLooks::looks() const { return static_cast<int>(s_->placed.size()); }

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

}  // namespace cy
