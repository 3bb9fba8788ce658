/*
 * Adds KeyController to the global type registry under its string name.
 */
#include "controls/key_controller.h"

namespace cy {

void registerKeyControllerTypes() { TypeRegistry::global().add<KeyController>("KeyController"); }

}  // namespace cy
