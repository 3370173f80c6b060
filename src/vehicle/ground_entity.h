#pragma once
// Ground entities tell which ground configuration applies at a point of their
// object: one for the whole object, or one per terrain cell by its dominant
// texture.

#include <cstdint>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/terrain/terrain.h"
#include "vehicle/ground_config.h"

namespace vehicle {

class IGroundEntity : public engine::Component {
public:
    // The configuration at a world position; may be null when the scene gave none.
    virtual GroundConfig* GetGroundConfig(const glm::vec3& position) = 0;
};

class ObjectGroundEntity : public IGroundEntity {
    SANDBOX_COMPONENT(ObjectGroundEntity)
public:
    engine::Handle<vehicle::GroundConfig> GroundConfig;

    vehicle::GroundConfig* GetGroundConfig(const glm::vec3&) override { return GroundConfig.get(); }
    void reflect(engine::Fields& f) override { f("GroundConfig", GroundConfig); }
};

struct TerrainGroundConfig {
    std::string Caption;     // editor label
    std::uint8_t TextureIndex = 0;
    engine::Handle<vehicle::GroundConfig> GroundConfig;

    void reflect(engine::Fields& f) {
        f("Caption", Caption);
        f("TextureIndex", TextureIndex);
        f("GroundConfig", GroundConfig);
    }
};

class TerrainGroundEntity : public IGroundEntity {
    SANDBOX_COMPONENT(TerrainGroundEntity)
public:
    engine::Handle<vehicle::GroundConfig> DefaultConfig;  // for textures without an entry, and outside the terrain
    std::vector<TerrainGroundConfig> GroundConfigs;
    std::vector<std::uint8_t> DominateTextures;  // dominant layer per weight-map cell, index iz + W * ix
    float StepX = 0;                             // metres per cell along x
    float StepZ = 0;                             // metres per cell along z

    std::map<std::uint8_t, engine::Handle<vehicle::GroundConfig>> GroundConfigsDictionary;
    engine::Handle<engine::Terrain> Terrain;
    engine::TerrainDataPtr TerrainData;
    glm::vec3 TerrainPos{0.0f};

    void onCreate() override;
    vehicle::GroundConfig* GetGroundConfig(const glm::vec3& position) override;
    void reflect(engine::Fields& f) override {
        f("DefaultConfig", DefaultConfig);
        f("GroundConfigs", GroundConfigs);
        f("DominateTextures", DominateTextures);
        f("StepX", StepX);
        f("StepZ", StepZ);
    }

    // The level designer's preparation: fills DominateTextures, StepX and StepZ
    // from the terrain's texture weights. Returns false (logged) without a terrain.
    bool CacheDominantTextures();
};

}  // namespace vehicle
