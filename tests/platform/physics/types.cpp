/*
 * Registers the render types, then the physics types, for the test scenes.
 */
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "tests/support/test_world.h"

namespace cy::test {

void registerTestTypes() {
    registerRenderTypes();
    registerPhysicsTypes();
}

}  // namespace cy::test
