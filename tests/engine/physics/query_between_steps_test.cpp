// A query between fixed steps brings the world up to date early; what the next
// step then does must not depend on it.

#include <gtest/gtest.h>

#include <string>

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

TEST_F(QueryBetweenStepsTest, ChangeToABodysChildBetweenTwoQueriesIsSeenByTheSecond) {
    // A kinematic body with a child box at x = 5, under a ray straight down at x = 5.
    // After a first query, one change is made, with no step in between.
    struct Case {
        const char* change;
        void (*apply)(SceneObject& body, SceneObject& child);
        bool hitAfter;
    };
    const Case cases[] = {
        {"nothing", [](SceneObject&, SceneObject&) {}, true},
        {"child moved aside", [](SceneObject&, SceneObject& c) { c.transform().setLocalPosition({5.0f, 0.0f, 3.0f}); },
         false},
        {"body moved aside", [](SceneObject& b, SceneObject&) { b.transform().setPosition({0.0f, 1.0f, 3.0f}); }, false},
        {"child's layer left the mask", [](SceneObject&, SceneObject& c) { c.setLayer(9); }, false},
        {"child made a trigger", [](SceneObject&, SceneObject& c) { c.getComponent<BoxCollider>()->setTrigger(true); },
         false},
        {"child moved under the ray from aside", [](SceneObject&, SceneObject& c) {
             c.transform().setLocalPosition({5.0f, 0.0f, 0.0f});
         }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        scene.clear();
        world().setGravity(glm::vec3(0.0f));
        SceneObject* body = object("Body", {0.0f, 1.0f, 0.0f});
        body->addComponent<BoxCollider>()->setSize(glm::vec3(0.2f));
        body->addComponent<RigidBody>()->setKinematic(true);
        SceneObject* child = object("Child", {5.0f, 1.0f, 0.0f}, body);
        child->addComponent<BoxCollider>()->setSize(glm::vec3(1.0f));
        const bool startsAside = std::string(k.change) == "child moved under the ray from aside";
        if (startsAside) child->transform().setLocalPosition({5.0f, 0.0f, 3.0f});
        world().step(dt());
        const LayerMask mask = LayerMask::everything() & ~LayerMask::of(9);
        RaycastHit hit;
        EXPECT_EQ(world().raycast({5.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 20.0f, mask), !startsAside);
        k.apply(*body, *child);
        hit = RaycastHit{};
        const bool hitAfter = world().raycast({5.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 20.0f, mask);
        EXPECT_EQ(hitAfter, k.hitAfter);
        if (hitAfter && k.hitAfter) {
            EXPECT_EQ(hit.collider, child->getComponent<BoxCollider>());
            EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
        }
    }
}

}  // namespace
