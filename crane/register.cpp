#include "crane/crane.h"

namespace cy {

void registerCraneTypes() { registerKeyControllerTypes(); }

}  // namespace cy
