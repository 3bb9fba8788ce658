// The engine layer's component types, for a test executable that registers its own.
#pragma once

#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"

namespace cy::test {

inline void registerPlatformTypes() {
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerPhysicsTypes();
}

}  // namespace cy::test
