#include "platform/audio/sound.h"
#include "platform/render/render_components.h"
#include "tests/support/test_world.h"

namespace cy::test {

void registerTestTypes() {
    registerRenderTypes();  // the listener is a camera's
    registerAudioTypes();
}

}  // namespace cy::test
