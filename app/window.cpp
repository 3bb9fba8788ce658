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
    Engine& e = game.engine();
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as fingers only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "window: SDL could not start (%s): running headless\n", SDL_GetError());
        return runHeadless(game, run);
    }
    Window w;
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
        return runHeadless(game, run);
    }
    SDL_GL_MakeCurrent(w.window, w.gl);
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // adaptive vsync where offered
    try {
        game.addRenderSystems();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "window: the renderer could not start: %s\n", ex.what());
        return 1;
    }
    Renderer& renderer = *game.renderer();
    UiRenderer& ui = *game.ui();
    TouchRouter& touch = ui.touch();
    InputState& in = e.input();

    auto drawable = [&] {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(w.window, &dw, &dh);
        return Vec2{static_cast<float>(std::max(1, dw)), static_cast<float>(std::max(1, dh))};
    };
    // Window coordinates to drawable pixels (they differ on high-DPI screens).
    auto toPixels = [&](int x, int y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(w.window, &ww, &wh);
        Vec2 d = drawable();
        return Vec2{x * d.x / std::max(1, ww), y * d.y / std::max(1, wh)};
    };
    if (run.script)
        run.script->screenshot = [&](const std::string& file) {
            Vec2 d = drawable();
            std::string why;
            if (renderToPng(renderer, ui, static_cast<int>(d.x), static_cast<int>(d.y), file, why)) return true;
            e.log().error("screenshot: " + why);
            return false;
        };
    auto letGo = [&] {
        touch.releaseAll();
        in.releaseAll();
    };
    // With a window the player closes test ads; while one is up it takes every pointer.
    if (SandboxServices* ads = SandboxServices::of(e)) ads->autoClose = false;
    auto adTakes = [&](Vec2 p, bool up) {
        if (!ui.adView().overlay) return false;
        if (up && UiRenderer::adCloseRect(drawable()).contains(p))
            if (SandboxServices* ads = SandboxServices::of(e)) ads->closeAd();
        return true;
    };

    installLinkOpener(e);
    long frame = 0;
    double time = 0;
    bool open = true, locked = false, hadPad = false;
    Vec2 lookAt;  // where a mouse drag that turns the view has got to
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    auto more = [&] {
        if (!open || e.quitRequested()) return false;
        if (run.frames && frame >= *run.frames) return false;
        if (run.seconds && time >= *run.seconds) return false;
        if (run.script && run.script->finished() && !run.frames && !run.seconds) return false;
        return true;
    };
    while (more()) {
        Vec2 screen = drawable();
        if (run.beforeEvents) run.beforeEvents(time, screen);
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT: open = false; break;
                case SDL_APP_WILLENTERBACKGROUND:
                case SDL_APP_DIDENTERBACKGROUND:
                    letGo();
                    appPaused(e, true);
                    break;
                case SDL_APP_DIDENTERFOREGROUND: appPaused(e, false); break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_HIDDEN ||
                        ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                        letGo();
                        appFocus(e, false);
                    } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        appFocus(e, true);
                    }
                    break;
                case SDL_KEYDOWN:
                    if (ev.key.repeat) break;
                    if (ev.key.keysym.sym == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)) {
                        bool full = SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                        break;
                    }
                    if (ev.key.keysym.sym == SDLK_ESCAPE && ui.adView().overlay) {
                        if (SandboxServices* ads = SandboxServices::of(e)) ads->closeAd();
                        break;
                    }
                    in.keyDown(engineKeyFromSdl(ev.key.keysym.sym));
                    break;
                case SDL_KEYUP: in.keyUp(engineKeyFromSdl(ev.key.keysym.sym)); break;
                case SDL_MOUSEMOTION: {
                    if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                    if (touch.looking(TouchRouter::kMouse)) {
                        // Locked: the pointer stands still, its motion turns the view.
                        Vec2 d = toPixels(ev.motion.xrel, ev.motion.yrel);
                        lookAt = lookAt + d;
                        touch.fingerMove(TouchRouter::kMouse, lookAt, screen);
                        break;
                    }
                    Vec2 p = toPixels(ev.motion.x, ev.motion.y);
                    in.setMousePosition(p);
                    if (!touch.fingerMove(TouchRouter::kMouse, p, screen))
                        ui.imguiPointer(p, (ev.motion.state & SDL_BUTTON_LMASK) != 0);
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                    Vec2 p = toPixels(ev.button.x, ev.button.y);
                    if (adTakes(p, !down)) break;
                    bool onControl = false;
                    if (ev.button.button == SDL_BUTTON_LEFT) {
                        if (!down && touch.looking(TouchRouter::kMouse)) p = lookAt;
                        onControl = down ? touch.fingerDown(TouchRouter::kMouse, p, screen)
                                         : touch.fingerUp(TouchRouter::kMouse, p, screen);
                        lookAt = p;
                    }
                    if (!onControl) {
                        // A click on a control is the control's, not the game's.
                        if (down) in.keyDown(mouseKey(ev.button.button));
                        else in.keyUp(mouseKey(ev.button.button));
                        if (ev.button.button == SDL_BUTTON_LEFT) ui.imguiPointer(p, down);
                    } else if (!down) {
                        in.keyUp(mouseKey(ev.button.button));
                    }
                    break;
                }
                case SDL_MOUSEWHEEL: in.mouseWheel(static_cast<float>(ev.wheel.y)); break;
                case SDL_FINGERDOWN:
                    if (adTakes({ev.tfinger.x * screen.x, ev.tfinger.y * screen.y}, false)) break;
                    touch.fingerDown(ev.tfinger.fingerId, {ev.tfinger.x * screen.x, ev.tfinger.y * screen.y}, screen);
                    break;
                case SDL_FINGERMOTION:
                    touch.fingerMove(ev.tfinger.fingerId, {ev.tfinger.x * screen.x, ev.tfinger.y * screen.y}, screen);
                    break;
                case SDL_FINGERUP:
                    if (adTakes({ev.tfinger.x * screen.x, ev.tfinger.y * screen.y}, true)) {
                        touch.fingerUp(ev.tfinger.fingerId, {-1, -1}, screen);  // a held button lets go
                        break;
                    }
                    touch.fingerUp(ev.tfinger.fingerId, {ev.tfinger.x * screen.x, ev.tfinger.y * screen.y}, screen);
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which))
                        w.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p))] = p;
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    if (auto it = w.pads.find(ev.cdevice.which); it != w.pads.end()) {
                        SDL_GameControllerClose(it->second);
                        w.pads.erase(it);
                        in.releaseAll();  // buttons held on the lost pad
                    }
                    break;
                case SDL_CONTROLLERBUTTONDOWN: in.keyDown(padKey(ev.cbutton.button)); break;
                case SDL_CONTROLLERBUTTONUP: in.keyUp(padKey(ev.cbutton.button)); break;
                default: break;
            }
        }
        if (!open) break;
        // Sticks: the first pad drives the named axes (left stick) and looks
        // around like the mouse (right stick). Without a pad the axes are left
        // alone, so a script's "axis" lines hold.
        if (!w.pads.empty()) {
            SDL_GameController* p = w.pads.begin()->second;
            in.setAnalog("Horizontal", stick(p, SDL_CONTROLLER_AXIS_LEFTX));
            in.setAnalog("Vertical", -stick(p, SDL_CONTROLLER_AXIS_LEFTY));
            in.mouseMotion(stick(p, SDL_CONTROLLER_AXIS_RIGHTX) * 12, stick(p, SDL_CONTROLLER_AXIS_RIGHTY) * 12);
            hadPad = true;
        } else if (hadPad) {
            in.setAnalog("Horizontal", 0);
            in.setAnalog("Vertical", 0);
            hadPad = false;
        }
        if (in.cursorLocked != locked) {
            locked = in.cursorLocked;
            SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
        }

        Uint64 now = SDL_GetPerformanceCounter();
        float real = static_cast<float>((now - last) / freq);
        last = now;
        double dt = run.dt.value_or(real);  // a double, so the script clock does not drift
        if (run.script) {
            run.script->screen = drawable();
            run.script->beforeFrame(e, frame, time);
            if (run.script->failed()) break;
            if (run.script->finished() && !run.frames && !run.seconds) break;
        }
        screen = drawable();
        renderer.setTarget(0, static_cast<int>(screen.x), static_cast<int>(screen.y));
        ui.setTarget(0, static_cast<int>(screen.x), static_cast<int>(screen.y));
        e.frame(static_cast<float>(dt));
        SDL_GL_SwapWindow(w.window);
        ++frame;
        time += dt;
    }

    int code = 0;
    if (!run.screenshot.empty()) {
        Vec2 d = drawable();
        std::string why;
        if (!renderToPng(renderer, ui, static_cast<int>(d.x), static_cast<int>(d.y), run.screenshot, why)) {
            std::fprintf(stderr, "screenshot failed: %s\n", why.c_str());
            code = 1;
        } else {
            std::printf("screenshot written to %s\n", run.screenshot.c_str());
        }
    }
    if (run.script) run.script->screenshot = nullptr;
    letGo();
    game.releaseRenderSystems();  // while the context lives
    int verdict = finishRun(game, run, frame);
    return code ? code : verdict;
}

}  // namespace cy
