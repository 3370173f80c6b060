#include "engine/engine_types.h"

#include "engine/core/type_registry.h"
#include "engine/input/input_types.h"
#include "engine/render/mesh_filter.h"
#include "engine/terrain/terrain.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void registerEngineTypes() {
    auto& r = typeRegistry();
    r.addComponent<MeshFilter>();
    r.addComponent<RectTransform>();
    r.addComponent<Terrain>();
    registerInputTypes();
}

}  // namespace engine
