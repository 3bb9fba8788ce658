// The mobile crane's components.
#pragma once

namespace cy {

// Every crane type; app/types.cpp calls it once.
void registerCraneTypes();

}  // namespace cy
