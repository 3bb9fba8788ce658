// The engine layer's types alone, for the tests of platform/.
#include "tests/support/platform_types.h"
#include "tests/support/test_world.h"

namespace cy::test {

void registerTestTypes() { registerPlatformTypes(); }

}  // namespace cy::test
