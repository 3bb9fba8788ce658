/*
 * Registers the types of the platform layers and the game's modules through one call, in a fixed
 * order.
 */
#include "ads/ads.h"
#include "analytics/analytics.h"
#include "app/game.h"
#include "crane/crane.h"
#include "dumptruck/dumptruck.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"
#include "shell/shell.h"
#include "vehicles/cameras.h"
#include "vehicles/machines.h"
#include "vehicles/switchboard.h"
#include "vehicles/trailer.h"
#include "vehicles/vehicles.h"

namespace cy {

// Later calls return at once. The flag is set before the work, so a call made from inside a
// registration returns too instead of recursing.
void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerPhysicsTypes();
    registerShellTypes();
    registerAdsTypes();
    registerAnalyticsTypes();
    registerMachineTypes();
    registerDumpTruckTypes();
    registerCraneTypes();
    registerVehicleTypes();
    registerSwitchboardTypes();
    registerCameraTypes();
    registerTrailerTypes();
}

}  // namespace cy
