/*
 * Gathers the forklift, backhoe and machine switch registrations behind one call,
 * registerMachineTypes.
 */
#include "vehicles/machines.h"

#include "vehicles/backhoe.h"
#include "vehicles/forklift.h"
#include "vehicles/machine_switch.h"

namespace cy {

void registerMachineTypes() {
    registerForkliftTypes();
    registerBackhoeTypes();
    registerMachineSwitchTypes();
}

}  // namespace cy
