/*
 * Looks up ground entities through a cache and supplies the default ground configuration. Only the
 * request for the default creates a missing service; an entity lookup without one fails.
 */
#include "vehicle/ground_detection.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "foundation/settings.h"

namespace vehicle {

GroundConfig* GroundDetection::GetDefaultGroundConfig() {
    if (!Instance()) {
        engine::log::warning("Scene without GroundDetection");
        foundation::ResourcesSettings* rs = foundation::B::ResourcesSettings();
        if (rs && rs->DefaultGroundDetection && engine::Runtime::current()) {
            engine::activeScene().clone(*rs->DefaultGroundDetection);  // registers while it is created
            engine::log::info("GroundDetection has been created");
        } else {
            engine::log::error("GroundDetection cannot be created: the resource settings have no DefaultGroundDetection");
        }
        // The clone's result is not used: the new service shows up through Instance(), so that is
        // tested again.
        if (!Instance()) return nullptr;
    }
    return Instance()->DefaultGroundConfig.get();
}

IGroundEntity* GroundDetection::GetGroundEntity(engine::SceneObject* object) {
    GroundDetection* service = Instance();
    if (!service) {
        engine::log::error("Scene without GroundDetection");
        return nullptr;
    }
    if (!object) return nullptr;
    auto& cache = service->GroundsDictionary;
    // A hit on an empty entry returns null at once, sparing plain objects a repeated component
    // search.
    if (auto it = cache.find(object->serial()); it != cache.end()) return it->second.get();
    IGroundEntity* entity = object->getComponent<IGroundEntity>();
    // Null results are stored too, so an entity component added to the object later is not found.
    cache[object->serial()] = engine::Handle<IGroundEntity>(entity);
    return entity;
}

}  // namespace vehicle
