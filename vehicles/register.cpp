#include "vehicles/axis_pedal.h"
#include "vehicles/car_controller.h"
#include "vehicles/drive_selector.h"
#include "vehicles/speed_needle.h"
#include "vehicles/vehicles.h"

namespace cy {

void registerVehicleTypes() {
    auto& r = TypeRegistry::global();
    r.add<UISpeedTractor>("UISpeedTractor");
    r.add<CarControllerCrane>("CarControllerCrane");
    r.add<CarControllerTruck>("CarControllerTruck");
    r.add<CarControllerEX>("CarControllerEX");
    r.add<DriveSelector>("DriveSelector");
    r.add<AxisPedal>("AxisPedal");
}

}  // namespace cy
