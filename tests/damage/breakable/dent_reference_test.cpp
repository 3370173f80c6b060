// The vertex pass may skip what cannot be in reach and keep noise it sampled
// before, but every dent must come out bit for bit as a plain pass over every
// vertex computes it: falloff at d2 / r2, noise at the vertex's place before the
// move, the push along the clamped impact.

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "breakable_fixture.h"
#include "engine/core/perlin_noise.h"
#include "engine/math/math.h"
#include "engine/mesh/mesh.h"

using namespace damage;

namespace {

class DentReference : public breakable_testing::BreakableFixture {
protected:
    // Every step of SetDamage's vertex pass on a mesh whose object has no rotation or scale.
    static void plainPass(const VehicleDamageController& c, const DamageData& data, const glm::vec3& meshPosition,
                          std::vector<glm::vec3>& verts) {
        const glm::vec3 clampedForce = engine::clampMagnitude(data.DamageForce, c.MaxCollisionMagnitude);
        const glm::vec3 dir = engine::safeNormalize(clampedForce);
        const float mag = glm::length(clampedForce);
        const glm::vec3 towardCentre = engine::safeNormalize(c.CenterPoint() - data.DamagePoint);
        const float w = engine::clamp01(glm::dot(data.SurfaceNormal, dir)) * (glm::dot(dir, towardCentre) + 1.0f) * 0.3f;
        if (w <= 0.02f) return;
        const float damage = mag * c.DamageFactor * data.MassFactor;
        const float radius = c.MaxDeformRadiusInMaxMag * damage / c.MaxCollisionMagnitude;
        const float r2 = radius * radius;
        const float k = c.DamageFactor * w * 0.01f;
        const glm::vec3 p = data.DamagePoint - meshPosition;
        const glm::vec3 push = clampedForce * k * c.DeformMultiplier;
        const float scale = static_cast<float>(c.NoiseSize);
        for (glm::vec3& v : verts) {
            const glm::vec3 offset = v - p;
            const float d2 = glm::dot(offset, offset);
            if (!(d2 < r2)) continue;
            const float t = c.DamageDistanceCurve.evaluate(d2 / r2);
            const float n = c.UseNoise ? engine::perlinNoise(scale * v.x, scale * v.y) + 0.5f : 1.0f;
            v += push * (t * n);
        }
    }
    static bool sameBits(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)) == 0;
    }
};

// A car body box listed in a shuffled order, so that no vertex order helps.
engine::MeshPtr shuffledBody() {
    engine::MeshPtr mesh = engine::makeBoxMesh({2.0f, 1.4f, 4.4f}, 20);
    std::mt19937 rng(3);
    std::shuffle(mesh->vertices.begin(), mesh->vertices.end(), rng);
    mesh->recalculateBounds();
    return mesh;
}

struct Hit {
    std::string what;
    DamageData data;
};

// In order on one car: later hits land where earlier ones pushed vertices to,
// some push sideways, and the last ones hit an edge and a corner.
const std::vector<Hit> kHits = {
    {"nose on", {{0.0f, 0.3f, 2.2f}, {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, -1.0f}, 1.0f}},
    {"the same place again", {{0.0f, 0.3f, 2.1f}, {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, -1.0f}, 1.0f}},
    {"slanted, moving vertices across the face", {{0.3f, 0.3f, 2.1f}, {-25.0f, 5.0f, -30.0f}, {0.0f, 0.0f, -1.0f}, 1.0f}},
    {"where the slanted hit pushed them", {{-0.4f, 0.4f, 1.7f}, {-10.0f, 0.0f, -30.0f}, {0.0f, 0.0f, -1.0f}, 1.0f}},
    {"from below, moving vertices in y alone", {{0.2f, -0.2f, 1.5f}, {0.0f, 25.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.0f}},
    {"from below again", {{0.2f, -0.1f, 1.5f}, {0.0f, 25.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.0f}},
    {"side, past the clamp", {{1.0f, 0.0f, 0.0f}, {-90.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 1.0f}},
    {"a light body", {{-1.0f, 0.2f, -1.0f}, {30.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.3f}},
    {"front corner", {{1.0f, 0.7f, 2.2f}, {-15.0f, -10.0f, -15.0f}, {-0.6f, -0.5f, -0.6f}, 1.0f}},
};

TEST_F(DentReference, EveryDentIsBitForBitAPlainPassOverEveryVertex) {
    for (const bool noise : {true, false}) {
        SCOPED_TRACE(noise ? "with noise" : "without noise");
        engine::SceneObject* car = stagedCar(noise ? "NoisyCar" : "PlainCar");
        const glm::vec3 bodyAt(0.0f, 0.5f, 0.0f);
        meshChild(car, "Body", shuffledBody(), bodyAt);
        auto* c = car->getComponent<VehicleDamageController>();
        c->DamageDistanceCurve = engine::AnimationCurve({{0, 1, 0, -1.5f}, {0.4f, 0.55f, -1, -1}, {1, 0, -0.3f, 0}});
        c->UseNoise = noise;
        c->MaxDeformRadiusInMaxMag = 4;
        c->DeformMultiplier = 3;
        start({car});
        std::vector<glm::vec3> expected = c->DamageableMeshes[0].Verts;
        for (const Hit& hit : kHits) {
            SCOPED_TRACE(hit.what);
            const std::vector<glm::vec3> before = expected;
            plainPass(*c, hit.data, car->transform().position() + bodyAt, expected);
            ASSERT_FALSE(sameBits(expected, before)) << "the hit must move something to test anything";
            c->SetDamage(hit.data);
            EXPECT_TRUE(sameBits(c->DamageableMeshes[0].Verts, expected));
        }
    }
}

}  // namespace
