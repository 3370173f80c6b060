// A query between fixed steps brings the world up to date early; what the next
// step then does must not depend on it.

#include <gtest/gtest.h>

#include "engine/physics/wheel_collider.h"
#include "physics_fixture.h"

using namespace engine;

namespace {

class QueryBetweenStepsTest : public physics_testing::PhysicsFixture {};

TEST_F(QueryBetweenStepsTest, WheelFindsAKinematicLiftThatSlidIntoPlaceThisStep) {
    // A wheel held still 1 m up, and a lift that slides in under it 1 m a step.
    for (const bool queries : {false, true}) {
        SCOPED_TRACE(queries ? "with a query between steps" : "without queries");
        scene.clear();
        world().setGravity(glm::vec3(0.0f));
        SceneObject* holder = object("Holder", {0.0f, 1.0f, 0.0f});
        holder->addComponent<BoxCollider>()->setSize(glm::vec3(0.2f));
        holder->addComponent<RigidBody>()->setKinematic(true);
        SceneObject* hub = scene.createObject("Wheel", holder);
        auto* wheel = hub->addComponent<WheelCollider>();
        wheel->radius = 0.3f;
        wheel->suspensionDistance = 0.3f;
        SceneObject* lift = object("Lift", {-4.0f, 0.4f, 0.0f});
        lift->addComponent<BoxCollider>()->setSize({1.0f, 0.2f, 1.0f});  // top at 0.5: within the wheel's 0.6 m reach
        auto* mover = lift->addComponent<RigidBody>();
        mover->setKinematic(true);
        world().step(dt());
        for (int i = 1; i <= 4; ++i) {
            if (queries) {
                RaycastHit hit;
                world().raycast({10.0f, 10.0f, 10.0f}, {0.0f, -1.0f, 0.0f}, hit);
            }
            mover->movePosition({-4.0f + static_cast<float>(i), 0.4f, 0.0f});
            world().step(dt());
            EXPECT_EQ(wheel->isGrounded(), i == 4) << "step " << i;
        }
    }
}

}  // namespace
