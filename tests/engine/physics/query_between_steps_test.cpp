// A query between fixed steps brings the world up to date early; what the next
// step then does must not depend on it.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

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

TEST_F(QueryBetweenStepsTest, ChangeToAStaticColliderBetweenTwoQueriesIsSeenByTheSecond) {
    // A static box under a ray straight down, among other static colliders that
    // stay as they are; after a first query one change is made, with no step.
    struct Case {
        const char* change;
        void (*apply)(SceneObject& box);
        bool hitAfter;
    };
    const Case cases[] = {
        {"nothing", [](SceneObject&) {}, true},
        {"its layer left the mask", [](SceneObject& b) { b.setLayer(9); }, false},
        {"another object's layer changed", [](SceneObject& b) { b.scene().find("Post 3")->setLayer(9); }, true},
        {"made a trigger", [](SceneObject& b) { b.getComponent<BoxCollider>()->setTrigger(true); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        scene.clear();
        for (int i = 0; i < 6; ++i) staticBox("Post " + std::to_string(i), {-10.0f + 2.0f * static_cast<float>(i), 0.5f, 4.0f}, glm::vec3(0.5f));
        SceneObject* box = staticBox("Box", {5.0f, 0.5f, 0.0f}, glm::vec3(1.0f));
        world().step(dt());
        const LayerMask mask = LayerMask::everything() & ~LayerMask::of(9);
        RaycastHit hit;
        EXPECT_TRUE(world().raycast({5.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 20.0f, mask));
        k.apply(*box);
        hit = RaycastHit{};
        EXPECT_EQ(world().raycast({5.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 20.0f, mask), k.hitAfter);
        if (k.hitAfter) EXPECT_EQ(hit.collider, box->getComponent<BoxCollider>());
    }
}

// A body whose hull is dented between steps (its mesh assigned again, as
// damage does) is rebuilt at the next sync. Whether a query brings that sync
// forward must not matter to anything read before the step, nor to the steps
// after it. The body spins about an offset centre of mass, so a rebuild that
// placed it anew from its rounded scene pose would shift its velocity.
TEST_F(QueryBetweenStepsTest, ADentedBodyMovesTheSameWhetherOrNotAQueryCameBeforeItsStep) {
    struct Pattern {
        const char* what;
        bool before, between, after;  // queries around the two dents of a step
    };
    const Pattern patterns[] = {
        {"no queries", false, false, false},
        {"a query after the dents", false, false, true},
        {"a query between two dents", false, true, false},
        {"queries before, between and after", true, true, true},
    };
    struct State {
        glm::vec3 position, velocity, spin, readVelocity;
    };
    std::vector<State> runs;
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.what);
        scene.clear();
        world().setGravity(glm::vec3(0.0f, -9.81f, 0.0f));
        RigidBody* body = dynamicHull("Body", {412.3f, 20.0f, -288.7f}, {1.8f, 0.6f, 4.0f}, 1200.0f);
        body->setCenterOfMass({0.13f, -0.21f, 0.37f});
        body->transform().setRotation(glm::angleAxis(0.4f, glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f))));
        body->setVelocity({3.1f, 2.0f, -7.3f});
        body->setAngularVelocity({1.3f, -2.9f, 0.7f});
        auto* hull = body->object().getComponent<MeshCollider>();
        MeshPtr mesh = boxMesh({1.8f, 0.6f, 4.0f});
        hull->setSharedMesh(mesh);
        const auto query = [&] {
            RaycastHit hit;
            world().raycast({50.0f, 50.0f, 50.0f}, {0.0f, -1.0f, 0.0f}, hit);
        };
        glm::vec3 read(0.0f);
        for (int i = 0; i < 12; ++i) {
            if (i % 3 == 1) {
                if (p.before) query();
                mesh->vertices[static_cast<std::size_t>(i % 8)] *= 0.97f;
                mesh->markChanged();
                hull->setSharedMesh(mesh);
                body->setCenterOfMass(body->centerOfMass() * 0.93f);  // a part came off
                if (p.between) query();
                mesh->vertices[static_cast<std::size_t>((i + 3) % 8)] *= 0.98f;
                mesh->markChanged();
                hull->setSharedMesh(mesh);
                body->setCenterOfMass(body->centerOfMass() + glm::vec3(0.011f, 0.0f, -0.017f));
                if (p.after) query();
            }
            // What a controller reads between the steps, and acts on (after a
            // move of the centre of mass the velocity is that of another point
            // once the body is rebuilt, so not then).
            if (i % 3 != 1) {
                read = body->velocity();
                body->addForce(-read * 40.0f);
            }
            world().step(dt());
        }
        runs.push_back({body->transform().position(), body->velocity(), body->angularVelocity(), read});
    }
    for (std::size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(patterns[i].what);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(runs[i].readVelocity[a], runs[0].readVelocity[a]) << "axis " << a;
            EXPECT_EQ(runs[i].position[a], runs[0].position[a]) << "axis " << a;
            EXPECT_EQ(runs[i].velocity[a], runs[0].velocity[a]) << "axis " << a;
            EXPECT_EQ(runs[i].spin[a], runs[0].spin[a]) << "axis " << a;
        }
    }
}

}  // namespace
