// The truck crane's types: both machine folders and the platform parts they use.
#include "crane/crane.h"
#include "tests/support/platform_types.h"
#include "tests/support/test_world.h"
#include "vehicles/cameras.h"
#include "vehicles/switchboard.h"
#include "vehicles/trailer.h"
#include "vehicles/vehicles.h"

namespace cy::test {

void registerTestTypes() {
    registerPlatformTypes();
    registerCraneTypes();
    registerVehicleTypes();
    registerSwitchboardTypes();
    registerCameraTypes();
    registerTrailerTypes();
}

}  // namespace cy::test
