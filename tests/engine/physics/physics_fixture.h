#pragma once
// A small world to simulate in: a live scene with its physics system, helpers
// to place bodies and colliders, and a probe that records physics callbacks.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/mesh/mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace physics_testing {

// Records the physics callbacks its object receives.
class ContactProbe : public engine::Component {
    SANDBOX_COMPONENT(ContactProbe)
public:
    std::vector<engine::Collision> enters, stays, exits;
    std::vector<engine::Collider*> triggerEnters, triggerExits;
    std::vector<float> jointBreaks;

    void onCollisionEnter(const engine::Collision& c) override { enters.push_back(c); }
    void onCollisionStay(const engine::Collision& c) override { stays.push_back(c); }
    void onCollisionExit(const engine::Collision& c) override { exits.push_back(c); }
    void onTriggerEnter(engine::Collider& c) override { triggerEnters.push_back(&c); }
    void onTriggerExit(engine::Collider& c) override { triggerExits.push_back(&c); }
    void onJointBreak(float force) override { jointBreaks.push_back(force); }
};

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        engine::registerPhysicsTypes();
    }

    engine::PhysicsWorld& world() { return scene.system<engine::PhysicsWorld>(); }
    float dt() const { return engine::Time::fixedDeltaTime(); }

    engine::SceneObject* object(const std::string& name, const glm::vec3& position, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = scene.createObject(name, parent);
        o->transform().setPosition(position);
        return o;
    }
    // A static box (no body) of the given full size.
    engine::SceneObject* staticBox(const std::string& name, const glm::vec3& position, const glm::vec3& size) {
        engine::SceneObject* o = object(name, position);
        o->addComponent<engine::BoxCollider>()->setSize(size);
        return o;
    }
    // A large flat ground whose top face is at y = 0.
    engine::SceneObject* ground(float top = 0.0f) {
        return staticBox("Ground", {0.0f, top - 0.5f, 0.0f}, {400.0f, 1.0f, 400.0f});
    }
    engine::RigidBody* dynamicBox(const std::string& name, const glm::vec3& position, const glm::vec3& size, float mass) {
        engine::SceneObject* o = object(name, position);
        o->addComponent<engine::BoxCollider>()->setSize(size);
        auto* rb = o->addComponent<engine::RigidBody>();
        rb->setMass(mass);
        return rb;
    }
    // A dynamic body whose collider is the convex hull of a box's eight corners,
    // the kind of collider car bodies have.
    static engine::MeshPtr boxMesh(const glm::vec3& size) {
        auto m = std::make_shared<engine::Mesh>();
        const glm::vec3 h = size * 0.5f;
        for (float x : {-h.x, h.x})
            for (float y : {-h.y, h.y})
                for (float z : {-h.z, h.z}) m->vertices.emplace_back(x, y, z);
        return m;
    }
    engine::RigidBody* dynamicHull(const std::string& name, const glm::vec3& position, const glm::vec3& size, float mass) {
        engine::SceneObject* o = object(name, position);
        auto* mc = o->addComponent<engine::MeshCollider>();
        mc->setSharedMesh(boxMesh(size));
        mc->setConvex(true);
        auto* rb = o->addComponent<engine::RigidBody>();
        rb->setMass(mass);
        return rb;
    }
    engine::RigidBody* dynamicSphere(const std::string& name, const glm::vec3& position, float radius, float mass) {
        engine::SceneObject* o = object(name, position);
        o->addComponent<engine::SphereCollider>()->setRadius(radius);
        auto* rb = o->addComponent<engine::RigidBody>();
        rb->setMass(mass);
        return rb;
    }

    // Runs fixed steps (fixed-step callbacks, then the physics step) for `seconds`.
    void simulate(float seconds) {
        const int steps = static_cast<int>(std::lround(seconds / dt()));
        for (int i = 0; i < steps; ++i) stepOnce();
    }
    void stepOnce() {
        scene.runStarts();
        engine::Time::beginFixedStep();
        scene.runFixedStep();
        engine::Time::endFixedStep();
    }

    engine::Scene scene;
};


}  // namespace physics_testing
