/*
 * Registers the component with the scene's render system while enabled; disabling looks the system
 * up and tolerates null.
 */
#include "engine/render/render_environment.h"

#include "engine/core/scene.h"
#include "engine/render/render_system.h"

namespace engine {

void RenderEnvironment::onEnable() { scene().system<RenderSystem>().add(*this); }

void RenderEnvironment::onDisable() {
    if (auto* s = scene().findSystem<RenderSystem>()) s->remove(*this);
}

}  // namespace engine
