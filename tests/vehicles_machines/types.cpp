#include "controls/key_controller.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"
#include "vehicles/machines.h"
#include "vehicles/vehicles.h"
#include "tests/support/test_world.h"

namespace cy::test {

void registerTestTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerPhysicsTypes();
    registerKeyControllerTypes();
    registerVehicleTypes();
    registerMachineTypes();
}

}  // namespace cy::test
