// The real game is deterministic through a crash: the crash-test scene with the
// hatchback driven into the wall, run twice headless with the same seed and
// frame time, has the same state after every fixed step (bodies, wheel spins,
// part health, dents, effects), not only at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "damage/damageable_object.h"
#include "engine/core/log.h"
#include "engine/simulation_hash.h"
#include "vehicle/car_controller.h"

namespace {

struct CrashRun {
    std::vector<std::uint64_t> hashes;  // after every fixed step
    std::uint64_t fixedSteps = 0;
    float topSpeed = 0;                 // m/s
    int deadParts = 0;                  // of the car, after the last step
};

// Full throttle from 0.2 s on, straight at the wall 176 m ahead (hit at about
// 10.6 s), then a reset of the wrecked car, which releases its tyre marks;
// `throttle` below 1 changes the run.
CrashRun driveIntoTheWall(float throttle) {
    const auto script = std::filesystem::temp_directory_path() / "determinism_drive.json";
    std::ofstream(script) << R"({"events": [{"at": 0.2, "Acceleration": )" << throttle
                          << R"(}, {"at": 11.5, "command": "ResetVehicle"}]})";
    app::Options o;
    o.headless = true;
    o.scene = "crash_test";
    o.car = "hatchback";
    o.drive = script.string();
    o.seconds = 12.0;
    o.seed = 11;
    o.frameDt = 1.0f / 60.0f;  // frames and fixed steps do not line up, as in a window
    CrashRun run;
    engine::LogCapture quiet;
    std::string error;
    const int status = app::runHeadless(o, nullptr, &error, [&run](engine::Runtime& runtime) {
        run.hashes.push_back(engine::simulationStateHash(runtime.scene()));
        auto cars = runtime.scene().findComponents<vehicle::CarController>();
        if (cars.empty()) return;
        run.topSpeed = std::max(run.topSpeed, cars.front()->CurrentSpeed());
        run.deadParts = 0;
        for (auto* part : cars.front()->object().getComponentsInChildren<damage::DamageableObject>(true))
            run.deadParts += part->IsDead() ? 1 : 0;
    });
    std::filesystem::remove(script);
    EXPECT_EQ(status, 0) << error;
    run.fixedSteps = run.hashes.size();
    return run;
}

// The first step whose state differs, or -1.
long firstDivergence(const CrashRun& a, const CrashRun& b) {
    const std::size_t n = std::min(a.hashes.size(), b.hashes.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a.hashes[i] != b.hashes[i]) return static_cast<long>(i);
    return a.hashes.size() == b.hashes.size() ? -1 : static_cast<long>(n);
}

TEST(CrashTestDeterminism, TwoRunsIntoTheWallAgreeAtEveryFixedStep) {
    const CrashRun first = driveIntoTheWall(1.0f);
    const CrashRun second = driveIntoTheWall(1.0f);
    EXPECT_EQ(first.fixedSteps, 600u);
    EXPECT_GT(first.topSpeed, 20.0f) << "the car got up to speed";
    EXPECT_GT(first.deadParts, 0) << "and the wall broke something";
    const long step = firstDivergence(first, second);
    EXPECT_EQ(step, -1) << "the runs part at fixed step " << step << " (" << static_cast<float>(step + 1) * 0.02f << " s)";

    // The hash is fine enough to see a run that differs from the first.
    const CrashRun lighterFoot = driveIntoTheWall(0.98f);
    EXPECT_NE(firstDivergence(first, lighterFoot), -1);
}

}  // namespace
