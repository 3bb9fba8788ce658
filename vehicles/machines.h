// The forklift, its cargo volumes and the backhoe loader's equipment.
#pragma once

namespace cy {
void registerMachineTypes();
}
