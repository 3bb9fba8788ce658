/*
 * Gives a test executable the engine layer's types plus the shell's.
 */
#include "shell/shell.h"
#include "tests/support/platform_types.h"
#include "tests/support/test_world.h"

namespace cy::test {

void registerTestTypes() {
    registerPlatformTypes();
    registerShellTypes();
}

}  // namespace cy::test
