#include "app/game.h"
#include "dumptruck/dumptruck.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"
#include "shell/shell.h"
#include "crane/crane.h"
#include "vehicles/vehicles.h"
#include "vehicles/machines.h"

namespace cy {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerPhysicsTypes();
    registerShellTypes();
    registerCraneTypes();
    registerVehicleTypes();
    registerMachineTypes();
    registerDumpTruckTypes();
}

}  // namespace cy
