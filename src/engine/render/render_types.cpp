/*
 * Adds the concrete component types of the rendering code to the type registry in one call, so
 * data files can use them.
 */
#include "engine/render/render_types.h"

#include "engine/core/type_registry.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/animation_controller.h"
#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_environment.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

namespace engine {

void registerRenderTypes() {
    auto& r = typeRegistry();
    r.addComponent<MeshFilter>();
    // Renderer itself cannot be registered as a component to create: its worldBounds is pure
    // virtual, so the concrete kind is listed.
    r.addComponent<MeshRenderer>();
    r.addComponent<Camera>();
    r.addComponent<Light>();
    r.addComponent<RenderEnvironment>();
    r.addComponent<AnimationController>();
    r.addComponent<ParticleSystem>();
    r.addComponent<TrailRenderer>();
    r.addComponent<ContactShadow>();
}

}  // namespace engine
