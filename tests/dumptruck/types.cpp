/*
 * Registers audio types beside the dump truck's, since its scenes use both.
 */
#include "dumptruck/dumptruck.h"
#include "platform/audio/sound.h"
#include "tests/support/test_world.h"

namespace cy::test {

void registerTestTypes() {
    registerAudioTypes();
    registerDumpTruckTypes();
}

}  // namespace cy::test
