/*
 * Adds the configuration assets, then the route, boost zone and driver components, to the engine's
 * shared type registry in a single call. A new AI asset or component type gets its own line in
 * registerAITypes.
 */
#include "ai/ai_types.h"

#include "ai/ai_config.h"
#include "ai/ai_path.h"
#include "ai/ai_trigger.h"
#include "ai/drift_ai_control.h"
#include "ai/pursuit_ai_control.h"
#include "ai/race_ai_control.h"
#include "engine/core/type_registry.h"

namespace ai {

void registerAITypes() {
    auto& r = engine::typeRegistry();
    r.addAsset<BaseAIConfigAsset>();
    r.addAsset<RaceAIConfigAsset>();
    r.addAsset<DriftAIConfigAsset>();
    r.addAsset<PursuitAIConfigAsset>();
    r.addComponent<AIPath>();
    r.addComponent<AITrigger>();
    r.addComponent<BaseAIControl>();
    r.addComponent<PositioningAIControl>();
    r.addComponent<RaceAIControl>();
    r.addComponent<DriftAIControl>();
    r.addComponent<PursuitAIControl>();
}

}  // namespace ai
