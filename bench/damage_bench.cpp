// Deformation costs on one car body: one contact's SetDamage (the vertex pass
// around a 15 m/s head-on hit) and FinalizeDamage with the convex body collider
// rebuilt from the dented mesh, on 5,000- and 20,000-vertex bodies.
//
//   build/bench/bench_damage_bench

#include <benchmark/benchmark.h>

#include <memory>

#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "foundation/game_controller_base.h"

namespace {

class BenchDrivingScene : public foundation::GameControllerBase {
    SANDBOX_COMPONENT(BenchDrivingScene)
};

// A 2 x 1.4 x 4.4 m box whose faces are grids: 6 (d + 1)^2 vertices.
engine::MeshPtr bodyMesh(int divisions) { return engine::makeBoxMesh({2.0f, 1.4f, 4.4f}, divisions); }

// Divisions for about 5,000 and 20,000 vertices.
int divisionsFor(long vertices) { return vertices <= 5000 ? 28 : 57; }

struct Car {
    engine::Scene scene;
    damage::VehicleDamageController* controller = nullptr;

    explicit Car(int divisions) {
        engine::Time::reset();
        scene.createObject("GameController")->addComponent<BenchDrivingScene>();
        engine::SceneObject* root = scene.createStaged("Car");
        root->addComponent<engine::RigidBody>()->setMass(1200);
        controller = root->addComponent<damage::VehicleDamageController>();
        controller->DamageDistanceCurve = engine::AnimationCurve({{0, 1, -2, -2}, {1, 0, 0, 0}});
        engine::SceneObject* body = scene.createStaged("Body", root);
        body->addComponent<engine::MeshFilter>()->setSharedMesh(bodyMesh(divisions));
        body->addComponent<engine::MeshCollider>()->setConvex(true);
        scene.bringToLife({root});
        scene.runStarts();
        scene.system<engine::PhysicsWorld>().syncNow();
    }
    std::size_t vertices() const { return controller->DamageableMeshes[0].Verts.size(); }
};

// Nose-on at 15 m/s: radius 0.9 m, a few hundred to a few thousand vertices moved.
const damage::DamageData kHit{{0.0f, 0.0f, 2.2f}, {0.0f, 0.0f, -15.0f}, {0.0f, 0.0f, -1.0f}, 1.0f};

// Every hit lands on an undented body, so the dent does not run out of reach.
// Putting the vertices back is left out of the time, and stopping the clock
// costs about as much as a tenth of the 5,000-vertex hit, so the clock stops
// once per batch of cars: restore them all, then one hit on each.
void BM_SetDamage(benchmark::State& state) {
    engine::LogCapture quiet;
    constexpr int kCars = 8;
    std::vector<std::unique_ptr<Car>> cars;
    for (int c = 0; c < kCars; ++c) cars.push_back(std::make_unique<Car>(divisionsFor(state.range(0))));
    const std::vector<glm::vec3> undented = cars[0]->controller->DamageableMeshes[0].Verts;
    while (state.KeepRunningBatch(kCars)) {
        state.PauseTiming();
        for (auto& car : cars) car->controller->DamageableMeshes[0].Verts = undented;
        state.ResumeTiming();
        for (auto& car : cars) car->controller->SetDamage(kHit);
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = static_cast<double>(cars[0]->vertices());
}
BENCHMARK(BM_SetDamage)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// FinalizeDamage of one dent, once per iteration; with `syncPhysics` also the
// hull rebuild that the reassigned collider triggers before the next physics step.
void measureFinalize(benchmark::State& state, Car& car, bool syncPhysics) {
    engine::PhysicsWorld& world = car.scene.system<engine::PhysicsWorld>();
    car.controller->SetDamage(kHit);
    for (auto _ : state) {
        car.controller->DamageableMeshes[0].Damaged = true;
        car.controller->FinalizeDamage();
        if (syncPhysics) world.syncNow();
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = static_cast<double>(car.vertices());
}

// Write-back of the vertices, normals and bounds, then the hull rebuild.
void BM_FinalizeDamageWithColliderRebuild(benchmark::State& state) {
    engine::LogCapture quiet;
    Car car(divisionsFor(state.range(0)));
    measureFinalize(state, car, true);
}
BENCHMARK(BM_FinalizeDamageWithColliderRebuild)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same without normals: what a car that keeps its normals pays.
void BM_FinalizeDamageWithoutNormals(benchmark::State& state) {
    engine::LogCapture quiet;
    Car car(divisionsFor(state.range(0)));
    car.controller->CalculateNormals = false;
    measureFinalize(state, car, true);
}
BENCHMARK(BM_FinalizeDamageWithoutNormals)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Only the mesh write-back (vertices, normals, bounds), no collider: the rest of
// the first figure is the hull rebuild.
void BM_FinalizeDamageMeshOnly(benchmark::State& state) {
    engine::LogCapture quiet;
    Car car(divisionsFor(state.range(0)));
    car.controller->DamageableMeshes[0].MeshCollider.reset();
    measureFinalize(state, car, false);
}
BENCHMARK(BM_FinalizeDamageMeshOnly)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
