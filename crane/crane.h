// The mobile crane's components.
#pragma once

namespace cy {

void registerKeyControllerTypes();
// Every crane type; app/types.cpp calls it once.
void registerCraneTypes();

}  // namespace cy
