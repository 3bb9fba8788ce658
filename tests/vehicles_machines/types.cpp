// Every type of vehicles/ and of what it stands on: both vehicle test executables register these.
#include "controls/key_controller.h"
#include "tests/support/platform_types.h"
#include "tests/support/test_world.h"
#include "vehicles/cameras.h"
#include "vehicles/machines.h"
#include "vehicles/switchboard.h"
#include "vehicles/trailer.h"
#include "vehicles/vehicles.h"

namespace cy::test {

void registerTestTypes() {
    registerPlatformTypes();
    registerKeyControllerTypes();
    registerVehicleTypes();
    registerMachineTypes();
    registerSwitchboardTypes();
    registerCameraTypes();
    registerTrailerTypes();
}

}  // namespace cy::test
