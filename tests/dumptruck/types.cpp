#include "dumptruck/dumptruck.h"
#include "platform/audio/sound.h"
#include "tests/support/test_world.h"

namespace cy::test {

void registerTestTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerAudioTypes();
    registerDumpTruckTypes();
}

}  // namespace cy::test
