/*
 * Adds the three settings classes to the engine's shared type registry as assets rather than
 * components.
 */
#include "foundation/foundation_types.h"

#include "engine/core/type_registry.h"
#include "foundation/settings.h"

namespace foundation {

void registerFoundationTypes() {
    auto& r = engine::typeRegistry();
    r.addAsset<Settings>();
    r.addAsset<GameSettings>();
    r.addAsset<ResourcesSettings>();
}

}  // namespace foundation
