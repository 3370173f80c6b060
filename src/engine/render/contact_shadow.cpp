/*
 * Registers the component with the scene's render system while enabled, and unregisters it if that
 * system still exists.
 */
#include "engine/render/contact_shadow.h"

#include "engine/core/scene.h"
#include "engine/render/render_system.h"

namespace engine {

void ContactShadow::onEnable() { scene().system<RenderSystem>().add(*this); }

void ContactShadow::onDisable() {
    if (auto* s = scene().findSystem<RenderSystem>()) s->remove(*this);
}

}  // namespace engine
