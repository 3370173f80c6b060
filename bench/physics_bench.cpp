// Physics costs: one fixed step with N four-wheel chassis driving on a plane,
// and rebuilding a convex mesh collider (as deformation does) from dense meshes.
//
//   build/bench/bench_physics_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/mesh/mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

using namespace engine;

namespace {

// A 1,200 kg car body with four wheels, driving in a circle so it never sleeps.
void addCar(Scene& scene, const glm::vec3& position) {
    // The root sits at the height of the wheel centres. The box spans 0.15 to 0.55 m above it, and
    // the wheels are children placed at its four corners.
    SceneObject* root = scene.createObject("Car");
    root->transform().setPosition(position);
    auto* box = root->addComponent<BoxCollider>();
    box->setSize({1.8f, 0.4f, 4.0f});
    box->setCenter({0.0f, 0.35f, 0.0f});
    auto* body = root->addComponent<RigidBody>();
    body->setMass(1200.0f);
    // Puts the centre of mass 0.25 m below the middle of the box.
    body->setCenterOfMass({0.0f, 0.1f, 0.0f});
    for (const glm::vec2 xz : {glm::vec2(-0.8f, 1.3f), glm::vec2(0.8f, 1.3f), glm::vec2(-0.8f, -1.3f), glm::vec2(0.8f, -1.3f)}) {
        SceneObject* o = scene.createObject("Wheel", root);
        o->transform().setLocalPosition({xz.x, 0.0f, xz.y});
        auto* w = o->addComponent<WheelCollider>();
        w->radius = 0.35f;
        w->suspensionDistance = 0.3f;
        w->configureSubsteps(40.0f, 13, 8);  // what the game's wheels ask for
        // Positive z is the front: the rear pair drives with 120 each and the front pair holds a
        // 20 degree steering angle, which keeps the car circling without further input.
        w->motorTorque = xz.y < 0.0f ? 120.0f : 0.0f;
        w->steerAngle = xz.y > 0.0f ? 20.0f : 0.0f;
    }
}

void BM_FixedStepWithCars(benchmark::State& state) {
    Time::reset();
    registerPhysicsTypes();
    const int cars = static_cast<int>(state.range(0));
    Scene scene;
    SceneObject* ground = scene.createObject("Ground");
    // The slab is 1 m thick, so lowering its centre by half a metre puts the driving surface at y
    // = 0.
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>()->setSize({2000.0f, 1.0f, 2000.0f});
    // Lays the cars out on the smallest square grid that holds them, 25 m apart. Ten cars give
    // side 4, so car 9 lands in column 1, row 2, at x = 25 and z = 50.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cars))));
    for (int i = 0; i < cars; ++i)
        addCar(scene, {25.0f * static_cast<float>(i % side), 0.6f, 25.0f * static_cast<float>(i / side)});
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    for (int i = 0; i < 100; ++i) world.step(0.02f);  // settled and driving
    // The world is not reset between iterations: each one continues the same drive from where the
    // last step left it.
    for (auto _ : state) world.step(0.02f);
    // Seconds per car and step (printed with an SI prefix: u = microseconds).
    state.counters["per_car"] = benchmark::Counter(static_cast<double>(cars),
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixedStepWithCars)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// Points on a bumpy sphere of about 1 m, like a dense car body mesh.
MeshPtr denseMesh(int vertices) {
    auto m = std::make_shared<Mesh>();
    for (int i = 0; i < vertices; ++i) {
        // Heights run evenly from just under 1 to just above -1. The half-step offset keeps y off
        // the poles: with 1000 vertices the first is 0.999, giving a ring radius r of about 0.045.
        // Turning phi by a fixed angle per point winds them into a spiral.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(vertices);
        const float r = std::sqrt(1.0f - y * y), phi = 2.39996323f * static_cast<float>(i);
        const float bump = 1.0f + 0.05f * std::sin(7.0f * phi) * std::cos(5.0f * y);
        // The bump scales each point by 0.95 to 1.05, and the half-axes of 2, 0.6 and 1 stretch
        // the sphere to roughly the proportions of a car. No triangles are filled in, as a convex
        // hull needs points alone.
        m->vertices.emplace_back(2.0f * bump * r * std::cos(phi), 0.6f * bump * y, 1.0f * bump * r * std::sin(phi));
    }
    return m;
}

// One reassignment of a deformed mesh and the rebuild it causes (hull, compound, mass).
void BM_ConvexColliderRebuild(benchmark::State& state) {
    Time::reset();
    registerPhysicsTypes();
    Scene scene;
    SceneObject* car = scene.createObject("Car");
    car->transform().setPosition({0.0f, 10.0f, 0.0f});
    auto* collider = car->addComponent<MeshCollider>();
    collider->setConvex(true);
    MeshPtr mesh = denseMesh(static_cast<int>(state.range(0)));
    collider->setSharedMesh(mesh);
    car->addComponent<RigidBody>()->setMass(1200.0f);
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    // There is no ground in this scene, so without gravity the body stays where it is. The step
    // that follows does the first build outside the timed loop.
    world.setGravity(glm::vec3(0.0f));
    world.step(0.02f);
    float dent = 0.0f;
    for (auto _ : state) {
        dent += 1e-4f;
        // The dent is taken from the already moved vertex, so the offsets add up: 0.0001, then
        // 0.0003, then 0.0006 in total.
        mesh->vertices[0].x -= dent;  // a deformation touches the data
        // The mesh is edited in place and its pointer stays the same. Detaching it first makes the
        // next call a real change of mesh instead of an assignment of the pointer already held.
        collider->setSharedMesh(nullptr);
        collider->setSharedMesh(mesh);
        world.syncNow();
    }
    state.counters["vertices"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ConvexColliderRebuild)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same for a static triangle mesh collider (BVH rebuild), for comparison.
void BM_StaticMeshColliderRebuild(benchmark::State& state) {
    Time::reset();
    registerPhysicsTypes();
    Scene scene;
    SceneObject* o = scene.createObject("Wall");
    auto* collider = o->addComponent<MeshCollider>();
    // A grid of n cells a side has (n + 1) squared vertices: 31 gives 1,024 and 70 gives 5,041,
    // close to the sizes of the convex benchmark.
    const int cells = static_cast<int>(state.range(0));
    auto mesh = std::make_shared<Mesh>();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) mesh->vertices.emplace_back(static_cast<float>(x), 0.0f, static_cast<float>(z));
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Here i is the cell's corner with the lowest x and z, and w is the length of a vertex
            // row, so i + w is its neighbour one row on. With 31 cells, x = 2 and z = 1 give i =
            // 34 and the triangles 34, 66, 35 and 35, 66, 67. Both wind the same way, with their
            // cross product pointing up.
            const auto i = static_cast<std::uint32_t>(z * (cells + 1) + x), w = static_cast<std::uint32_t>(cells + 1);
            mesh->triangles.insert(mesh->triangles.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
        }
    collider->setSharedMesh(mesh);
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    world.syncNow();
    for (auto _ : state) {
        collider->setSharedMesh(mesh);
        world.syncNow();
    }
    state.counters["vertices"] = static_cast<double>(mesh->vertices.size());
}
BENCHMARK(BM_StaticMeshColliderRebuild)->Arg(31)->Arg(70)->Unit(benchmark::kMicrosecond);

void BM_RaycastDown(benchmark::State& state) {
    Time::reset();
    registerPhysicsTypes();
    Scene scene;
    SceneObject* ground = scene.createObject("Ground");
    ground->transform().setPosition({0.0f, -0.5f, 0.0f});
    ground->addComponent<BoxCollider>()->setSize({2000.0f, 1.0f, 2000.0f});
    for (int i = 0; i < 100; ++i) addCar(scene, {25.0f * static_cast<float>(i % 10), 0.6f, 25.0f * static_cast<float>(i / 10)});
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    // One step brings the ground and the hundred cars into the world before the first ray. The
    // loop never steps again, so every ray meets the same scene.
    world.step(0.02f);
    RaycastHit hit;
    int i = 0;
    for (auto _ : state) {
        // Sweeps x from 0 to 249.75 m in quarter metres, then starts over. At z = 12 the rays fall
        // between the car rows at 0 and 25, whose bodies reach only 2 m from their centres, and
        // come down on the ground 1.5 m below their start.
        const float x = static_cast<float>(i++ % 1000) * 0.25f;
        benchmark::DoNotOptimize(world.raycast({x, 1.5f, 12.0f}, {0.0f, -1.0f, 0.0f}, hit, 2.0f));
    }
}
BENCHMARK(BM_RaycastDown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
