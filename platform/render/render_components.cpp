/*
 * Chooses the camera to draw with and enters the render components in the global type registry by
 * name.
 */
#include "platform/render/render_components.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace cy {

Camera* renderingCamera(Engine& e) {
    Camera* best = nullptr;
    e.forEachComponent<Camera>([&](Camera& c) {
        // Strictly greater, so among equal depths the first visited stays.
        if (c.isActiveAndEnabled() && (!best || c.depth > best->depth)) best = &c;
    });
    return best;
}

void registerRenderTypes() {
    auto& r = TypeRegistry::global();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Light>("Light");
    r.add<Camera>("Camera");
    r.add<MirrorView>("MirrorView");
    r.add<LineStrip>("LineStrip");
}

}  // namespace cy
