#include "platform/render/render_components.h"

#include "platform/core/reflect.h"

namespace cy {

void registerRenderTypes() {
    auto& r = TypeRegistry::global();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Light>("Light");
    r.add<Camera>("Camera");
    r.add<LineStrip>("LineStrip");
}

}  // namespace cy
