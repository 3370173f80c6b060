/*
 * Measures each available car in a hand-brake turn and in a series of crashes, adds general
 * figures and one seeded headless race, and writes it all as an HTML page. collectReport fills a
 * ReportData in a fixed order and gives up at the first failure, which runReport turns into an
 * exit status. The race writes a telemetry file, from which traceRace takes the winner's lap
 * before the file is removed.
 */
#include "app/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/damage_telemetry.h"
#include "app/headless_runner.h"
#include "app/player_car.h"
#include "app/race_route.h"
#include "app/report_page.h"
#include "app/scripted_driver.h"
#include "app/test_drive.h"
#include "damage/breakable/detachable_object.h"
#include "damage/breakable/vehicle_damage_controller.h"
#include "damage/damageable_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_loop.h"
#include "foundation/settings.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace app {

namespace {

constexpr float kWallAhead = 176.0f;   // metres from the crash-test start to the wall
constexpr float kRunUp = 24.0f;        // metres before the wall a crash car is set going
constexpr float kAfterImpact = 2.5f;   // seconds the wreck settles before it is judged

// Empty entries and vehicles without a CarController are skipped. Without game settings the list
// is empty, and the report then has no turns or crashes.
std::vector<std::string> carNames() {
    std::vector<std::string> names;
    if (auto* gs = foundation::B::GameSettings())
        for (const auto& v : gs->AvailableVehicles)
            if (v)
                if (auto* c = v->getComponent<vehicle::CarController>()) names.push_back(c->VehicleName);
    return names;
}

// Missing keys count as no meshes or no displacement, so a line without damage data gives 0.
float largestDent(const nlohmann::json& line) {
    float dent = 0;
    for (const auto& m : line.value("meshes", nlohmann::json::array())) dent = std::max(dent, m.value("maxDisplacement", 0.0f));
    return dent;
}

}  // namespace

// Sets a car going towards the wall, holds its speed, recognises the hit by the loss of speed, and
// counts the damage once the wreck has settled. partsLost is only added to, so `out` must come in
// fresh.
bool measureCrash(const std::string& name, float speed, CrashResult& out, std::string& error) {
    // The clock and the random numbers are shared by the whole process; resetting them keeps
    // earlier runs from influencing this one.
    engine::Time::reset();
    engine::seedGlobalRandom(0);
    // Declared before the runtime it attaches to, so it is destroyed after it.
    engine::input::InputSystem input;
    input.addKeyboard();
    engine::Runtime runtime;
    input.attach(runtime);
    engine::installNullRenderer(runtime);
    if (!runtime.loadSceneNow("crash_test", &error)) return false;
    vehicle::CarController* car = preparePlayerCar(runtime.scene(), name, error);
    if (!car || !car->RB()) {
        // Keeps a message preparePlayerCar may have left; this one covers a failure that came
        // without any, such as a car with no body.
        if (error.empty()) error = "no car \"" + name + "\"";
        return false;
    }
    auto* driver = car->object().addComponent<ScriptedDriver>();
    out.car = car->VehicleName;
    out.targetSpeed = speed;
    // Put at the run-up's start before its body first steps (moved later, the wheels' and
    // the body's physics would part from the object), then on its springs.
    const glm::vec3 forward = car->transform().forward();
    // Moves the car 152 m ahead, which leaves the 24 m run-up.
    car->transform().setPosition(car->transform().position() + forward * (kWallAhead - kRunUp));
    for (int i = 0; i < 50; ++i) runtime.frame(kStep);
    // Given outright, so the short run-up need not be long enough to accelerate in: at 20 m/s it
    // lasts about 1.2 s.
    car->RB()->setVelocity(forward * speed);
    DamageTelemetry damage;
    nlohmann::json line;
    auto* controller = car->object().getComponent<damage::VehicleDamageController>();
    if (controller) damage.addTo(line, *controller);
    float last = speed;
    double hitAt = -1, t = 0;
    // A negative hitAt means no hit yet. A hit at 1.2 s ends the run at about 3.7 s; without one
    // it stops at 20 s.
    while (t < 20.0 && (hitAt < 0 || t < hitAt + kAfterImpact)) {
        // Held at the speed up to the wall, free from the hit on.
        driver->values = DriverValues{};
        // Half a pedal for each m/s of error: 1 m/s too slow gives throttle 0.5, and 2 m/s or more
        // gives full. The clamps keep the other pedal at 0.
        if (hitAt < 0) {
            const float v = car->CurrentSpeed();
            driver->values.acceleration = std::clamp((speed - v) * 0.5f, 0.0f, 1.0f);
            driver->values.brakeReverse = std::clamp((v - speed) * 0.5f, 0.0f, 1.0f);
        }
        runtime.frame(kStep);
        t += kStep;
        const float now = car->CurrentSpeed();
        // At a target of 20 m/s the hit is the first step below 14 m/s. By then the wall has
        // already slowed the car, so the speed of the step before is kept as the impact speed.
        if (hitAt < 0 && now < speed * 0.7f) {
            hitAt = t;
            out.impactSpeed = last;
        }
        last = now;
    }
    if (hitAt < 0) {
        error = out.car + " at " + std::to_string(static_cast<int>(speed)) + " m/s never reached the wall";
        return false;
    }
    if (controller) {
        damage.addTo(line, *controller);
        out.dentDepth = largestDent(line);
        for (const auto& d : controller->DetachableObjects)
            if (d && d->IsDetached()) ++out.partsLost;
    }
    // Detachable parts were counted above by whether they came off; the cast leaves them out here,
    // so one that is also dead is not counted twice.
    for (const auto* part : car->object().getComponentsInChildren<damage::DamageableObject>(true))
        if (part->IsDead() && !dynamic_cast<const damage::DetachableObject*>(part)) ++out.partsLost;
    return true;
}

// Gathers speed in a straight line, then records every wheel's sideways slip during and after the
// turn. Each slip series has one sample per entry in `t`.
bool measureHandBrakeTurn(const std::string& name, HandBrakeTurn& out, std::string& error) {
    TestDrive d;
    if (!d.start(name, error)) return false;
    out.car = d.car().VehicleName;
    // A missing wheel keeps its place as "?" and later gives slip 0, so the indices of names,
    // series and the car's wheels stay matched.
    for (const auto& w : d.car().Wheels) out.wheels.push_back(w ? w->object().name() : std::string("?"));
    out.slip.assign(out.wheels.size(), {});
    d.input().acceleration = 1;
    double t = 0;
    // 60 km/h is about 16.7 m/s. A car that has not reached it after 30 s starts the turn at the
    // speed it has.
    while (d.car().CurrentSpeed() < 60.0f / 3.6f && t < 30) {
        d.holdLine();
        d.step();
        t += kStep;
    }
    // Hand brake and full lock for 1.5 s, then straight on, off the throttle, for 2 s.
    for (double s = 0; s < 3.5; s += kStep) {
        const bool turning = s < 1.5;
        d.input().acceleration = turning ? 0.3f : 0.0f;
        d.input().handBrake = turning;
        d.input().horizontal = turning ? 1.0f : 0.0f;
        d.step();
        // Stamped with the time the step began, so the first sample reads 0 although one step has
        // been done.
        out.t.push_back(static_cast<float>(s));
        for (std::size_t i = 0; i < out.wheels.size(); ++i) {
            const vehicle::Wheel* w = d.car().Wheels[i].get();
            out.slip[i].push_back(w ? w->CurrentSidewaysSlip() : 0.0f);
        }
    }
    return true;
}

namespace {

// A route of fewer than three points or a race without finishing order gives an empty trace and
// still counts as success; only a scene or route that cannot be had is a failure.
bool traceRace(const std::string& telemetry, const std::string& sceneName, ReportData& out, std::string& error) {
    engine::Runtime probe;
    if (!probe.loadSceneNow(sceneName, &error)) return false;
    RacingRoute route;
    if (!findRacingRoute(probe.scene(), route, error)) return false;
    // The index in this path stands for the place on the lap, and the reference speeds are looked
    // up by it too, so they must be sampled at the same spacing.
    const std::vector<glm::vec3> path = sampleRoute(route.waypoints, route.looped, 1.0f);
    if (path.size() < 3 || out.race.order.empty()) return true;
    // The winner's second lap along the racing line, against its car's point-mass lap.
    const RacerResult& leader = out.race.order.front();
    RaceTrace& trace = out.trace;
    trace.racer = leader.name;
    trace.vehicle = leader.vehicle;
    const ReferenceResult* reference = nullptr;
    for (const auto& r : out.race.references)
        if (r.vehicle == leader.vehicle) reference = &r;
    std::ifstream in(telemetry);
    std::string text;
    int wraps = 0;
    long previous = -1;
    std::vector<double> cumulative(path.size(), 0.0);
    // Distance from the route's start to each point, summed from the real gaps rather than taken
    // as one metre per index.
    for (std::size_t i = 1; i < path.size(); ++i) cumulative[i] = cumulative[i - 1] + glm::length(path[i] - path[i - 1]);
    while (std::getline(in, text) && wraps < 3) {
        // Parsed without exceptions: a broken line comes back as discarded and is skipped, as are
        // other cars' lines.
        const auto line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || line.value("car", "") != leader.name) continue;
        const auto& p = line["pos"];
        if (!p.is_array() || p.size() != 3) continue;
        const glm::vec3 at(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        long nearest = 0;
        // Squared distances are enough to find the nearest point and save the root.
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < path.size(); ++i) {
            const float d2 = glm::dot(path[i] - at, path[i] - at);
            if (d2 < best) {
                best = d2;
                nearest = static_cast<long>(i);
            }
        }
        // A drop of more than half the path means the start was passed; a small slip backwards
        // does not. With 1000 points, going from 990 to 5 is a wrap and from 500 to 490 is not.
        if (previous >= 0 && previous - nearest > static_cast<long>(path.size() / 2)) ++wraps;
        previous = nearest;
        // Keeps what lies between the second and third wrap. A car that starts just short of the
        // route's start makes its first wrap as lap one begins, so two wraps mean lap two.
        if (wraps != 2) continue;
        trace.distance.push_back(static_cast<float>(cumulative[static_cast<std::size_t>(nearest)]));
        trace.speed.push_back(line.value("speed", 0.0f) * 3.6f);
        const auto& speeds = reference ? reference->lap.speeds : std::vector<float>{};
        // Metres per second become km/h. Without a reference for the vehicle, or past the end of
        // its speeds, the value is 0, which keeps the three series equally long.
        trace.reference.push_back(static_cast<std::size_t>(nearest) < speeds.size() ? speeds[static_cast<std::size_t>(nearest)] * 3.6f : 0.0f);
    }
    return true;
}

}  // namespace

bool collectReport(ReportData& out, std::string& error) {
    if (!measureFigures("", out.figures, error)) return false;
    // Lives until the function returns, so it covers the race as well as the car runs.
    engine::LogCapture quiet(true);  // the runs' own messages are not the report
    for (const auto& name : carNames()) {
        HandBrakeTurn turn;
        if (!measureHandBrakeTurn(name, turn, error)) return false;
        out.turns.push_back(std::move(turn));
        for (float speed : kCrashSpeeds) {
            CrashResult crash;
            if (!measureCrash(name, speed, crash, error)) return false;
            out.crashes.push_back(crash);
        }
    }
    // The seed is fixed so that the race does not draw a new one for each report, and the
    // reference laps asked for here are what traceRace compares the winner with.
    Options race;
    race.race = true;
    race.headless = true;
    race.scene = out.raceScene = kReportRaceScene;
    race.cars = kReportRaceCars;
    race.laps = kReportRaceLaps;
    race.reference = true;
    race.seed = 1;
    const auto telemetry = std::filesystem::temp_directory_path() / "sandbox-report-race.jsonl";
    race.telemetry = telemetry.string();
    const int status = runRace(race, &out.race);
    if (status != 0) {
        error = "the race could not be run (see above)";
        return false;
    }
    // The result is held until the file is gone, so a failed trace removes it too. With an error
    // code the removal cannot throw, and its failure does not spoil the report.
    const bool traced = traceRace(race.telemetry, race.scene, out, error);
    std::error_code ec;
    std::filesystem::remove(telemetry, ec);
    return traced;
}

// Returns 0 once the page is written and 2 when either the measuring or the writing fails.
int runReport(const Options& options) {
    registerAllTypes();
    ReportData data;
    std::string error;
    if (!collectReport(data, error)) {
        std::fprintf(stderr, "sandbox report: %s\n", error.c_str());
        return 2;
    }
    const std::filesystem::path dir = options.out.empty() ? std::filesystem::path(".") : std::filesystem::path(options.out);
    std::error_code ec;
    // A directory that already exists is no error, and the error code keeps a failure from
    // throwing here.
    std::filesystem::create_directories(dir, ec);
    const auto file = dir / "report.html";
    if (!writeReportPage(file.string(), data, error)) {
        std::fprintf(stderr, "sandbox report: %s\n", error.c_str());
        return 2;
    }
    std::printf("report written to %s\n", file.string().c_str());
    return 0;
}

}  // namespace app
