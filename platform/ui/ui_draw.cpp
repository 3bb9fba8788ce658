#include "platform/ui/ui_draw.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <mutex>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/ui/button_looks.h"
#include "platform/ui/icons.h"
#include "platform/ui/ui.h"

namespace cy {

namespace {

constexpr float kFontSizes[] = {16, 24, 36, 54, 80};
constexpr int kFontCount = sizeof(kFontSizes) / sizeof(kFontSizes[0]);
const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

ImU32 col32(Color c, float alphaScale = 1) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alphaScale));
}

Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

const char* kVS = R"(
precision highp float;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() { vUV = aUV; vColor = aColor; gl_Position = uProj * vec4(aPos, 0.0, 1.0); }
)";
const char* kFS = R"(
precision highp float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUV); }
)";

unsigned shader(GLenum kind, const char* src) {
    unsigned s = glCreateShader(kind);
    const char* parts[2] = {epoxy_is_desktop_gl() ? "#version 330 core" : "#version 300 es", src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    return s;
}

}  // namespace

namespace {

// The UI fonts, rasterised once per process. That needs no GL, so it can run on a
// thread while the window and context come up; every UI renderer shares it.
struct FontAtlas {
    ImFontAtlas atlas;
    ImFont* fonts[2][kFontCount] = {};
    bool builtIn = false;  // the font files were missing
};

std::shared_ptr<FontAtlas> buildFonts() {
    auto f = std::make_shared<FontAtlas>();  // kept for the whole run
    // Latin with the extended letters the game's Turkish names use, dashes,
    // quotes and the lira and euro signs.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0x20BA, 0x20BA, 0};
    bool haveFont = std::filesystem::exists(kFontRegular) && std::filesystem::exists(kFontBold);
    f->builtIn = !haveFont;
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < kFontCount; ++i) {
            ImFontConfig cfg;
            cfg.OversampleH = kFontSizes[i] < 30 ? 2 : 1;
            cfg.OversampleV = 1;
            cfg.SizePixels = kFontSizes[i];
            f->fonts[b][i] = haveFont ? f->atlas.AddFontFromFileTTF(b ? kFontBold : kFontRegular, kFontSizes[i], &cfg, ranges)
                                      : f->atlas.AddFontDefault(&cfg);
        }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    f->atlas.GetTexDataAsAlpha8(&pixels, &w, &h);  // rasterises every glyph
    return f;
}

std::mutex fontMutex;
std::shared_future<std::shared_ptr<FontAtlas>> fontJob;

FontAtlas& fontAtlas() {
    UiRenderer::prepareFonts();
    return *fontJob.get();
}

}  // namespace

namespace {
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

void wrapText(std::string_view text, float width, const std::function<float(std::string_view)>& measure, WrappedText& t) {
    std::string& joined = t.joined;
    joined.clear();
    t.lines.clear();
    for (std::size_t at = 0; at < text.size();) {  // each paragraph
        std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view para = text.substr(at, end - at);
        at = end + 1;
        int start = static_cast<int>(joined.size());
        for (std::size_t i = 0;;) {
            while (i < para.size() && isSpace(para[i])) ++i;
            if (i >= para.size()) break;
            std::size_t j = i;
            while (j < para.size() && !isSpace(para[j])) ++j;
            std::string_view word = para.substr(i, j - i);
            i = j;
            const std::size_t lineEnd = joined.size();
            if (static_cast<int>(lineEnd) == start) {
                joined += word;
                continue;
            }
            joined += ' ';
            joined += word;
            if (measure(std::string_view(joined).substr(start)) > width) {
                joined.resize(lineEnd);
                t.lines.push_back({start, static_cast<int>(lineEnd)});
                start = static_cast<int>(joined.size());
                joined += word;
            }
        }
        t.lines.push_back({start, static_cast<int>(joined.size())});
    }
    if (t.lines.empty()) t.lines.push_back({0, 0});
}

void UiRenderer::prepareFonts() {
    std::lock_guard lock(fontMutex);
    if (!fontJob.valid()) fontJob = std::async(std::launch::async, buildFonts).share();
}

// The draw-data renderer: one program, one stream buffer, the font texture.
struct UiRenderer::Gl {
    unsigned program = 0, vao = 0, vbo = 0, ibo = 0, fontTex = 0;
    int proj = -1, tex = -1;

    Gl() {
        program = glCreateProgram();
        unsigned v = shader(GL_VERTEX_SHADER, kVS), f = shader(GL_FRAGMENT_SHADER, kFS);
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        proj = glGetUniformLocation(program, "uProj");
        tex = glGetUniformLocation(program, "uTex");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, col)));
        glBindVertexArray(0);
    }
    ~Gl() {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteTextures(1, &fontTex);
    }
};

UiRenderer::UiRenderer(Engine& engine, std::function<unsigned(const std::string&)> texture)
    : engine_(engine), texture_(std::move(texture)), touch_(TouchRouter::of(engine)) {
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    FontAtlas& fonts = fontAtlas();
    ImGuiContext* ctx = ImGui::CreateContext(&fonts.atlas);
    context_ = ctx;
    ImGui::SetCurrentContext(ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;

    gl_ = std::make_unique<Gl>();
    if (fonts.builtIn) engine_.log().warning(std::string("UI font ") + kFontRegular + " not found: using the built-in font");
    // One channel is a quarter of the upload; the swizzle reads it as white with that alpha.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    fonts.atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    glGenTextures(1, &gl_->fontTex);
    glBindTexture(GL_TEXTURE_2D, gl_->fontTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    for (int k = 0; k < 4; ++k) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + k, swizzle[k]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(gl_->fontTex)));
    looks_ = std::make_unique<ButtonLooks>();
    if (previous) ImGui::SetCurrentContext(previous);
}

UiRenderer::~UiRenderer() {
    releaseGL();
    ImGui::DestroyContext(static_cast<ImGuiContext*>(context_));
}

void UiRenderer::releaseGL() {
    looks_.reset();
    gl_.reset();
}

void UiRenderer::setTarget(unsigned framebuffer, int width, int height) {
    target_ = framebuffer;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void UiRenderer::imguiPointer(Vec2 p, bool down) {
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = {p.x, p.y};
    io.MouseDown[0] = down;
}

ImFont* UiRenderer::font(float px, bool bold, float& scale) const {
    int i = 0;
    while (i + 1 < kFontCount && kFontSizes[i] < px * 0.95f) ++i;
    scale = px / kFontSizes[i];
    return fontAtlas().fonts[bold ? 1 : 0][i];
}

namespace {

// `looks`: where rimmed lines are drawn from cached images; none draws their layers.
void drawText(ImDrawList* dl, ImFont* f, float size, const ScreenRect& r, std::string_view text, ImU32 col,
              TextAlign align, bool shadow, float k, WrappedText& t, ButtonLooks* looks = nullptr) {
    wrapText(text, std::max(r.w, size), [f, size](std::string_view line) {
        return f->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
    }, t);
    float lineH = size * 1.15f, total = lineH * t.lines.size();
    float y = r.y + (r.h - total) * 0.5f + (lineH - size) * 0.5f;
    ImU32 shadowCol = IM_COL32(0, 0, 0, static_cast<int>(((col >> IM_COL32_A_SHIFT) & 0xFF) * 0.7f));
    for (auto [first, last] : t.lines) {
        const char* b = t.joined.data() + first;
        const char* e = t.joined.data() + last;
        float w = f->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
        float x = align == TextAlign::Left ? r.x : (align == TextAlign::Right ? r.x + r.w - w : r.x + (r.w - w) * 0.5f);
        x = std::round(x);
        float yy = std::round(y);
        if (shadow) {
            const RimmedText line{f, size, {x, yy}, std::string_view(b, e - b), col, shadowCol, std::max(1.0f, k)};
            if (!looks || !looks->draw(dl, line)) drawRimmedLayers(dl, line);
        } else {
            dl->AddText(f, size, {x, yy}, col, b, e);
        }
        y += lineH;
    }
}

// A turned node (a needle, a dial) turns what it drew about its pivot.
void turnAboutPivot(ImDrawList* dl, int first, const UiElement& e, Vec2 screen) {
    float a = uiScreenAngle(e) * kDeg2Rad;
    if (std::abs(a) < 1e-5f || first >= dl->VtxBuffer.Size) return;
    ScreenRect r = e.screenRect(screen);
    float px = r.x + r.w * e.pivot.x, py = r.y + r.h * e.pivot.y;
    float c = std::cos(a), s = std::sin(a);
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImVec2& v = dl->VtxBuffer[i].pos;
        float dx = v.x - px, dy = v.y - py;
        // Screen y grows downwards: a positive angle turns anticlockwise as seen.
        v = {px + dx * c + dy * s, py - dx * s + dy * c};
    }
}

}  // namespace

void UiRenderer::drawLabel(ImDrawList* dl, const TextLabel& t, Vec2 screen, float k) {
    if (t.text.empty()) return;
    float scale = 1, px = std::max(1.0f, t.fontSize * k);
    ImFont* f = font(px, t.fontSize >= 30, scale);
    // A turned label's glyphs turn one by one; its image would be resampled.
    ButtonLooks* looks = buttonImages_ && std::abs(uiScreenAngle(t)) < 1e-5f ? looks_.get() : nullptr;
    drawText(dl, f, px, t.screenRect(screen), t.text, col32(t.color), t.align, t.shadow, k, text_, looks);
}

void UiRenderer::drawImage(ImDrawList* dl, const UiImage& im, Vec2 screen, float k) {
    ScreenRect r = im.screenRect(screen);
    ImVec2 a{r.x, r.y}, b{r.x + r.w, r.y + r.h};
    float round = std::min(im.cornerRadius * k, std::min(r.w, r.h) * 0.5f);
    if (!im.icon.empty()) {
        float s = std::min(r.w, r.h);
        if (!drawIcon(dl, im.icon, r.x + r.w * 0.5f, r.y + r.h * 0.5f, s, col32(im.color)))
            dl->AddRectFilled(a, b, col32(im.color), round);
        return;
    }
    if (im.material && texture_) {
        unsigned tex = texture_(im.material->texture);
        Color c = im.material->color;
        Color tint{c.r * im.color.r, c.g * im.color.g, c.b * im.color.b, c.a * im.color.a};
        if (tex) {
            Vec2 o = im.material->textureOffset, sc = im.material->textureScale;
            dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), a, b, {o.x, o.y},
                                {o.x + sc.x, o.y + sc.y}, col32(tint), round);
            return;
        }
        dl->AddRectFilled(a, b, col32(tint), round);
        return;
    }
    dl->AddRectFilled(a, b, col32(im.color), round);
}

void UiRenderer::drawButton(ImDrawList* dl, const UiButton& btn, Vec2 screen, float k) {
    ScreenRect r = btn.screenRect(screen);
    float alpha = btn.interactable ? 1.0f : 0.5f;
    Color base = btn.held() ? shade(btn.color, 0.75f) : btn.color;
    float round = std::min(12 * k, std::min(r.w, r.h) * 0.5f);
    if (base.a > 0.01f) {
        ButtonFace face{base, alpha, round, k};
        if (!buttonImages_ || !looks_ || !looks_->draw(dl, face, r)) drawButtonShapes(dl, face, r);
    }
    float px = std::max(1.0f, btn.fontSize * k), scale = 1;
    ImFont* f = font(px, true, scale);
    ImU32 lc = col32(btn.labelColor, alpha);
    bool hasIcon = !btn.icon.empty();
    float iconSize = std::min(r.h * 0.6f, btn.label.empty() ? r.w * 0.6f : r.h * 0.6f);
    if (hasIcon && btn.label.empty()) {
        drawIcon(dl, btn.icon, r.x + r.w * 0.5f, r.y + r.h * 0.5f, iconSize, lc);
        return;
    }
    ScreenRect textRect = r;
    if (hasIcon) {
        float tw = f->CalcTextSizeA(px, FLT_MAX, 0, btn.label.c_str()).x;
        float gap = iconSize * 0.3f, total = iconSize + gap + tw;
        float x0 = r.x + std::max(0.0f, (r.w - total) * 0.5f);
        drawIcon(dl, btn.icon, x0 + iconSize * 0.5f, r.y + r.h * 0.5f, iconSize, lc);
        textRect.x = x0 + iconSize + gap;
        textRect.w = std::max(1.0f, r.x + r.w - textRect.x);
        drawText(dl, f, px, textRect, btn.label, lc, TextAlign::Left, false, k, text_);
        return;
    }
    if (!btn.label.empty()) drawText(dl, f, px, textRect, btn.label, lc, TextAlign::Center, false, k, text_);
}

void UiRenderer::drawSlider(ImDrawList* dl, const UiSlider& s, Vec2 screen, float k) {
    ScreenRect r = s.screenRect(screen);
    float span = s.maxValue - s.minValue;
    float t = span != 0 ? clamp01((s.value - s.minValue) / span) : 0;
    float th = std::max(4.0f, r.h * 0.28f), cy = r.y + r.h * 0.5f;
    dl->AddRectFilled({r.x, cy - th * 0.5f}, {r.x + r.w, cy + th * 0.5f}, IM_COL32(20, 24, 30, 170), th * 0.5f);
    dl->AddRectFilled({r.x, cy - th * 0.5f}, {r.x + r.w * t, cy + th * 0.5f}, IM_COL32(255, 176, 46, 255), th * 0.5f);
    float knob = std::max(6.0f, r.h * 0.42f);
    ImVec2 kc{r.x + r.w * t, cy};
    dl->AddCircleFilled({kc.x, kc.y + 2 * k}, knob, IM_COL32(0, 0, 0, 70), 24);
    dl->AddCircleFilled(kc, knob, IM_COL32(250, 250, 250, 255), 24);
    dl->AddCircle(kc, knob, IM_COL32(0, 0, 0, 60), 24, std::max(1.0f, k));
}

void UiRenderer::drawLoading(ImDrawList* dl, Vec2 screen, float k) {
    dl->AddRectFilledMultiColor({0, 0}, {screen.x, screen.y}, IM_COL32(28, 36, 48, 255), IM_COL32(28, 36, 48, 255),
                                IM_COL32(14, 18, 24, 255), IM_COL32(14, 18, 24, 255));
    float px = 44 * k, scale = 1;
    ImFont* f = font(px, true, scale);
    ScreenRect r{0, screen.y * 0.5f - 40 * k, screen.x, 60 * k};
    drawText(dl, f, px, r, "Loading...", IM_COL32(240, 240, 240, 255), TextAlign::Center, true, k, text_);
    // Three dots that pulse in turn.
    float t = engine_.clock().realtime;
    for (int i = 0; i < 3; ++i) {
        float phase = 0.5f + 0.5f * std::sin(t * 6 - i * 0.9f);
        dl->AddCircleFilled({screen.x * 0.5f + (i - 1) * 28 * k, screen.y * 0.5f + 45 * k}, (5 + 3 * phase) * k,
                            IM_COL32(255, 176, 46, static_cast<int>(120 + 135 * phase)), 16);
    }
}

ScreenRect UiRenderer::adCloseRect(Vec2 screen) {
    float k = uiScale(screen);
    return {screen.x - 90 * k, 24 * k, 66 * k, 66 * k};
}

void UiRenderer::drawAd(ImDrawList* dl, const AdView& ad, Vec2 screen, float k) {
    float scale = 1;
    if (ad.banner && !ad.overlay) {
        // 320 x 50 at the top centre, as a phone banner is.
        float w = 320 * k * 1.4f, h = 50 * k;
        ImVec2 a{screen.x * 0.5f - w * 0.5f, 0}, b{screen.x * 0.5f + w * 0.5f, h};
        dl->AddRectFilled(a, b, IM_COL32(245, 245, 245, 235), 4 * k);
        dl->AddRect(a, b, IM_COL32(60, 60, 60, 200), 4 * k);
        float px = 18 * k;
        drawText(dl, font(px, true, scale), px, {a.x, 0, w, h}, ad.bannerText.empty() ? std::string_view("Test Ad banner") : std::string_view(ad.bannerText),
                 IM_COL32(40, 40, 40, 255), TextAlign::Center, false, k, text_);
    }
    if (!ad.overlay) return;
    dl->AddRectFilledMultiColor({0, 0}, {screen.x, screen.y}, IM_COL32(34, 44, 64, 250), IM_COL32(34, 44, 64, 250),
                                IM_COL32(14, 18, 28, 250), IM_COL32(14, 18, 28, 250));
    float px = 52 * k;
    drawText(dl, font(px, true, scale), px, {0, screen.y * 0.5f - 90 * k, screen.x, 70 * k}, ad.title,
             IM_COL32(255, 255, 255, 255), TextAlign::Center, true, k, text_);
    px = 26 * k;
    std::string& what = adLine_;
    what = ad.kind;
    if (ad.rewarded) what += " - watch to the end for the reward";
    drawText(dl, font(px, false, scale), px, {0, screen.y * 0.5f - 10 * k, screen.x, 40 * k}, what,
             IM_COL32(210, 220, 235, 255), TextAlign::Center, true, k, text_);
    int secs = static_cast<int>(std::ceil(ad.remaining));
    char count[24] = "You can close the ad";
    if (secs > 0) std::snprintf(count, sizeof count, "%d", secs);
    drawText(dl, font(px, true, scale), px, {0, screen.y * 0.5f + 40 * k, screen.x, 40 * k}, count,
             IM_COL32(255, 176, 46, 255), TextAlign::Center, true, k, text_);
    ScreenRect c = adCloseRect(screen);
    dl->AddCircleFilled({c.x + c.w * 0.5f, c.y + c.h * 0.5f}, c.w * 0.5f, IM_COL32(255, 255, 255, 40), 32);
    float m = c.w * 0.3f;
    ImU32 x = IM_COL32(255, 255, 255, 230);
    dl->AddLine({c.x + m, c.y + m}, {c.x + c.w - m, c.y + c.h - m}, x, 4 * k);
    dl->AddLine({c.x + c.w - m, c.y + m}, {c.x + m, c.y + c.h - m}, x, 4 * k);
}

void UiRenderer::render() {
    stats_ = {};
    if (!gl_) return;
    auto t0 = std::chrono::steady_clock::now();
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(width_), static_cast<float>(height_)};
    float now = engine_.clock().realtime;
    io.DeltaTime = lastTime_ < 0 || now <= lastTime_ ? 1.0f / 60 : now - lastTime_;
    lastTime_ = now;
    // The atlas is shared by every UI renderer, each with its own texture of it.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(gl_->fontTex)));
    ImGui::NewFrame();
    if (looks_) looks_->beginFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    Vec2 screen{static_cast<float>(width_), static_cast<float>(height_)};
    float k = uiScale(screen);

    uiDrawOrder(engine_, order_);
    for (UiElement* e : order_) {
        int first = dl->VtxBuffer.Size;
        if (auto* t = dynamic_cast<TextLabel*>(e)) drawLabel(dl, *t, screen, k);
        else if (auto* im = dynamic_cast<UiImage*>(e)) drawImage(dl, *im, screen, k);
        else if (auto* b = dynamic_cast<UiButton*>(e)) drawButton(dl, *b, screen, k);
        else if (auto* s = dynamic_cast<UiSlider*>(e)) drawSlider(dl, *s, screen, k);
        turnAboutPivot(dl, first, *e, screen);
    }
    if (engine_.loadingScreenShown()) drawLoading(ImGui::GetForegroundDrawList(), screen, k);
    if (adView_) drawAd(ImGui::GetForegroundDrawList(), adView_(), screen, k);

    ImGui::Render();
    auto t1 = std::chrono::steady_clock::now();
    renderDrawData();
    if (stageTiming_) {
        glFinish();
        auto t2 = std::chrono::steady_clock::now();
        stats_.buildMs = std::chrono::duration<float, std::milli>(t1 - t0).count();
        stats_.drawMs = std::chrono::duration<float, std::milli>(t2 - t1).count();
    }
}

void UiRenderer::renderDrawData() {
    ImDrawData* dd = ImGui::GetDrawData();
    if (!dd || dd->CmdListsCount == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    float L = dd->DisplayPos.x, R = L + dd->DisplaySize.x, T = dd->DisplayPos.y, B = T + dd->DisplaySize.y;
    beginDraw(L, T, R, B);
    for (int n = 0; n < dd->CmdListsCount; ++n) drawList(*dd->CmdLists[n], L, B);
    endDraw();
}

// Blending, the program and the projection of (L, T)-(R, B) onto the viewport.
void UiRenderer::beginDraw(float L, float T, float R, float B) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(gl_->program);
    const float proj[16] = {2 / (R - L), 0, 0, 0, 0, 2 / (T - B), 0, 0, 0, 0, -1, 0, (R + L) / (L - R), (T + B) / (B - T), 0, 1};
    glUniformMatrix4fv(gl_->proj, 1, GL_FALSE, proj);
    glUniform1i(gl_->tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(gl_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ibo);
}

void UiRenderer::drawList(const ImDrawList& cl, float L, float B) {
    stats_.vertices += cl.VtxBuffer.Size;
    glBufferData(GL_ARRAY_BUFFER, cl.VtxBuffer.Size * sizeof(ImDrawVert), cl.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, cl.IdxBuffer.Size * sizeof(ImDrawIdx), cl.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : cl.CmdBuffer) {
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        ImVec4 c = cmd.ClipRect;
        if (c.z <= c.x || c.w <= c.y) continue;
        glScissor(static_cast<int>(c.x - L), static_cast<int>(B - c.w), static_cast<int>(c.z - c.x), static_cast<int>(c.w - c.y));
        glBindTexture(GL_TEXTURE_2D, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
        ++stats_.drawCalls;
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<int>(cmd.ElemCount),
                                 sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                 reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)), static_cast<int>(cmd.VtxOffset));
    }
}

void UiRenderer::endDraw() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace cy
