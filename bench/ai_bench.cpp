// The AI drivers' own work per car per fixed step (route sampling, progress,
// steering and pedals, their ray casts at their own intervals), for 1, 10 and
// 50 cars lapping a 2 km oval; the car physics they drive is stepped but not
// counted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/base_ai_control.h"
#include "app/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace {

using Json = nlohmann::json;

// Two 700 m straights joined by half circles of 100 m, turning right, with a
// waypoint every 10 m; cars spread evenly along it on the route line.
std::string writeOval(const char* driver, const char* asset, int cars) {
    const float pi = 3.14159265f, straight = 700, radius = 100;
    std::vector<glm::vec3> points;
    for (float z = 0; z < straight; z += 10) points.push_back({0, 0, z});
    for (int i = 0; i < 31; ++i) {
        const float a = pi - pi * static_cast<float>(i) / 31;
        points.push_back(glm::vec3(radius, 0, straight) + glm::vec3(std::cos(a), 0, std::sin(a)) * radius);
    }
    for (float z = straight; z > 0; z -= 10) points.push_back({2 * radius, 0, z});
    for (int i = 0; i < 31; ++i) {
        const float a = -pi * static_cast<float>(i) / 31;
        points.push_back(glm::vec3(radius, 0, 0) + glm::vec3(std::cos(a), 0, std::sin(a)) * radius);
    }
    Json waypoints = Json::array(), children = Json::array();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int id = 1000 + static_cast<int>(i);
        children.push_back({{"id", id}, {"name", "WP"}, {"position", {points[i].x, points[i].y, points[i].z}}});
        waypoints.push_back({{"Point", {{"id", id}}}, {"OvertakeZoneLeft", 3}, {"OvertakeZoneRight", 3}, {"SpeedLimit", 30}});
    }
    Json objects = Json::array({
        {{"name", "GameController"}, {"components", Json::array({{{"type", "GameController"}}})}},
        {{"name", "GroundDetection"},
         {"components", Json::array({{{"type", "GroundDetection"},
                                      {"fields", {{"DefaultGroundConfig", {{"asset", "ground_asphalt"}}}}}}})}},
        {{"name", "Pad"},
         {"position", {0, -0.5, 0}},
         {"components", Json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {3000, 1, 3000}}}}}})}},
        {{"id", 500},
         {"name", "Route"},
         {"components", Json::array({{{"type", "AIPath"}, {"fields", {{"Waypoints", waypoints}, {"AIConfigAsset", {{"asset", asset}}}}}}})},
         {"children", children}},
    });
    // First, so that the scene's player rig binds this car and leaves the drivers theirs.
    objects.push_back({{"id", 3000}, {"name", "Parked"}, {"prefab", "hatchback"}, {"position", {-60, 0.05, 350}}});
    for (int i = 0; i < cars; ++i) {
        const std::size_t k = points.size() * static_cast<std::size_t>(i) / static_cast<std::size_t>(cars);
        const glm::vec3 p = points[k], next = points[(k + 1) % points.size()];
        const float yaw = std::atan2(next.x - p.x, next.z - p.z) * 180 / pi;
        Json fields = {{"AIConfigAsset", {{"asset", asset}}}};
        // Pursuers chase the car ahead of them; a lone one a parked car off the oval.
        if (std::string(driver) == "PursuitAIControl") fields["TargetRB"] = {{"id", cars > 1 ? 2000 + (i + 1) % cars : 3000}};
        else fields["AIPath"] = {{"id", 500}};
        objects.push_back({{"id", 2000 + i},
                           {"name", "Car"},
                           {"prefab", i % 2 ? "sportscar" : "hatchback"},
                           {"position", {p.x, 0.05, p.z}},
                           {"rotation", {0, yaw, 0}},
                           {"components", Json::array({{{"type", driver}, {"fields", fields}}})}});
    }
    const auto path = std::filesystem::temp_directory_path() / "ai_bench_oval.json";
    std::ofstream(path) << Json{{"objects", objects}}.dump();
    return path.string();
}

void runDrivers(benchmark::State& state, const char* driver, const char* asset) {
    app::registerAllTypes();
    engine::LogCapture quiet;
    engine::Time::reset();
    engine::Runtime runtime;
    const int cars = static_cast<int>(state.range(0));
    if (!runtime.loadSceneNow(writeOval(driver, asset, cars))) {
        state.SkipWithError("the oval did not load");
        return;
    }
    for (int i = 0; i < 100; ++i) runtime.frame(0.02f);  // under way
    // The drivers leave the frame loop's callbacks; each step they run here,
    // timed, right before the car physics of that step.
    std::vector<ai::BaseAIControl*> drivers = runtime.scene().findComponents<ai::BaseAIControl>();
    if (static_cast<int>(drivers.size()) != cars) {  // the parked car has none
        state.SkipWithError("not every car has a driver");
        return;
    }
    for (ai::BaseAIControl* d : drivers) d->setEnabled(false);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (ai::BaseAIControl* d : drivers) d->onFixedStep();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        runtime.frame(0.02f);
    }
    state.counters["cars"] = cars;
    state.counters["per_car"] = benchmark::Counter(static_cast<double>(cars),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RaceAIFixedStep(benchmark::State& state) { runDrivers(state, "RaceAIControl", "ai_race"); }
void BM_DriftAIFixedStep(benchmark::State& state) { runDrivers(state, "DriftAIControl", "ai_drift"); }
void BM_PursuitAIFixedStep(benchmark::State& state) { runDrivers(state, "PursuitAIControl", "ai_pursuit"); }

BENCHMARK(BM_RaceAIFixedStep)->Arg(1)->Arg(10)->Arg(50)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriftAIFixedStep)->Arg(1)->Arg(10)->Arg(50)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PursuitAIFixedStep)->Arg(1)->Arg(10)->Arg(50)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
