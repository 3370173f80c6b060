// The per-step passes over moving objects (their bounding boxes, the kinematic
// bodies' velocities) follow objects that come and go, which reorders Bullet's
// list of objects, among many resting static colliders.

#include <gtest/gtest.h>

#include <vector>

#include "physics_fixture.h"

using namespace engine;

namespace {

class MovingBodiesTest : public physics_testing::PhysicsFixture {
protected:
    // Whether a ray straight down at (x, z) from 10 m first meets this body.
    bool foundAt(const RigidBody& body, float x, float z) {
        RaycastHit hit;
        return world().raycast({x, 10.0f, z}, {0.0f, -1.0f, 0.0f}, hit, 20.0f) && hit.rigidbody == &body;
    }
};

TEST_F(MovingBodiesTest, BodiesAreFoundWhereTheyMovedAsObjectsComeAndGo) {
    world().setGravity(glm::vec3(0.0f));
    ground();
    std::vector<SceneObject*> crates;
    for (int i = 0; i < 12; ++i)
        crates.push_back(staticBox("Crate", {-30.0f + 5.0f * static_cast<float>(i), 0.5f, -20.0f}, glm::vec3(1.0f)));
    RigidBody* slider = dynamicBox("Slider", {0.0f, 1.0f, 0.0f}, glm::vec3(1.0f), 1.0f);
    SceneObject* lift = object("Lift", {0.0f, 1.0f, 10.0f});
    lift->addComponent<BoxCollider>()->setSize(glm::vec3(1.0f));
    auto* mover = lift->addComponent<RigidBody>();
    mover->setKinematic(true);
    for (int i = 0; i < 5; ++i) world().step(dt());

    // The first round only adds objects; the next ones also take some away from the
    // front of the world's list. The slider and the kinematic body move along x.
    RigidBody* late = nullptr;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) scene.destroy(*crates[static_cast<std::size_t>(round)]);
        staticBox("NewCrate", {-30.0f + 5.0f * static_cast<float>(round), 0.5f, 20.0f}, glm::vec3(1.0f));
        if (late) scene.destroy(late->object());
        scene.processDestroyed();
        late = dynamicBox("Late", {0.0f, 1.0f, -10.0f}, glm::vec3(1.0f), 1.0f);
        late->setVelocity({0.0f, 0.0f, 2.0f});
        slider->setVelocity({2.0f, 0.0f, 0.0f});
        const float startX = slider->transform().position().x, liftX = lift->transform().position().x;
        for (int i = 0; i < 50; ++i) {  // 1 s
            mover->movePosition(lift->transform().position() + glm::vec3(0.04f, 0.0f, 0.0f));
            world().step(dt());
        }
        EXPECT_NEAR(slider->transform().position().x, startX + 2.0f, 0.05f);
        EXPECT_TRUE(foundAt(*slider, startX + 2.0f, 0.0f));
        EXPECT_FALSE(foundAt(*slider, startX, 0.0f));
        EXPECT_TRUE(foundAt(*mover, liftX + 2.0f, 10.0f));
        EXPECT_FALSE(foundAt(*mover, liftX, 10.0f));
        EXPECT_NEAR(mover->velocity().x, 2.0f, 0.01f);
        EXPECT_TRUE(foundAt(*late, 0.0f, -8.0f));
        EXPECT_FALSE(foundAt(*late, 0.0f, -10.0f));
    }
}

}  // namespace
