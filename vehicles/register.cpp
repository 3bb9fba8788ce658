/*
 * Adds the driving components to the global type registry, each under a string name that may
 * differ from the C++ class name.
 */
#include "vehicles/axis_pedal.h"
#include "vehicles/car_controller.h"
#include "vehicles/drive_selector.h"
#include "vehicles/speed_needle.h"
#include "vehicles/vehicles.h"

namespace cy {

void registerVehicleTypes() {
    auto& r = TypeRegistry::global();
    r.add<SpeedNeedle>("UISpeedTractor");
    r.add<CraneTruckDrive>("CarControllerCrane");
    r.add<TruckDrive>("CarControllerTruck");
    r.add<BackhoeDrive>("CarControllerEX");
    r.add<DriveSelector>("DriveSelector");
    r.add<AxisPedal>("AxisPedal");
}

}  // namespace cy
