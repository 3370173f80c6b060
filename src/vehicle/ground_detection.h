#pragma once
// The scene's ground service: maps ground objects to their ground entities with
// a cache, and supplies the default configuration for everything else.

#include <map>

#include "foundation/singleton.h"
#include "vehicle/ground_entity.h"

namespace vehicle {

class GroundDetection : public foundation::Singleton<GroundDetection> {
    SANDBOX_COMPONENT(GroundDetection)
public:
    engine::Handle<GroundConfig> DefaultGroundConfig;
    // Cache of entity lookups by object (an empty entry means "no entity"); it only grows.
    std::map<std::uint64_t, engine::Handle<IGroundEntity>> GroundsDictionary;

    // The default configuration; a scene without the service gets one cloned
    // from the resource settings' template. May be null without settings.
    static GroundConfig* GetDefaultGroundConfig();
    // The object's ground entity (cached), or null; null and an error without the service.
    static IGroundEntity* GetGroundEntity(engine::SceneObject* object);

    void reflect(engine::Fields& f) override {
        Singleton<GroundDetection>::reflect(f);
        f("DefaultGroundConfig", DefaultGroundConfig);
    }
};

}  // namespace vehicle
