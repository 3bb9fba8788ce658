// The keyboard as the engine numbers it: SDL key symbols to engine key codes.
#pragma once

#include <cstdint>

namespace cy {

// ASCII keys keep their (lower-case) numbers; arrows, keypad, function and
// modifier keys move to the engine's codes; anything else is key::None.
int engineKeyFromSdl(std::int32_t sdlKeycode);

}  // namespace cy
