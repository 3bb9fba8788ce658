/*
 * Runs the shell's registration functions in one call; those for pause and settings, for example,
 * add their component classes to the global type registry under string names.
 */
#include "shell/coins.h"
#include "shell/completion.h"
#include "shell/level_select.h"
#include "shell/menu.h"
#include "shell/menu_visuals.h"
#include "shell/parking.h"
#include "shell/pause.h"
#include "shell/settings_screen.h"
#include "shell/shell.h"
#include "shell/timer.h"

namespace cy {

void registerShellTypes() {
    registerMenuTypes();
    registerLevelTypes();
    registerCompletionTypes();
    registerParkingTypes();
    registerSettingsTypes();
    registerMenuVisualTypes();
    registerTimerTypes();
    registerCoinTypes();
    registerPauseTypes();
}

}  // namespace cy
