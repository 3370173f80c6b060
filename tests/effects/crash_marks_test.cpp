// The pieces behind the marks a crash leaves: a scuff mark lies on the surface
// it was laid on and fades out over the end of its life; the scene's pool of
// marks reuses a faded mark before it makes a new one and the oldest once it
// is full; a prop raises dust once each time it falls over, not while it lies.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "effects/prop_dust.h"
#include "effects/scuff_decal.h"
#include "effects/scuff_pool.h"
#include "effects/shared_particles.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/renderer.h"

using namespace effects;

namespace {

class CrashMarkParts : public ::testing::Test {
protected:
    CrashMarkParts() {
        engine::Time::reset();
        mark = templates.createStaged("Mark");
        mark->addComponent<engine::MeshFilter>()->setSharedMesh(engine::makePlaneMesh({1, 1}, 1));
        auto* r = mark->addComponent<engine::MeshRenderer>();
        auto m = std::make_shared<engine::Material>();
        m->color = engine::Color(0.1f, 0.1f, 0.1f, 0.8f);
        r->setSharedMaterial(m);
        auto* d = mark->addComponent<ScuffDecal>();
        d->Lifetime = 10.0f;
        d->FadeTime = 4.0f;
        dust = templates.createStaged("Dust");
        dust->addComponent<engine::ParticleSystem>();
    }
    // Frames of dt until `seconds` of game time have passed.
    void frames(ScuffDecal& d, float seconds, float dt = 0.25f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            engine::Time::beginFrame(dt);
            if (d.object().activeInHierarchy()) d.onFrame();
        }
    }
    float alpha(const ScuffDecal& d) {
        auto c = d.object().getComponent<engine::MeshRenderer>()->propertyBlock().color(engine::shader_property::color());
        return c ? c->a : -1.0f;
    }

    engine::Scene templates{engine::Scene::Kind::Templates};
    engine::Scene scene;
    engine::SceneObject* mark = nullptr;
    engine::SceneObject* dust = nullptr;
};

TEST_F(CrashMarkParts, AMarkLiesOnTheWallAlongTheScrapeAndFadesAtTheEndOfItsLife) {
    ScuffDecal* d = scene.system<ScuffPool>().Take(*mark, 4);
    ASSERT_NE(d, nullptr);
    // A wall facing +x, scraped along +z with a little of the motion into the wall.
    d->Lay({2, 1, 5}, {1, 0, 0}, {-0.3f, 0.1f, 1.0f}, 1.2f, 0.3f);
    EXPECT_TRUE(d->Showing());
    EXPECT_NEAR(glm::length(d->transform().up() - glm::vec3(1, 0, 0)), 0.0f, 1e-4f) << "the mark faces out of the wall";
    EXPECT_NEAR(std::abs(glm::dot(d->transform().right(), glm::vec3(1, 0, 0))), 0.0f, 1e-4f) << "it lies in the wall's plane";
    EXPECT_GT(d->transform().right().z, 0.95f) << "its length runs along the scrape";
    EXPECT_NEAR(d->transform().lossyScale().x, 1.2f, 1e-4f);

    struct Step {
        float until;   // game seconds since the mark was laid
        float opacity; // share of the material's alpha it shows then
        bool showing;
    };
    const Step steps[] = {{0.0f, 1.0f, true}, {6.0f, 1.0f, true}, {8.0f, 0.5f, true}, {9.5f, 0.125f, true}, {10.0f, 0.0f, false}};
    float at = 0.0f;
    for (const Step& s : steps) {
        frames(*d, s.until - at);
        at = s.until;
        SCOPED_TRACE(s.until);
        EXPECT_EQ(d->Showing(), s.showing);
        if (s.showing) {
            EXPECT_NEAR(d->Opacity(), s.opacity, 1e-3f);
            EXPECT_NEAR(alpha(*d), 0.8f * s.opacity, 1e-3f);
        }
    }
}

TEST_F(CrashMarkParts, ThePoolReusesAFadedMarkFirstAndTheOldestOnceFull) {
    auto& pool = scene.system<ScuffPool>();
    ScuffDecal* a = pool.Take(*mark, 2);
    a->Lay({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1, 0.3f);
    ScuffDecal* b = pool.Take(*mark, 2);
    b->Lay({0, 1, 3}, {1, 0, 0}, {0, 0, 1}, 1, 0.3f);
    ASSERT_NE(a, b);
    EXPECT_EQ(pool.Count(*mark), 2);
    // Full: the oldest goes to the new place.
    ScuffDecal* c = pool.Take(*mark, 2);
    EXPECT_EQ(c, a);
    c->Lay({0, 1, 6}, {1, 0, 0}, {0, 0, 1}, 1, 0.3f);
    EXPECT_EQ(pool.Count(*mark), 2) << "the pool never grows past its cap";
    // b has run its life out: it is taken before the younger mark and before a new copy.
    frames(*b, 10.0f);
    ASSERT_FALSE(b->Showing());
    EXPECT_EQ(pool.Take(*mark, 3), b);
    EXPECT_EQ(pool.Count(*mark), 2);
    EXPECT_NE(pool.Take(*mark, 0), nullptr) << "a cap below one still gives a mark";
    EXPECT_EQ(pool.Count(*mark), 2);
    engine::SceneObject* plain = templates.createStaged("NoDecal");
    EXPECT_EQ(pool.Take(*plain, 4), nullptr) << "a template without a ScuffDecal makes no marks";
}

TEST_F(CrashMarkParts, APropRaisesDustEachTimeItFallsOverAndNotWhileItLies) {
    engine::SceneObject* cone = scene.createObject("Cone");
    auto* d = cone->addComponent<PropDust>();
    d->Dust = engine::Handle<engine::SceneObject>(dust);
    d->KnockOverPuffs = 8;
    d->KnockOverAngle = 55.0f;
    engine::ParticleSystem* shared = scene.system<SharedParticles>().forTemplate(*dust);
    ASSERT_NE(shared, nullptr);

    struct Pose {
        float tiltDegrees;
        long puffsAfter;  // all it has raised so far
    };
    const Pose poses[] = {{0, 0}, {40, 0}, {90, 8}, {95, 8}, {170, 8}, {10, 8}, {60, 16}, {0, 16}};
    for (const Pose& p : poses) {
        cone->transform().setRotation(glm::angleAxis(glm::radians(p.tiltDegrees), glm::vec3(1, 0, 0)));
        engine::Time::beginFixedStep();
        d->onFixedStep();
        engine::Time::endFixedStep();
        SCOPED_TRACE(p.tiltDegrees);
        EXPECT_EQ(d->PuffsRaised(), p.puffsAfter);
    }
    EXPECT_EQ(shared->particleCount(), 16) << "the dust goes into the scene's shared system";
}

}  // namespace
