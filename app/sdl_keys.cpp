/*
 * Turns an SDL key symbol into the engine's key code, trying the numeric ranges first and a switch
 * of single keys last. It keeps no state, and a symbol that matches nothing comes out as
 * key::None.
 */
#include "app/sdl_keys.h"

#include <SDL.h>

#include "platform/core/input.h"

namespace cy {

// SDL key symbols to the engine's key codes (ASCII keys are the same numbers).
int engineKeyFromSdl(std::int32_t k) {
    // Capitals fold to lower case, so 'A' (65) gives 97. Delete is 127, just past this range, so
    // it needs the test below.
    if (k > 0 && k < 127) return (k >= 'A' && k <= 'Z') ? k + 32 : k;
    if (k == SDLK_DELETE) return key::Delete;
    // SDL numbers keypad 1 to 9 in a row and puts 0 after 9, so keypad 3 gives Keypad0 + 1 + 2
    // while 0 has its own case.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return key::Keypad0 + 1 + (k - SDLK_KP_1);
    if (k >= SDLK_F1 && k <= SDLK_F12) return key::F1 + (k - SDLK_F1);
    switch (k) {
        case SDLK_KP_0: return key::Keypad0;
        case SDLK_KP_PERIOD: return 266;
        case SDLK_KP_DIVIDE: return 267;
        case SDLK_KP_MULTIPLY: return 268;
        case SDLK_KP_MINUS: return 269;
        case SDLK_KP_PLUS: return 270;
        case SDLK_KP_ENTER: return 271;
        case SDLK_KP_EQUALS: return 272;
        case SDLK_UP: return key::UpArrow;
        case SDLK_DOWN: return key::DownArrow;
        case SDLK_RIGHT: return key::RightArrow;
        case SDLK_LEFT: return key::LeftArrow;
        case SDLK_INSERT: return key::Insert;
        case SDLK_HOME: return key::Home;
        case SDLK_END: return key::End;
        case SDLK_PAGEUP: return key::PageUp;
        case SDLK_PAGEDOWN: return key::PageDown;
        case SDLK_NUMLOCKCLEAR: return 300;
        case SDLK_CAPSLOCK: return 301;
        case SDLK_SCROLLLOCK: return 302;
        case SDLK_RSHIFT: return key::RightShift;
        case SDLK_LSHIFT: return key::LeftShift;
        case SDLK_RCTRL: return key::RightControl;
        case SDLK_LCTRL: return key::LeftControl;
        case SDLK_RALT: return key::RightAlt;
        case SDLK_LALT: return key::LeftAlt;
        default: return key::None;
    }
}

}  // namespace cy
