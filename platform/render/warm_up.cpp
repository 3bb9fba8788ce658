/*
 * Draws one small triangle for each listed kind of draw on a background thread with a GL context
 * of its own, which makes the driver build the programs and states involved. run() goes through
 * kinds_ from the last to the first and hands each to Scrap, which makes programs and textures on
 * first use and keeps them. Meanwhile reached() records how far the frame has come, and run()
 * stops where the two meet. The layout functions at the top describe vertices and instances to
 * whichever vertex array is bound.
 */
#include "platform/render/warm_up.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/render/meshes.h"
#include "platform/render/offscreen.h"
#include "platform/render/shaders.h"

namespace cy {

namespace gl {

// Writes into the bound vertex array and reads from the buffer bound to GL_ARRAY_BUFFER, so both
// have to be bound first. The locations are those of kLitVS; 4 to 10 are left for the instance
// matrices.
void bindColorLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(ColorVertex));
    for (int a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ColorVertex, tx)));
}

void pointInstanceLayout(std::size_t base, unsigned buffer) {
    // glVertexAttribPointer remembers the buffer bound at the time of the call, so this bind has
    // to come first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        // A mat4 is passed as four vec4 columns: column 2 goes to location 6 at base + 32. A
        // larger base, in bytes, makes the draw start at a later instance.
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, kInstanceBytes, reinterpret_cast<void*>(base + c * 16));
        glVertexAttribDivisor(4 + c, 1);
    }
    for (int c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(8 + c);
        glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, kInstanceBytes, reinterpret_cast<void*>(base + 64 + c * 12));
        glVertexAttribDivisor(8 + c, 1);
    }
}

}  // namespace gl

namespace {

// A small texture of the given kind, as the renderer makes the real ones.
unsigned makeTexture(std::uint8_t code) {
    const auto kind = static_cast<TextureKind>(code & 15);
    if (kind == TextureKind::None) return 0;
    // The code's low four bits are the kind; two flags choose for each side between 4, a power of
    // two, and 3, which is not.
    const int w = code & kWidePot ? 4 : 3, h = code & kHighPot ? 4 : 3;
    const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    auto filter = [](GLint min, GLint mag, GLint wrap) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    };
    switch (kind) {
        case TextureKind::White:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            break;
        case TextureKind::Repeating:
            // GL_LINEAR_MIPMAP_LINEAR needs the levels down to 1x1, or the texture counts as
            // incomplete. A 4x3 texture gets 4x3, 2x1 and 1x1.
            for (int l = 0, lw = w, lh = h;; ++l, lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) {
                glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
                if (lw == 1 && lh == 1) break;
            }
            filter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT);
            break;
        case TextureKind::Shadow:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 4, 4, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            filter(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
            // A sampler2DShadow gives defined results only with comparison switched on.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            break;
        default:  // a scene target
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
            filter(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
            break;
    }
    return t;
}

void setUnits(unsigned program, std::initializer_list<std::pair<const char*, int>> units) {
    glUseProgram(program);
    // A variant may lack some of these samplers; their location is then -1, which glUniform1i
    // ignores. The program has to be current for this call and stays current afterwards.
    for (auto [name, unit] : units) glUniform1i(glGetUniformLocation(program, name), unit);
    // Binding 0 is where Scrap puts its uniform buffer. The sky, copy and depth programs have no
    // such block and skip this.
    unsigned block = glGetUniformBlockIndex(program, "Frame");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 0);
}

// Everything the scrap draws need, made and freed on the thread's context.
class Scrap {
public:
    // The context has to be current on this thread from here until the destructor has run.
    explicit Scrap(bool separate) {
        if (separate) vertexStage_ = gl::linkStage(GL_VERTEX_SHADER, gl::kLitVS, "lit");
        if (vertexStage_) setUnits(vertexStage_, {});
        // The scene's target (colour texture, depth buffer), a colour-only one as the
        // screen, and a depth-only one as the shadow map.
        glGenFramebuffers(3, fbos_);
        glGenTextures(1, &depthTarget_);
        glGenRenderbuffers(2, buffers_);
        auto colour = [&](unsigned fbo, unsigned rb, unsigned depthRb) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 8, 8);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
            if (!depthRb) return;
            glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 8, 8);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        };
        glGenRenderbuffers(1, &sceneDepth_);
        colour(fbos_[0], buffers_[0], sceneDepth_);
        colour(fbos_[1], buffers_[1], 0);
        glBindTexture(GL_TEXTURE_2D, depthTarget_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 8, 8, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, fbos_[2]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTarget_, 0);
        const GLenum none = GL_NONE;
        // Draw and read buffers belong to the framebuffer bound at the moment. With no colour
        // attachment both are set to none, so that the depth-only target can be complete.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glViewport(0, 0, 8, 8);

        // One triangle over the target, its instance and the view the identity.
        gl::ColorVertex tri[3] = {{-1, -1, 0.5f, 0, 0, 1, 0, 0, 1, 1, 1, 1},
                                  {3, -1, 0.5f, 0, 0, 1, 1, 0, 1, 1, 1, 1},
                                  {-1, 3, 0.5f, 0, 0, 1, 0, 1, 1, 1, 1, 1}};
        const std::uint32_t indices[3] = {0, 1, 2};
        float instance[25] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::vector<float> frame(152, 0.0f);  // the Frame block's 608 bytes
        // Elements 0, 5, 10 and 15 are the diagonal of uViewProj, the block's first member. The
        // rest stays zero, uLightCount included, so the light loop ends at once.
        for (int i = 0; i < 4; ++i) frame[i * 5] = 1;
        glGenBuffers(4, data_);
        glGenVertexArrays(2, vaos_);
        glBindVertexArray(vaos_[0]);
        glBindBuffer(GL_ARRAY_BUFFER, data_[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
        gl::bindColorLayout();
        // The index buffer's binding is stored in the vertex array, so vaos_[0] has to be bound
        // here.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, data_[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, data_[2]);
        glBufferData(GL_ARRAY_BUFFER, sizeof instance, instance, GL_STATIC_DRAW);
        gl::pointInstanceLayout(0, data_[2]);
        glBindBuffer(GL_UNIFORM_BUFFER, data_[3]);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(frame.size() * 4), frame.data(), GL_STATIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, data_[3]);
    }
    ~Scrap() {
        for (auto& [features, p] : lit_) {
            glDeleteProgram(p.first);
            // Pipelines are made only with separate stages; without them the context may not even
            // offer this call.
            if (p.second) glDeleteProgramPipelines(1, &p.second);
        }
        for (auto& [kind, p] : others_) glDeleteProgram(p);
        for (auto& [code, t] : textures_) glDeleteTextures(1, &t);
        glDeleteProgram(vertexStage_);
        glDeleteFramebuffers(3, fbos_);
        glDeleteTextures(1, &depthTarget_);
        glDeleteRenderbuffers(2, buffers_);
        glDeleteRenderbuffers(1, &sceneDepth_);
        glDeleteBuffers(4, data_);
        glDeleteVertexArrays(2, vaos_);
    }
    Scrap(const Scrap&) = delete;
    Scrap& operator=(const Scrap&) = delete;

    void draw(const WarmDraw& d) {
        for (int unit = 0; unit < 6; ++unit) {
            // The unit is selected before texture() runs, since that may create a texture and bind
            // it to the active unit.
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, texture(d.textures[unit]));
        }
        glActiveTexture(GL_TEXTURE0);
        const bool lit = d.kind == WarmDraw::Lit, sky = d.kind == WarmDraw::Sky, depth = d.kind == WarmDraw::Depth;
        glBindFramebuffer(GL_FRAMEBUFFER, fbos_[d.kind == WarmDraw::Copy ? 1 : depth ? 2 : 0]);
        if (d.kind == WarmDraw::Copy) glDisable(GL_DEPTH_TEST);
        else glEnable(GL_DEPTH_TEST);
        // kSkyVS puts the sky at depth 1.0, the far end, where GL_LESS would reject it against a
        // depth buffer cleared to 1.0.
        glDepthFunc(sky ? GL_LEQUAL : GL_LESS);
        // Opaque lit draws and the depth pass write depth; blended lit draws, the sky and copies
        // leave it alone.
        glDepthMask(lit ? !d.blend : depth);
        if (d.blend) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (depth) glEnable(GL_POLYGON_OFFSET_FILL);
        else glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        if (lit) useLit(d.features);
        else glUseProgram(program(d.kind));
        // The sky and copy shaders make their corners from gl_VertexID, so they take the vertex
        // array without attributes; core GL still wants one bound.
        glBindVertexArray(vaos_[lit || depth ? 0 : 1]);
        if (lit || depth) glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
        else glDrawArrays(GL_TRIANGLES, 0, 3);
    }

private:
    unsigned texture(std::uint8_t code) {
        auto it = textures_.find(code);
        return it != textures_.end() ? it->second : textures_[code] = makeTexture(code);
    }
    void useLit(unsigned features) {
        auto it = lit_.find(features);
        if (it == lit_.end()) {
            const std::string defines = gl::litDefines(features);
            unsigned p = vertexStage_ ? gl::linkStage(GL_FRAGMENT_SHADER, gl::kLitFS, "lit", defines)
                                      : gl::link(gl::kLitVS, gl::kLitFS, "lit", defines);
            setUnits(p, {{"uTex", 0}, {"uShadowMap", 1}, {"uBaseMap", 2}, {"uNormalMap", 3}, {"uMetalRoughMap", 4},
                         {"uEmissiveMap", 5}});
            unsigned pipeline = 0;
            if (vertexStage_) {
                glGenProgramPipelines(1, &pipeline);
                glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertexStage_);
                glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, p);
            }
            it = lit_.emplace(features, std::make_pair(p, pipeline)).first;
        }
        // A current program takes precedence over a bound pipeline, and setUnits() leaves one
        // current, so it is cleared here or the pipeline would have no effect.
        glUseProgram(it->second.second ? 0 : it->second.first);
        if (it->second.second) glBindProgramPipeline(it->second.second);
    }
    unsigned program(WarmDraw::Kind kind) {
        auto it = others_.find(kind);
        if (it != others_.end()) return it->second;
        unsigned p = kind == WarmDraw::Sky    ? gl::link(gl::kSkyVS, gl::kSkyFS, "sky")
                     : kind == WarmDraw::Copy ? gl::link(gl::kCopyVS, gl::kCopyFS, "copy")
                                              : gl::link(gl::kDepthVS, gl::kDepthFS, "depth");
        setUnits(p, {{"uClouds", 0}, {"uImage", 0}});
        return others_[kind] = p;
    }

    unsigned vertexStage_ = 0;
    unsigned fbos_[3] = {}, depthTarget_ = 0, buffers_[2] = {}, sceneDepth_ = 0, data_[4] = {}, vaos_[2] = {};
    std::map<unsigned, std::pair<unsigned, unsigned>> lit_;  // features: program, pipeline
    std::map<int, unsigned> others_;
    std::map<std::uint8_t, unsigned> textures_;
};

}  // namespace

// Members are initialised in the order the class declares them, so thread_ has to be declared
// after everything run() reads. Whether a display is in use is asked on the caller's thread.
ShaderWarmUp::ShaderWarmUp(std::vector<WarmDraw> kinds, bool gles, bool separate)
    : kinds_(std::move(kinds)),
      gles_(gles),
      separate_(separate),
      ownDisplay_(!OffscreenContext::displayInUse()),
      thread_([this] { run(); }) {}

void ShaderWarmUp::reached(const WarmDraw& kind) {
    auto it = std::find(kinds_.begin(), kinds_.end(), kind);
    if (it == kinds_.end()) return;
    int i = static_cast<int>(it - kinds_.begin());
    // Raises reached_ but never lowers it: from 5, an i of 3 changes nothing and an i of 8 stores
    // 8. If the value changes in between, the failed exchange reloads was and the test runs again.
    for (int was = reached_; i > was && !reached_.compare_exchange_weak(was, i);) {
    }
}

ShaderWarmUp::~ShaderWarmUp() {
    // Set before the join, so the wait is for the work in progress and not for the rest of the
    // list.
    stop_ = true;
    finish();
}

void ShaderWarmUp::finish() {
    // Without stop_ set, this waits until run() has gone through its list; a later call finds
    // nothing to join.
    if (thread_.joinable()) thread_.join();
}

void ShaderWarmUp::run() {
    std::string why;
    // Its own context, sharing nothing: the frame's objects stay the drawing thread's
    // alone. A display of its own (beside a window's) goes with it, its threads too.
    auto context = OffscreenContext::create(why, gles_, ownDisplay_);
    if (context) {
        try {
            Scrap scrap(separate_);
            // With ten kinds and reached_ at 4, this draws 9 down to 5 and stops. Starting at the
            // far end, it works on kinds the frame has yet to reach, and it reads reached_ afresh
            // before each draw.
            for (int i = static_cast<int>(kinds_.size()) - 1; i > reached_ && !stop_; --i) {
                scrap.draw(kinds_[i]);
                ++drawn_;
            }
            glFinish();
        } catch (const std::exception&) {
            // A program that does not build here is the frame's to report.
        }
    }
    // The context is released on the thread that used it and before finished_ is set, so whoever
    // sees the flag knows the context is gone. Both steps also run when no context could be made
    // or a program failed to build.
    context.reset();
    finished_ = true;
}

}  // namespace cy
