/*
 * Gives a test executable every type the whole game registers.
 */
#include "app/game.h"
#include "tests/support/test_world.h"

namespace cy::test {

void registerTestTypes() { registerAllTypes(); }

}  // namespace cy::test
