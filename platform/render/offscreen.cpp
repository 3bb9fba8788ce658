/*
 * Brings up a GL context with no window or surface, gives it a renderbuffer to draw into, and
 * turns the result into PNG rows. A context has to be current before a ColorTarget is built, read
 * or destroyed, since those go straight to GL. Pixels then pass from the framebuffer through
 * readPixels, which flips them to top row first, to writePng, which needs no GL.
 */
#include "platform/render/offscreen.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>

#include <stb_image_write.h>

namespace cy {

std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string& error, bool gles, bool ownDisplay) {
    if (!epoxy_has_egl()) {
        error = "no EGL library";
        return nullptr;
    }
    // Asked without a display, EGL lists its client extensions; an EGL that lacks such a query
    // returns null, hence the null test before the search.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExt || !std::strstr(clientExt, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform";
        return nullptr;
    }
    EGLDisplay dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) {
        error = "EGL surfaceless display did not initialise";
        return nullptr;
    }
    if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        // From here on the display is initialised, so a failure takes it down again, but only when
        // owned: eglTerminate would also end it for other contexts sharing it.
        if (ownDisplay) eglTerminate(dpy);
        error = gles ? "EGL cannot bind OpenGL ES" : "EGL cannot bind OpenGL";
        return nullptr;
    }
    const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no config is not fatal: the context is then asked for with EGL_NO_CONFIG_KHR, which
    // can do because no surface ever has to match it.
    if (!eglChooseConfig(dpy, configAttrs, &config, 1, &count) || count == 0) config = nullptr;
    const EGLint glAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint esAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, gles ? esAttrs : glAttrs);
    if (ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        if (ctx != EGL_NO_CONTEXT) eglDestroyContext(dpy, ctx);
        if (ownDisplay) eglTerminate(dpy);
        error = gles ? "EGL could not make an OpenGL ES 3.0 context" : "EGL could not make an OpenGL 3.3 core context";
        return nullptr;
    }
    std::unique_ptr<OffscreenContext> out(new OffscreenContext);
    out->display_ = dpy;
    out->context_ = ctx;
    out->ownDisplay_ = ownDisplay;
    return out;
}

bool OffscreenContext::displayInUse() {
    if (!epoxy_has_egl()) return false;
    EGLDisplay current = eglGetCurrentDisplay();
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (current == EGL_NO_DISPLAY || !clientExt || !std::strstr(clientExt, "EGL_MESA_platform_surfaceless")) return false;
    // EGL returns the same handle for the same platform arguments, so comparing handles tells
    // whether the current display is the one create() uses.
    return current == eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

OffscreenContext::~OffscreenContext() {
    auto dpy = static_cast<EGLDisplay>(display_);
    // Released first, because EGL puts off destroying a context for as long as it is current.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, static_cast<EGLContext>(context_));
    if (ownDisplay_) eglTerminate(dpy);
}

void OffscreenContext::makeCurrent() {
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(context_));
}

ColorTarget::ColorTarget(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

ColorTarget::~ColorTarget() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
}

std::vector<std::uint8_t> readPixels(unsigned framebuffer, int width, int height) {
    // Widened before multiplying, so a large image does not overflow int. A zero width or height
    // gives an empty result without touching GL.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
    if (rows.empty()) return rows;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (framebuffer == 0) glReadBuffer(GL_BACK);
    // Rows must be packed tightly for the stride below; under an alignment of 8, a 3 pixel row of
    // 12 bytes would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> line(stride);
    // Swaps rows from the outside in; with height 5, rows 0 and 4, then 1 and 3, while row 2 stays
    // put.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &rows[y * stride];
        std::uint8_t* b = &rows[(height - 1 - y) * stride];
        std::memcpy(line.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, line.data(), stride);
    }
    for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;  // a screenshot is opaque
    return rows;
}

bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
    // A buffer larger than needed is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return false;
    return stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace cy
