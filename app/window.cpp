// The window driver: an SDL window with a GL 3.3 core context, input from the
// keyboard, mouse, touch and gamepads, the frame loop, sound through the
// engine's audio system, and screenshots.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/run.h"
#include "app/sdl_keys.h"
#include "app/shot.h"
#include "platform/render/renderer.h"
#include "platform/services/sandbox.h"
#include "platform/ui/ui_draw.h"

namespace cy {

namespace {

int mouseKey(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return key::Mouse0;
        case SDL_BUTTON_RIGHT: return key::Mouse1;
        case SDL_BUTTON_MIDDLE: return key::Mouse2;
        default: return key::None;
    }
}

// Gamepad buttons as joystick buttons 0..: A, B, X, Y, shoulders, back, start, sticks.
int padKey(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return key::JoystickButton0;
        case SDL_CONTROLLER_BUTTON_B: return key::JoystickButton0 + 1;
        case SDL_CONTROLLER_BUTTON_X: return key::JoystickButton0 + 2;
        case SDL_CONTROLLER_BUTTON_Y: return key::JoystickButton0 + 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return key::JoystickButton0 + 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return key::JoystickButton0 + 5;
        case SDL_CONTROLLER_BUTTON_BACK: return key::JoystickButton0 + 6;
        case SDL_CONTROLLER_BUTTON_START: return key::JoystickButton0 + 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return key::JoystickButton0 + 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return key::JoystickButton0 + 9;
        default: return key::None;
    }
}

float stick(SDL_GameController* c, SDL_GameControllerAxis a) {
    float v = SDL_GameControllerGetAxis(c, a) / 32767.0f;
    const float dead = 0.18f;
    if (std::abs(v) < dead) return 0;
    return clamp((v - (v > 0 ? dead : -dead)) / (1 - dead), -1, 1);
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    ~Window() {
        for (auto& [id, p] : pads) SDL_GameControllerClose(p);
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Links go to the desktop's handler through SDL (no shell); the engine has
// already refused anything but market: and https:. A desktop has no store
// app, so a store link opens the store's web page.
void installLinkOpener(Engine& e) {
    e.setUrlOpener([&e](const std::string& url) {
        std::string target = url;
        const std::string market = "market://details?id=";
        if (url.rfind(market, 0) == 0)
            target = "https://play.google.com/store/apps/details?id=" + url.substr(market.size());
        if (SDL_OpenURL(target.c_str()) == 0) return true;
        e.log().warning(std::string("the link could not be opened: ") + SDL_GetError());
        return false;
    });
}

// The window and its GL context; false (with the reason printed) when either is missing.
bool openWindow(Window& w, const RunOptions& run) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, run.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, run.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer has its own depth buffer
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (run.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow("Crane Yard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, run.width, run.height, flags);
    if (w.window) w.gl = SDL_GL_CreateContext(w.window);
    if (!w.gl) {
        std::fprintf(stderr, "window: no OpenGL 3.3 context (%s): running headless\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(w.window, w.gl);
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // adaptive vsync where offered
    return true;
}

// One windowed run: the SDL events turned into the engine's input, and the frame loop.
class WindowRun {
public:
    WindowRun(Game& game, RunOptions& run, Window& w)
        : game_(game), run_(run), w_(w), e_(game.engine()), renderer_(*game.renderer()), ui_(*game.ui()),
          touch_(ui_.touch()), in_(e_.input()) {}

    int play();

private:
    Vec2 drawable() const;
    Vec2 toPixels(int x, int y) const;  // window coordinates to drawable pixels (high-DPI screens differ)
    void letGo();
    bool adTakes(Vec2 p, bool up);
    bool more() const;
    void handle(const SDL_Event& ev);
    void onWindowEvent(const SDL_WindowEvent& ev);
    void onKeyDown(const SDL_KeyboardEvent& ev);
    void onMouseMotion(const SDL_MouseMotionEvent& ev);
    void onMouseButton(const SDL_MouseButtonEvent& ev);
    void onFinger(const SDL_TouchFingerEvent& ev, Uint32 type);
    void onPadRemoved(SDL_JoystickID id);
    void readPads();
    float moment(Uint32 stamp) const;
    bool frame();
    int finish();

    Game& game_;
    RunOptions& run_;
    Window& w_;
    Engine& e_;
    Renderer& renderer_;
    UiRenderer& ui_;
    TouchRouter& touch_;
    InputState& in_;
    long frame_ = 0;
    double time_ = 0;
    bool open_ = true, locked_ = false, hadPad_ = false;
    Vec2 screen_;
    Vec2 lookAt_;  // where a mouse drag that turns the view has got to
    Uint64 last_ = SDL_GetPerformanceCounter();
    Uint32 lastTicks_ = SDL_GetTicks();  // the same moment in event stamps
    const double freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
};

Vec2 WindowRun::drawable() const {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
    return Vec2{static_cast<float>(std::max(1, dw)), static_cast<float>(std::max(1, dh))};
}

Vec2 WindowRun::toPixels(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(w_.window, &ww, &wh);
    Vec2 d = drawable();
    return Vec2{x * d.x / std::max(1, ww), y * d.y / std::max(1, wh)};
}

void WindowRun::letGo() {
    touch_.releaseAll();
    in_.releaseAll();
}

// While a test ad is up it takes every pointer; a release on its close box closes it.
bool WindowRun::adTakes(Vec2 p, bool up) {
    if (!ui_.adView().overlay) return false;
    if (up && UiRenderer::adCloseRect(drawable()).contains(p))
        if (SandboxServices* ads = SandboxServices::of(e_)) ads->closeAd();
    return true;
}

bool WindowRun::more() const {
    if (!open_ || e_.quitRequested()) return false;
    if (run_.frames && frame_ >= *run_.frames) return false;
    if (run_.seconds && time_ >= *run_.seconds) return false;
    if (run_.script && run_.script->finished() && !run_.frames && !run_.seconds) return false;
    return true;
}

void WindowRun::handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_QUIT: open_ = false; break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            letGo();
            appPaused(e_, true);
            break;
        case SDL_APP_DIDENTERFOREGROUND: appPaused(e_, false); break;
        case SDL_WINDOWEVENT: onWindowEvent(ev.window); break;
        case SDL_KEYDOWN: onKeyDown(ev.key); break;
        case SDL_KEYUP: in_.keyUp(engineKeyFromSdl(ev.key.keysym.sym), moment(ev.key.timestamp)); break;
        case SDL_MOUSEMOTION: onMouseMotion(ev.motion); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: onMouseButton(ev.button); break;
        case SDL_MOUSEWHEEL: in_.mouseWheel(static_cast<float>(ev.wheel.y)); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: onFinger(ev.tfinger, ev.type); break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which))
                w_.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p))] = p;
            break;
        case SDL_CONTROLLERDEVICEREMOVED: onPadRemoved(ev.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN: in_.keyDown(padKey(ev.cbutton.button), moment(ev.cbutton.timestamp)); break;
        case SDL_CONTROLLERBUTTONUP: in_.keyUp(padKey(ev.cbutton.button), moment(ev.cbutton.timestamp)); break;
        default: break;
    }
}

void WindowRun::onWindowEvent(const SDL_WindowEvent& ev) {
    if (ev.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.event == SDL_WINDOWEVENT_HIDDEN ||
        ev.event == SDL_WINDOWEVENT_MINIMIZED) {
        letGo();
        appFocus(e_, false);
    } else if (ev.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        appFocus(e_, true);
    }
}

void WindowRun::onKeyDown(const SDL_KeyboardEvent& ev) {
    if (ev.repeat) return;
    if (ev.keysym.sym == SDLK_RETURN && (ev.keysym.mod & KMOD_ALT)) {
        bool full = SDL_GetWindowFlags(w_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(w_.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    if (ev.keysym.sym == SDLK_ESCAPE && ui_.adView().overlay) {
        if (SandboxServices* ads = SandboxServices::of(e_)) ads->closeAd();
        return;
    }
    in_.noteFinger(false);
    in_.keyDown(engineKeyFromSdl(ev.keysym.sym), moment(ev.timestamp));
}

// An event's stamp on the game clock: the frame about to run starts where the last one
// ended, so a key pressed 10 ms after that eases from 10 ms into it. A run at a fixed
// --dt keeps its keys on the frame's start (its frames are not the wall clock's).
float WindowRun::moment(Uint32 stamp) const {
    if (run_.dt) return NAN;
    float after = static_cast<float>(static_cast<Sint32>(stamp - lastTicks_)) / 1000;
    return e_.clock().time + std::max(0.0f, after) * e_.clock().timeScale;
}

void WindowRun::onMouseMotion(const SDL_MouseMotionEvent& ev) {
    if (ev.which == SDL_TOUCH_MOUSEID) return;
    if (touch_.looking(TouchRouter::kMouse)) {
        // Locked: the pointer stands still, its motion turns the view.
        lookAt_ = lookAt_ + toPixels(ev.xrel, ev.yrel);
        touch_.fingerMove(TouchRouter::kMouse, lookAt_, screen_);
        return;
    }
    Vec2 p = toPixels(ev.x, ev.y);
    if (!touch_.fingerMove(TouchRouter::kMouse, p, screen_)) ui_.imguiPointer(p, (ev.state & SDL_BUTTON_LMASK) != 0);
}

void WindowRun::onMouseButton(const SDL_MouseButtonEvent& ev) {
    if (ev.which == SDL_TOUCH_MOUSEID) return;
    bool down = ev.type == SDL_MOUSEBUTTONDOWN;
    Vec2 p = toPixels(ev.x, ev.y);
    if (adTakes(p, !down)) return;
    const float at = moment(ev.timestamp);
    bool onControl = false;
    if (ev.button == SDL_BUTTON_LEFT) {
        if (!down && touch_.looking(TouchRouter::kMouse)) p = lookAt_;
        onControl = down ? touch_.fingerDown(TouchRouter::kMouse, p, screen_, at)
                         : touch_.fingerUp(TouchRouter::kMouse, p, screen_, at);
        lookAt_ = p;
    }
    if (!onControl) {
        // A click on a control is the control's, not the game's.
        if (down) in_.keyDown(mouseKey(ev.button), at);
        else in_.keyUp(mouseKey(ev.button), at);
        if (ev.button == SDL_BUTTON_LEFT) ui_.imguiPointer(p, down);
    } else if (!down) {
        in_.keyUp(mouseKey(ev.button), at);
    }
}

// A finger works the controls from the moment it went down or up, as a key does; what it
// hits is what is on the screen as the events are read.
void WindowRun::onFinger(const SDL_TouchFingerEvent& ev, Uint32 type) {
    const Vec2 p{ev.x * screen_.x, ev.y * screen_.y};
    const float at = moment(ev.timestamp);
    if (type == SDL_FINGERMOTION) {
        touch_.fingerMove(ev.fingerId, p, screen_);
    } else if (type == SDL_FINGERDOWN) {
        if (!adTakes(p, false)) touch_.fingerDown(ev.fingerId, p, screen_, at);
    } else if (adTakes(p, true)) {
        touch_.fingerUp(ev.fingerId, {-1, -1}, screen_, at);  // a held button lets go
    } else {
        touch_.fingerUp(ev.fingerId, p, screen_, at);
    }
}

void WindowRun::onPadRemoved(SDL_JoystickID id) {
    auto it = w_.pads.find(id);
    if (it == w_.pads.end()) return;
    SDL_GameControllerClose(it->second);
    w_.pads.erase(it);
    in_.releaseAll();  // buttons held on the lost pad
}

// Sticks: the first pad drives the named axes (left stick) and looks around like
// the mouse (right stick). Without a pad the axes are left alone, so a script's
// "axis" lines hold.
void WindowRun::readPads() {
    if (!w_.pads.empty()) {
        SDL_GameController* p = w_.pads.begin()->second;
        in_.setAnalog("Horizontal", stick(p, SDL_CONTROLLER_AXIS_LEFTX));
        in_.setAnalog("Vertical", -stick(p, SDL_CONTROLLER_AXIS_LEFTY));
        in_.mouseMotion(stick(p, SDL_CONTROLLER_AXIS_RIGHTX) * 12, stick(p, SDL_CONTROLLER_AXIS_RIGHTY) * 12);
        hadPad_ = true;
    } else if (hadPad_) {
        in_.setAnalog("Horizontal", 0);
        in_.setAnalog("Vertical", 0);
        hadPad_ = false;
    }
}

// One frame: events, pads, the script, then the engine's frame; false ends the run.
bool WindowRun::frame() {
    screen_ = drawable();
    if (run_.beforeEvents) run_.beforeEvents(time_, screen_);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handle(ev);
    if (!open_) return false;
    readPads();
    if (in_.cursorLocked != locked_) {
        locked_ = in_.cursorLocked;
        SDL_SetRelativeMouseMode(locked_ ? SDL_TRUE : SDL_FALSE);
    }
    Uint64 now = SDL_GetPerformanceCounter();
    float real = static_cast<float>((now - last_) / freq_);
    last_ = now;
    lastTicks_ = SDL_GetTicks();
    double dt = run_.dt.value_or(real);  // a double, so the script clock does not drift
    if (run_.script) {
        run_.script->screen = drawable();
        run_.script->beforeFrame(e_, frame_, time_, dt);
        if (run_.script->failed()) return false;
        if (run_.script->finished() && !run_.frames && !run_.seconds) return false;
    }
    screen_ = drawable();
    renderer_.setTarget(0, static_cast<int>(screen_.x), static_cast<int>(screen_.y));
    ui_.setTarget(0, static_cast<int>(screen_.x), static_cast<int>(screen_.y));
    e_.frame(static_cast<float>(dt));
    SDL_GL_SwapWindow(w_.window);
    ++frame_;
    time_ += dt;
    return true;
}

int WindowRun::play() {
    if (run_.script)
        run_.script->screenshot = [this](const std::string& file) {
            Vec2 d = drawable();
            std::string why;
            if (renderToPng(renderer_, ui_, static_cast<int>(d.x), static_cast<int>(d.y), file, why)) return true;
            e_.log().error("screenshot: " + why);
            return false;
        };
    // With a window the player closes test ads.
    if (SandboxServices* ads = SandboxServices::of(e_)) ads->autoClose = false;
    installLinkOpener(e_);
    while (more() && frame()) {
    }
    return finish();
}

int WindowRun::finish() {
    int code = 0;
    if (!run_.screenshot.empty()) {
        Vec2 d = drawable();
        std::string why;
        if (!renderToPng(renderer_, ui_, static_cast<int>(d.x), static_cast<int>(d.y), run_.screenshot, why)) {
            std::fprintf(stderr, "screenshot failed: %s\n", why.c_str());
            code = 1;
        } else {
            std::printf("screenshot written to %s\n", run_.screenshot.c_str());
        }
    }
    if (run_.script) run_.script->screenshot = nullptr;
    letGo();
    game_.releaseRenderSystems();  // while the context lives
    int verdict = finishRun(game_, run_, frame_);
    return code ? code : verdict;
}

}  // namespace

bool windowAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(w && *w)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

int runWindowed(Game& game, RunOptions& run) {
    Renderer::prefetch(game.engine());  // meanwhile the window and its context come up
    return runWindowed([&game] { return &game; }, run);
}

int runWindowed(const std::function<Game*()>& ready, RunOptions& run) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as fingers only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "window: SDL could not start (%s): running headless\n", SDL_GetError());
        Game* game = ready();
        return game ? runHeadless(*game, run) : 1;
    }
    Window w;
    const bool opened = openWindow(w, run);
    Game* game = ready();
    if (!game) return 1;
    if (!opened) return runHeadless(*game, run);
    try {
        game->addRenderSystems();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "window: the renderer could not start: %s\n", ex.what());
        return 1;
    }
    return WindowRun(*game, run, w).play();
}

}  // namespace cy
