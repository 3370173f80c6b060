// The shared wheel-particle systems: one live copy per template and scene, the
// scene's own object used as it is, and a destroyed copy made again.

#include <gtest/gtest.h>

#include "effects/shared_particles.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

using namespace effects;

namespace {

// Asks the SharedParticles system of an ordinary scene for copies of an object staged in a
// Templates scene. The constructor builds that source anew for each test, because googletest
// creates a fresh fixture object every time, so both scenes start without earlier copies.
class Shared : public ::testing::Test {
protected:
    Shared() {
        engine::SceneObject* t = templates.createStaged("Dust");
        t->addComponent<engine::ParticleSystem>()->startSize = 2.5f;
        source = t;
    }
    engine::Scene templates{engine::Scene::Kind::Templates};
    engine::Scene scene;
    engine::SceneObject* source = nullptr;
};

TEST_F(Shared, OneCopyPerTemplateWithTheTemplatesValues) {
    auto& pool = scene.system<SharedParticles>();
    engine::ParticleSystem* first = pool.forTemplate(*source);
    ASSERT_NE(first, nullptr);
    // The copy has to live in the asking scene, not in the templates scene that holds its source.
    EXPECT_EQ(&first->object().scene(), &scene);
    EXPECT_EQ(first->object().name(), "Shared Dust");
    EXPECT_FLOAT_EQ(first->startSize, 2.5f);
    EXPECT_EQ(pool.forTemplate(*source), first) << "every later request gets the same copy";
}

TEST_F(Shared, AnObjectOfTheSceneItselfIsUsedAsItIs) {
    engine::SceneObject* local = scene.createObject("LocalDust");
    auto* ps = local->addComponent<engine::ParticleSystem>();
    EXPECT_EQ(scene.system<SharedParticles>().forTemplate(*local), ps);
    engine::SceneObject* empty = templates.createStaged("Nothing");
    EXPECT_EQ(scene.system<SharedParticles>().forTemplate(*empty), nullptr) << "no particle system, nothing to emit into";
}

TEST_F(Shared, ADestroyedCopyIsMadeAgain) {
    auto& pool = scene.system<SharedParticles>();
    engine::ParticleSystem* first = pool.forTemplate(*source);
    scene.destroy(first->object());
    // The second request comes after the destruction has been carried out, so first must not be
    // dereferenced any more. It is not compared with again either, since a freed address may be
    // reused.
    scene.processDestroyed();
    engine::ParticleSystem* again = pool.forTemplate(*source);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->object().name(), "Shared Dust");
}

}  // namespace
