// Every key the game's bindings use must arrive under the engine's code.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/sdl_keys.h"
#include "platform/core/input.h"

namespace cy {
namespace {

// The expected code is looked up by name through keyFromName, so the table pairs each SDL key with
// a name and holds no engine numbers. A new key binding needs one more pair here.
TEST(SdlKeys, MapToTheEngineCodes) {
    struct Case { SDL_Keycode sdl; const char* name; };
    for (Case c : {Case{SDLK_w, "W"}, Case{SDLK_a, "A"}, Case{SDLK_z, "Z"}, Case{SDLK_0, "Alpha0"}, Case{SDLK_9, "Alpha9"},
                   Case{SDLK_SPACE, "Space"}, Case{SDLK_RETURN, "Return"}, Case{SDLK_ESCAPE, "Escape"},
                   Case{SDLK_BACKSPACE, "Backspace"}, Case{SDLK_TAB, "Tab"}, Case{SDLK_DELETE, "Delete"},
                   Case{SDLK_UP, "UpArrow"}, Case{SDLK_DOWN, "DownArrow"}, Case{SDLK_LEFT, "LeftArrow"},
                   Case{SDLK_RIGHT, "RightArrow"}, Case{SDLK_KP_0, "Keypad0"}, Case{SDLK_KP_5, "Keypad5"},
                   Case{SDLK_KP_9, "Keypad9"}, Case{SDLK_F1, "F1"}, Case{SDLK_F12, "F12"}, Case{SDLK_LSHIFT, "LeftShift"},
                   Case{SDLK_RSHIFT, "RightShift"}, Case{SDLK_LCTRL, "LeftControl"}, Case{SDLK_RALT, "RightAlt"},
                   Case{SDLK_PAGEUP, "PageUp"}, Case{SDLK_HOME, "Home"}}) {
        auto want = keyFromName(c.name);
        // This has to stop the test, since the next line dereferences the lookup result; a
        // misspelt name in the table ends here with that name printed.
        ASSERT_TRUE(want) << c.name;
        EXPECT_EQ(engineKeyFromSdl(c.sdl), *want) << c.name;
    }
}

TEST(SdlKeys, UnknownKeysAreNoKey) {
    // A real key that SDL knows and SDL's own unknown code must both come back as key::None.
    EXPECT_EQ(engineKeyFromSdl(SDLK_AUDIONEXT), key::None);
    EXPECT_EQ(engineKeyFromSdl(SDLK_UNKNOWN), key::None);
}

}  // namespace
}  // namespace cy
