// The truck crane's types: both machine folders and the platform parts they use.
#include "crane/crane.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"
#include "vehicles/cameras.h"
#include "vehicles/switchboard.h"
#include "vehicles/trailer.h"
#include "vehicles/vehicles.h"

namespace cy::test {

void registerTestTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerPhysicsTypes();
    registerCraneTypes();
    registerVehicleTypes();
    registerSwitchboardTypes();
    registerCameraTypes();
    registerTrailerTypes();
}

}  // namespace cy::test
