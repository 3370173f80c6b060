#pragma once
// Small vehicles to crash: a live scene registered as a driving scene, a body
// with a deformable mesh, and helpers to build meshes and collision reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "damage/breakable/detachable_object.h"
#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "foundation/game_controller_base.h"

namespace breakable_testing {

// The registration that makes a scene a driving scene, without the game flow.
class DrivingScene : public foundation::GameControllerBase {
    SANDBOX_COMPONENT(DrivingScene)
};

// A flat grid of vertices in the plane z = `z`, x and y in steps of `step` over
// [x0, x1] x [y0, y1]. Steps that are powers of two keep every coordinate exact.
inline engine::MeshPtr gridMesh(float x0, float x1, float y0, float y1, float z, float step) {
    auto mesh = std::make_shared<engine::Mesh>();
    const int nx = static_cast<int>((x1 - x0) / step + 0.5f) + 1;
    const int ny = static_cast<int>((y1 - y0) / step + 0.5f) + 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) mesh->vertices.push_back({x0 + static_cast<float>(i) * step, y0 + static_cast<float>(j) * step, z});
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const auto a = static_cast<std::uint32_t>(j * nx + i), b = a + 1, c = a + static_cast<std::uint32_t>(nx), d = c + 1;
            mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
        }
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

// A collision report as the engine would deliver it to the vehicle.
inline engine::Collision report(const glm::vec3& relativeVelocity, std::vector<engine::ContactPoint> contacts,
                                const glm::vec3& impulse = glm::vec3(0.0f), engine::RigidBody* other = nullptr) {
    engine::Collision c;
    c.relativeVelocity = relativeVelocity;
    c.impulse = impulse;
    c.rigidbody = other;
    c.contacts = std::move(contacts);
    return c;
}
inline engine::ContactPoint contact(const glm::vec3& point, const glm::vec3& normal) {
    engine::ContactPoint p;
    p.point = point;
    p.normal = normal;
    return p;
}

class BreakableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        // Registered at once, before any vehicle is created.
        gc = scene().createObject("GameController");
        gc->addComponent<DrivingScene>();
    }

    engine::Scene& scene() { return runtime.scene(); }
    engine::PhysicsWorld& world() { return scene().system<engine::PhysicsWorld>(); }

    // Moves game time on without running a frame (for reports delivered by hand).
    static void advance(float seconds) { engine::Time::beginFrame(seconds); }

    // A staged vehicle root with a body of `mass` kg and a deformation controller.
    engine::SceneObject* stagedCar(const std::string& name, float mass = 1000.0f) {
        engine::SceneObject* root = scene().createStaged(name);
        auto* rb = root->addComponent<engine::RigidBody>();
        rb->setMass(mass);
        root->addComponent<damage::VehicleDamageController>();
        return root;
    }
    engine::SceneObject* meshChild(engine::SceneObject* parent, const std::string& name, engine::MeshPtr mesh,
                                   const glm::vec3& localPosition = glm::vec3(0.0f)) {
        engine::SceneObject* o = parent->scene().createStaged(name, parent);
        o->transform().setLocalPosition(localPosition);
        o->addComponent<engine::MeshFilter>()->setSharedMesh(std::move(mesh));
        return o;
    }
    // Brings the staged roots to life and runs their start.
    void start(std::vector<engine::SceneObject*> roots) {
        scene().bringToLife(roots);
        scene().runStarts();
    }

    engine::LogCapture log;
    engine::Runtime runtime;
    engine::SceneObject* gc = nullptr;
};

}  // namespace breakable_testing
