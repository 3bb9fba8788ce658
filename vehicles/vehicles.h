// The vehicles' components.
#pragma once

namespace cy {

// Every vehicle type; app/types.cpp calls it once.
void registerVehicleTypes();

}  // namespace cy
