/*
 * Adds KeyController to the global type registry under its own name.
 */
#include "crane/key_controller.h"

#include "crane/crane.h"

namespace cy {

void registerKeyControllerTypes() { TypeRegistry::global().add<KeyController>("KeyController"); }

}  // namespace cy
