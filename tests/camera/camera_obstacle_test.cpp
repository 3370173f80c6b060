// The obstacle test of the camera rig: the view stays out of every collider of
// the scene (walls, the ground, other cars) but sees through the followed car,
// keeps its near plane clear of a wall that the ray only grazes, and is never
// put behind the pivot.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera/camera_controller.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/render_types.h"
#include "vehicle/car_controller.h"

using camera::CameraController;

namespace {

constexpr int kObstacleLayer = 8;
const glm::vec3 kPivot{0.0f, 1.0f, 0.0f};

// A car that does not drive: its pose and bounds are all the camera reads.
class ParkedCar : public vehicle::CarController {
public:
    void onFixedStep() override {}
    // As the car measures its drawn meshes (it has none here).
    void fit(const engine::Bounds& b) { _Bounds = b; }
};

class CameraObstacles : public ::testing::Test {
public:
    void SetUp() override {
        engine::Time::reset();
        engine::registerPhysicsTypes();
        engine::registerRenderTypes();
    }

    engine::SceneObject* box(const std::string& name, const glm::vec3& at, const glm::vec3& size, int layer = 0,
                             engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = runtime.scene().createObject(name, parent);
        o->setLayer(layer);
        o->transform().setPosition(at);
        o->addComponent<engine::BoxCollider>()->setSize(size);
        return o;
    }
    // The followed car: a kinematic body round the pivot, as the shipped cars are
    // laid out (root on the vehicle layer, colliders on children of layer 0).
    ParkedCar* followedCar() {
        engine::SceneObject* o = runtime.scene().createObject("Car");
        o->setLayer(9);
        o->transform().setPosition(kPivot - glm::vec3(0, 0.5f, 0));
        o->addComponent<engine::RigidBody>()->setKinematic(true);
        auto* car = static_cast<ParkedCar*>(o->addComponent(std::make_unique<ParkedCar>()));
        box("Body", kPivot, {1.8f, 1.4f, 4.2f}, 0, o);
        car->fit(engine::Bounds(glm::vec3(0, 0.5f, 0), {1.8f, 1.4f, 4.2f}));
        return car;
    }
    // Pivot -> yaw -> pitch -> view -> camera, the view's base at `local` from the pivot.
    CameraController* rig(ParkedCar* car, const glm::vec3& local) {
        engine::SceneObject* root = runtime.scene().createStaged("CameraRig");
        root->transform().setPosition(kPivot);
        engine::SceneObject* yaw = runtime.scene().createStaged("Yaw", root);
        engine::SceneObject* pitch = runtime.scene().createStaged("Pitch", yaw);
        engine::SceneObject* view = runtime.scene().createStaged("View", pitch);
        engine::SceneObject* camObject = runtime.scene().createStaged("Camera", view);
        auto* cam = camObject->addComponent<engine::Camera>();
        cam->nearPlane = 0.1f;
        auto* c = root->addComponent<CameraController>();
        c->HorizontalRotation = yaw;
        c->VerticalRotation = pitch;
        c->CameraViewTransform = view;
        c->MainCamera = cam;
        c->ObstacleMask = engine::LayerMask::of(0) | engine::LayerMask::of(kObstacleLayer);
        CameraController::CameraPreset p;
        engine::SceneObject* marker = runtime.scene().createStaged("Marker", pitch);
        marker->transform().setLocalPosition(local);
        p.MinCameraLocalPosition = marker;
        p.EnableShake = false;
        c->CameraPresets.push_back(p);
        runtime.scene().bringToLife({root});
        EXPECT_TRUE(c->Initialize(car));
        c->UpdateActiveCamera(true);
        return c;
    }

    engine::LogCapture log;
    engine::Runtime runtime;
};

TEST_F(CameraObstacles, ViewStaysOutOfTheSceneAndSeesThroughItsOwnCar) {
    const glm::vec3 behind{0.0f, 1.0f, -5.0f};  // the chase view: up and back
    const glm::vec3 dir = glm::normalize(behind);
    struct Case {
        const char* what;
        glm::vec3 local;  // the view's base, from the pivot
        std::function<void(CameraObstacles&, engine::SceneObject& car)> build;
        bool blocked;
        float expectedDistance;  // from the pivot; < 0: only the general rules apply
    };
    const Case cases[] = {
        {"open road", behind, [](CameraObstacles&, engine::SceneObject&) {}, false, glm::length(behind)},
        {"own spoiler and roof box on the ray", behind,
         [&](CameraObstacles& t, engine::SceneObject& car) {
             t.box("Spoiler", kPivot + dir * 1.8f, {1.6f, 0.3f, 0.6f}, 0, &car);
             t.box("RoofBox", kPivot + dir * 2.6f, {1.0f, 0.4f, 1.0f}, kObstacleLayer, &car);
         },
         false, glm::length(behind)},
        {"own loose door hanging on the ray", behind,
         [&](CameraObstacles& t, engine::SceneObject& car) {
             engine::SceneObject* door = t.box("Door", kPivot + dir * 2.2f, {1.2f, 1.0f, 0.1f}, 0, &car);
             door->addComponent<engine::RigidBody>()->setKinematic(true);
         },
         false, glm::length(behind)},
        {"wall across the ray", behind,
         [&](CameraObstacles& t, engine::SceneObject&) {
             engine::SceneObject* w = t.box("Wall", kPivot + dir * 3.0f, {10, 10, 0.2f}, kObstacleLayer);
             w->transform().setRotation(engine::lookRotation(dir));
         },
         true, 3.0f - 0.1f},
        {"wall the ray only grazes", behind,
         [&](CameraObstacles& t, engine::SceneObject&) {
             // Its face runs 8 cm beside the line from 3 m on: the ray misses, the near plane would not.
             const glm::vec3 side{1, 0, 0};
             engine::SceneObject* w = t.box("Pillar", kPivot + dir * 5.0f + side * 1.08f, {2, 3, 4}, kObstacleLayer);
             w->transform().setRotation(engine::lookRotation(dir));
         },
         true, -1.0f},
        {"panel cutting through the car itself", behind,
         [&](CameraObstacles& t, engine::SceneObject&) {
             // Only what lies past the car counts: nothing the view could do about this one.
             engine::SceneObject* w = t.box("TornPanel", kPivot + dir * 0.15f, {1.5f, 1.5f, 0.2f}, 0);
             w->transform().setRotation(engine::lookRotation(dir));
         },
         false, glm::length(behind)},
        {"ground behind and above the low view", {0.0f, -1.5f, -5.0f},
         [](CameraObstacles& t, engine::SceneObject&) {
             // A long road slab whose top is above where the low view would sit.
             t.box("Road", {0.0f, -0.5f, 0.0f}, {12.0f, 1.0f, 3000.0f});
         },
         true, -1.0f},
        {"another car's body on the ray", behind,
         [&](CameraObstacles& t, engine::SceneObject&) {
             engine::SceneObject* other = t.runtime.scene().createObject("OtherCar");
             other->setLayer(9);
             other->addComponent<engine::RigidBody>()->setKinematic(true);
             t.box("OtherBody", kPivot + dir * 3.5f, {1.8f, 1.4f, 0.6f}, 0, other);
         },
         true, -1.0f},
        {"collider on a layer outside the mask", behind,
         [&](CameraObstacles& t, engine::SceneObject&) { t.box("Ghost", kPivot + dir * 3.0f, {3, 3, 0.5f}, 5); }, false,
         glm::length(behind)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.scene().clear();
        ParkedCar* car = followedCar();
        c.build(*this, car->object());
        CameraController* cam = rig(car, c.local);
        engine::Transform& view = cam->CameraViewTransform->transform();
        const glm::vec3 rayDir = glm::normalize(c.local);
        const float radius = cam->ViewClearanceRadius();
        EXPECT_GE(radius, cam->DistanceToObstacle);

        EXPECT_EQ(cam->CheckObstacles(), c.blocked);
        const glm::vec3 offset = view.position() - kPivot;
        const float along = glm::dot(offset, rayDir);
        // On the ray, in front of the pivot by at least the clearance, never past the preset's place.
        EXPECT_LT(glm::length(offset - rayDir * along), 1e-4f);
        EXPECT_GE(along, radius - 1e-4f);
        EXPECT_LE(along, glm::length(c.local) + 1e-4f);
        if (c.expectedDistance >= 0.0f) {
            EXPECT_NEAR(along, c.blocked ? c.expectedDistance - radius : c.expectedDistance, 2e-3f);
        }
        // Nothing but the followed car within the clearance sphere of the view.
        auto& world = runtime.scene().system<engine::PhysicsWorld>();
        for (engine::Collider* hit : world.overlapSphere(view.position(), radius * 0.98f))
            EXPECT_TRUE(cam->IsOwnCollider(*hit)) << hit->object().name();
    }
}

TEST_F(CameraObstacles, BackedAgainstALowWallTheViewSwingsUpOverTheCar) {
    struct Case {
        const char* what;
        glm::vec3 size;
    };
    // A wall too tall to see over is cleared too: the view rises steeply over the car's tail.
    const Case cases[] = {{"low wall", {10, 2.2f, 0.3f}}, {"loose door standing at the tail", {1.2f, 1.6f, 0.1f}},
                          {"tall wall", {10, 40, 0.3f}}};
    const glm::vec3 behind{0.0f, 1.0f, -5.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.scene().clear();
        ParkedCar* car = followedCar();
        // The car's tail (2.1 m behind the pivot) touches it: pulled in on the ray, the view would be in the car.
        box("Wall", {0, c.size.y * 0.5f, kPivot.z - 2.1f - c.size.z * 0.5f}, c.size, kObstacleLayer);
        CameraController* cam = rig(car, behind);
        ASSERT_TRUE(cam->CheckObstacles());
        const engine::Transform& view = cam->CameraViewTransform->transform();
        const float radius = cam->ViewClearanceRadius();
        // Out of the car and the wall, above the car, still looking at it.
        for (engine::Collider* hit : runtime.scene().system<engine::PhysicsWorld>().overlapSphere(view.position(), radius * 0.98f))
            ADD_FAILURE() << "inside " << hit->object().name();
        EXPECT_GT(view.position().y, kPivot.y + 0.7f);
        EXPECT_GT(glm::dot(glm::normalize(kPivot - view.position()), view.forward()), 0.9f);
        EXPECT_GE(glm::distance(view.position(), kPivot), radius);
    }
}

TEST_F(CameraObstacles, LeanWithAccelerationStopsShortOfAWallBehindTheView) {
    ParkedCar* car = followedCar();
    const glm::vec3 behind{0.0f, 1.0f, -5.0f};
    const glm::vec3 dir = glm::normalize(behind);
    // A wall just past the view's base: the obstacle test alone finds nothing.
    engine::SceneObject* w = box("Wall", kPivot + dir * (glm::length(behind) + 0.6f), {10, 10, 0.2f}, kObstacleLayer);
    w->transform().setRotation(engine::lookRotation(dir));
    CameraController* cam = rig(car, behind);
    cam->CameraPresets[0].EnableGForceOffset = true;
    cam->CarSpeedDelta = 0.1f;  // x20: two metres back
    ASSERT_FALSE(cam->CheckObstacles());
    cam->ApplyGForce();
    const engine::Transform& view = cam->CameraViewTransform->transform();
    const float radius = cam->ViewClearanceRadius();
    auto& world = runtime.scene().system<engine::PhysicsWorld>();
    EXPECT_TRUE(world.overlapSphere(view.position(), radius * 0.98f, cam->ObstacleMask).empty());
    // It still leans back, up to the wall.
    EXPECT_GT(glm::length(view.position() - kPivot), glm::length(behind) + 0.2f);
}

// A headless run draws no picture: nothing is gained by keeping the view out of
// walls, so the view stays at the preset's place, the lean included, and the
// obstacle test of every frame costs nothing.
TEST_F(CameraObstacles, WithoutPicturesTheViewKeepsThePresetsPlaceBehindAWall) {
    ParkedCar* car = followedCar();
    const glm::vec3 behind{0.0f, 1.0f, -5.0f};
    const glm::vec3 dir = glm::normalize(behind);
    engine::SceneObject* w = box("Wall", kPivot + dir * 3.0f, {10, 10, 0.2f}, kObstacleLayer);
    w->transform().setRotation(engine::lookRotation(dir));
    CameraController* cam = rig(car, behind);
    cam->CameraPresets[0].EnableGForceOffset = true;
    cam->CarSpeedDelta = 0.1f;
    const engine::Transform& view = cam->CameraViewTransform->transform();
    for (bool pictures : {true, false}) {
        SCOPED_TRACE(pictures ? "pictures drawn" : "headless");
        runtime.setDrawsPictures(pictures);
        // As a frame does: the lean only when no obstacle pulled the view in.
        if (cam->CheckObstacles()) {
            EXPECT_TRUE(pictures);
            EXPECT_LT(glm::length(view.position() - kPivot), 3.0f);
            continue;
        }
        EXPECT_FALSE(pictures);
        EXPECT_LT(glm::length(view.position() - (kPivot + behind)), 1e-4f);
        cam->ApplyGForce();
        EXPECT_GT(glm::length(view.position() - kPivot), glm::length(behind) + 1.5f);  // leant back through the wall
    }
}

}  // namespace
