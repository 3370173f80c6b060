/*
 * Fills the shared type registry with the engine's types, some directly and the rest through one
 * function per subsystem.
 */
#include "engine/engine_types.h"

#include "engine/audio/audio_types.h"
#include "engine/core/type_registry.h"
#include "engine/input/input_types.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_types.h"
#include "engine/terrain/terrain.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace engine {

void registerEngineTypes() {
    auto& r = typeRegistry();
    // Factories are assigned by type name, so repeating these three calls replaces entries and
    // adds no duplicates.
    r.addComponent<MeshFilter>();
    r.addComponent<RectTransform>();
    r.addComponent<Terrain>();
    registerAudioTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerUiTypes();
    registerInputTypes();
}

}  // namespace engine
