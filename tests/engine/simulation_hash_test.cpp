// The simulation state hash sees the motion that no reflected field holds:
// two worlds that agree in every pose and field but not in one body's velocity
// or one wheel's spin must hash differently, or a determinism check would miss
// the divergence until it shows in a pose steps later.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/simulation_hash.h"

using namespace engine;

namespace {

// A chassis in the air with one wheel, without gravity. Kinematic, nothing the
// wheel does moves it; dynamic, it takes the velocities it is given.
struct World {
    Scene scene;
    RigidBody* body = nullptr;
    WheelCollider* wheel = nullptr;

    explicit World(bool kinematic) {
        SceneObject* root = scene.createObject("Chassis");
        root->transform().setPosition({0, 20, 0});
        root->addComponent<BoxCollider>()->setSize({1.8f, 0.4f, 4.0f});
        body = root->addComponent<RigidBody>();
        body->setKinematic(kinematic);
        body->setUseGravity(false);
        SceneObject* w = scene.createObject("Wheel", root);
        w->transform().setLocalPosition({0.8f, 0, 1.3f});
        wheel = w->addComponent<WheelCollider>();
    }
    void step() {
        scene.runStarts();
        Time::beginFixedStep();
        scene.runFixedStep();
        Time::endFixedStep();
    }
};

TEST(SimulationHash, SeesVelocitiesAndWheelSpinThatTheSceneHashCannot) {
    registerPhysicsTypes();
    struct Case {
        const char* name;
        bool kinematic;
        std::function<void(World&, bool changed)> apply;  // run on both worlds, changing one
    };
    const Case cases[] = {
        {"a body's velocity", false, [](World& w, bool changed) { w.body->setVelocity({0, 0, changed ? 1e-3f : 0.0f}); }},
        {"a body's angular velocity", false,
         [](World& w, bool changed) { w.body->setAngularVelocity({0, changed ? 1e-3f : 0.0f, 0}); }},
        {"a wheel's spin", true,
         [](World& w, bool changed) {
             w.wheel->motorTorque = changed ? 5.0f : 0.0f;  // one step of torque, then the same command
             w.step();
             w.wheel->motorTorque = 0;
         }},
    };
    for (const Case& c : cases) {
        Time::reset();
        World same(c.kinematic), changed(c.kinematic);
        same.step();
        changed.step();
        ASSERT_EQ(simulationStateHash(same.scene), simulationStateHash(changed.scene)) << c.name << ": equal worlds";
        c.apply(same, false);
        c.apply(changed, true);
        EXPECT_EQ(same.scene.stateHash(), changed.scene.stateHash()) << c.name << ": no pose or field tells them apart";
        EXPECT_NE(simulationStateHash(same.scene), simulationStateHash(changed.scene)) << c.name;
    }
}

}  // namespace
