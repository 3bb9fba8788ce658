#include "vehicles/machines.h"

#include "vehicles/backhoe.h"
#include "vehicles/forklift.h"

namespace cy {

void registerMachineTypes() {
    registerForkliftTypes();
    registerBackhoeTypes();
}

}  // namespace cy
