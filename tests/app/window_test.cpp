// The real window path under a virtual display: SDL mouse and finger events,
// pushed into SDL's queue as the desktop would deliver them, start the crane's
// engine with its on-screen button and drive the truck with the on-screen pedal.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "app/run.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "vehicles/car_controller.h"
#include "vehicles/switchboard.h"

namespace cy {
namespace {

// An Xvfb of our own on a display number no one else uses; gone with the test.
class VirtualDisplay {
public:
    // Forks, runs Xvfb in the child and waits in the parent until the server's socket appears. On
    // false, why holds the reason, and the caller can skip the test rather than fail it.
    bool start(std::string& why) {
        if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) {
            why = "Xvfb is not installed (scripts/deps.sh installs it)";
            return false;
        }
        // Gives a number from 90 to 589, so process 1234 gets 90 + 234 = 324 and the display
        // ":324".
        int number = 90 + static_cast<int>(::getpid() % 500);
        display_ = ":" + std::to_string(number);
        pid_ = ::fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stderr);
            ::execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
            // Reached only if execlp fails. _Exit leaves without running exit handlers or static
            // destructors, so the child cannot carry on as a second copy of the test program.
            std::_Exit(127);
        }
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        // Waits at most 100 times 50 ms, about five seconds, and goes on as soon as the socket is
        // there.
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(socket)) {
            why = "Xvfb did not start on " + display_;
            // pid_ is still set here, so the destructor also ends a server that was too slow.
            return false;
        }
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        // By now DISPLAY points at the new server and WAYLAND_DISPLAY is gone, so SDL cannot pick
        // the desktop's Wayland session. Both changes stay in the process environment after the
        // test.
        return true;
    }
    ~VirtualDisplay() {
        // The guard matters: kill with -1 would signal every process this user may signal. The
        // wait then reaps the child so that no zombie is left.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A missing object or one without a UI element gives {-1, -1}, a point outside the window, so the
// press hits nothing and the checks at the end of the test fail.
Vec2 centre(Engine& e, const char* path, Vec2 screen) {
    SceneObject* o = e.find(path);
    auto* el = o ? o->getComponent<UiElement>() : nullptr;
    if (!el) return {-1, -1};
    ScreenRect r = el->screenRect(screen);
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Mouse positions are in window pixels, unlike those of fingers. SDL_PushEvent copies the event,
// so a local one will do.
void pushMouse(Uint32 type, Vec2 p) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.which = 0;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = static_cast<int>(p.x);
    ev.button.y = static_cast<int>(p.y);
    SDL_PushEvent(&ev);
}

void pushFinger(Uint32 type, Vec2 p, Vec2 screen) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, so x = 320 on a screen 640 wide
    // becomes 0.5. The fixed touch and finger ids tie the later release to its press.
    ev.tfinger.x = p.x / screen.x;
    ev.tfinger.y = p.y / screen.y;
    ev.tfinger.pressure = 1;
    SDL_PushEvent(&ev);
}

TEST(Window, MouseAndFingerEventsStartTheCraneAndDriveTheTruck) {
    // Declared before the Game so that it is destroyed after it; the X server has to outlast the
    // window.
    VirtualDisplay display;
    std::string why;
    if (!display.start(why)) GTEST_SKIP() << why;
    ::setenv("ALSOFT_DRIVERS", "null", 1);

    GameOptions options;
    options.assets = std::filesystem::path(CY_SOURCE_DIR) / "assets";
    options.dataDir = ":memory:";
    options.firstScene = "vinc";
    options.headless = false;
    options.echoLog = false;
    Game game(options);
    ASSERT_TRUE(game.start());
    Engine& e = game.engine();

    RunOptions run;
    run.dt = 1.0f / 60;
    // Four seconds at 60 frames a second is about 240 frames, which leaves half a second after the
    // finger lifts at 3.5.
    run.seconds = 4;
    run.width = 640;  // small: the software renderer draws every frame
    run.height = 360;
    Vec3 before;
    bool clicked = false, fingerDown = false, fingerUp = false;
    // Kept outside the callback so that the finger lifts at the very point where it pressed.
    Vec2 gas;
    // Runs many times with the current time, so each step has a flag to fire once. The times are
    // compared with >= because a frame need not land exactly on 0.3 or 0.8.
    run.beforeEvents = [&](double t, Vec2 screen) {
        if (!clicked && t >= 0.3) {
            // The engine button by mouse: before the fix the pointer was locked at the window's centre.
            Vec2 p = centre(e, "Levels/Level1/UI/StartCrane", screen);
            pushMouse(SDL_MOUSEBUTTONDOWN, p);
            pushMouse(SDL_MOUSEBUTTONUP, p);
            clicked = true;
        }
        if (!fingerDown && t >= 0.8) {
            auto* car = e.findComponent<CraneTruckDrive>();
            // The starting position is taken just before the pedal goes down, so the distance
            // measured later comes from about 2.7 seconds of holding it.
            if (car && car->body) before = car->body->node().position();
            gas = centre(e, "Levels/Level1/UI/Drive/Gas", screen);
            pushFinger(SDL_FINGERDOWN, gas, screen);
            fingerDown = true;
        }
        if (!fingerUp && t >= 3.5) {
            pushFinger(SDL_FINGERUP, gas, screen);
            fingerUp = true;
        }
    };
    int code = runWindowed(game, run);
    EXPECT_EQ(code, 0);
    // The release is the last step, so this flag also shows that the click and the press were
    // sent.
    ASSERT_TRUE(fingerUp) << "the run ended early";

    auto* board = e.findComponent<TruckCraneSwitchboard>();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->craneStartsNext) << "the crane engine runs";
    auto* car = e.findComponent<CraneTruckDrive>();
    // Stops before the null pointers are used, and covers the case where no starting position
    // could be taken.
    ASSERT_TRUE(car && car->body);
    EXPECT_GT(distance(car->body->node().position(), before), 1.0f) << "the truck drove on the held pedal";
    EXPECT_FALSE(e.input().cursorLocked) << "the pointer stays free for the controls";
}

}  // namespace
}  // namespace cy
