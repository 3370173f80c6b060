#include "app/race.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/headless_runner.h"
#include "app/lap_counter.h"
#include "app/race_route.h"
#include "app/telemetry.h"
#include "app/test_drive.h"
#include "engine/audio/audio_service.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "game/game_controller.h"
#include "vehicle/car_controller.h"

namespace app {

namespace {

// The grid alternates the two cars, the faster one on pole.
constexpr const char* kGridPrefabs[] = {"sportscar", "hatchback"};
constexpr const char* kRaceDriver = "RaceAIControl";
constexpr const char* kRaceConfig = "ai_race";
constexpr float kGridClearance = 4.0f;  // a scene car this close to a grid slot makes way for the racers

std::string vehicleOfPrefab(const std::string& prefab) {
    engine::SceneObject* templ = engine::resources().prefab(prefab);
    auto* car = templ ? templ->getComponent<vehicle::CarController>() : nullptr;
    return car ? car->VehicleName : std::string();
}

bool measureReferences(const RacingRoute& route, std::vector<ReferenceResult>& out, std::string& error) {
    const std::vector<glm::vec3> path = sampleRoute(route.waypoints, route.looped, 1.0f);
    for (const char* prefab : kGridPrefabs) {
        ReferenceResult r;
        r.vehicle = vehicleOfPrefab(prefab);
        if (r.vehicle.empty()) {
            error = std::string("no car prefab \"") + prefab + "\"";
            return false;
        }
        engine::LogCapture quiet(true);  // the test drive's own messages are not the result
        if (!measureAccelerationCurve(r.vehicle, r.curve, error)) return false;
        r.lap = referenceLap(path, route.looped, r.curve, GripLimits{});
        out.push_back(std::move(r));
    }
    return true;
}

struct Racer {
    engine::Handle<vehicle::CarController> car;
    RacerResult result;
    LapCounter laps;
    engine::Subscription resets;
    // The race driver: one that has switched itself off has given up, and its
    // car stands where it stopped.
    engine::Handle<engine::Component> driver;
    bool gaveUp = false;
};

}  // namespace

void sortRacers(std::vector<RacerResult>& racers) {
    std::stable_sort(racers.begin(), racers.end(), [](const RacerResult& a, const RacerResult& b) {
        if (a.finished != b.finished) return a.finished;
        if (a.finished) return a.finishTime < b.finishTime;
        if (a.laps.size() != b.laps.size()) return a.laps.size() > b.laps.size();
        return a.lastCrossing < b.lastCrossing;
    });
}

std::string formatRace(const RaceResult& race) {
    std::string s = "pos  car                          ";
    char cell[64];
    for (int i = 0; i < race.laps; ++i) {
        std::snprintf(cell, sizeof cell, "   lap %-2d", i + 1);
        s += cell;
    }
    s += "      best      total  resets\n";
    for (std::size_t p = 0; p < race.order.size(); ++p) {
        const RacerResult& r = race.order[p];
        std::snprintf(cell, sizeof cell, "%3zu  %-28s ", p + 1, (r.name + " (" + r.vehicle + ")").c_str());
        s += cell;
        for (int i = 0; i < race.laps; ++i) {
            if (static_cast<std::size_t>(i) < r.laps.size()) std::snprintf(cell, sizeof cell, "%9.2f", r.laps[static_cast<std::size_t>(i)]);
            else std::snprintf(cell, sizeof cell, "%9s", "-");
            s += cell;
        }
        if (r.laps.empty()) std::snprintf(cell, sizeof cell, "%10s", "-");
        else std::snprintf(cell, sizeof cell, "%10.2f", *std::min_element(r.laps.begin(), r.laps.end()));
        s += cell;
        if (r.finished) std::snprintf(cell, sizeof cell, "%11.2f", r.finishTime);
        else std::snprintf(cell, sizeof cell, "%11s", "gave up");
        s += cell;
        std::snprintf(cell, sizeof cell, "%8d\n", r.resets);
        s += cell;
    }
    const double carSeconds = race.simulated * static_cast<double>(race.order.size());
    std::snprintf(cell, sizeof cell, "%zu car%s, %d lap%s: ", race.order.size(), race.order.size() == 1 ? "" : "s", race.laps,
                  race.laps == 1 ? "" : "s");
    s += cell;
    char tail[160];
    std::snprintf(tail, sizeof tail, "%.1f s raced in %.2f s of CPU, %.1f car-simulated s per CPU s\n", race.simulated,
                  race.cpuSeconds, race.cpuSeconds > 0 ? carSeconds / race.cpuSeconds : 0.0);
    s += tail;
    return s;
}

std::string formatReference(const std::string& route, const std::vector<ReferenceResult>& references) {
    char line[200];
    std::string s;
    const double length = references.empty() ? 0.0 : references.front().lap.length;
    std::snprintf(line, sizeof line,
                  "reference lap of %s (%.0f m): a point mass with 0.8 g lateral grip, 0.8 g braking and the car's "
                  "full-throttle acceleration\n",
                  route.c_str(), length);
    s += line;
    s += "car          top speed     lap time   average    slowest\n";
    for (const auto& r : references) {
        std::snprintf(line, sizeof line, "%-12s %6.1f km/h %9.2f s %6.1f km/h %6.1f km/h\n", r.vehicle.c_str(),
                      r.curve.topSpeed * 3.6, r.lap.time, r.lap.time > 0 ? r.lap.length / r.lap.time * 3.6 : 0.0,
                      r.lap.minSpeed * 3.6);
        s += line;
    }
    return s;
}

int runRace(const Options& options, RaceResult* out) {
    registerAllTypes();
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "sandbox race: %s\n", message.c_str());
        return 2;
    };
    const std::string sceneName = options.scene.empty() ? "circuit" : options.scene;

    std::vector<ReferenceResult> references;
    if (options.reference) {
        // Measured first: each test drive loads its own scene.
        engine::Runtime probe;
        std::string error;
        if (!probe.loadSceneNow(sceneName, &error)) return fail(error);
        RacingRoute route;
        if (!findRacingRoute(probe.scene(), route, error)) return fail("scene \"" + sceneName + "\": " + error);
        if (!measureReferences(route, references, error)) return fail(error);
        std::printf("%s", formatReference(route.object->name(), references).c_str());
        if (options.cars == 0) return 0;
    }

    // Nobody listens to a race or reads its sound requests: the log stays off
    // while it runs (the cars' sounds still run, so a race plays the same).
    const engine::audio::RequestLogOff soundLogOff;

    engine::Time::reset();
    engine::seedGlobalRandom(options.seed.value_or(0));
    engine::input::InputSystem input;  // no hardware: the race has no player input
    input.addKeyboard();
    input.addMouse();
    engine::Runtime runtime;
    input.attach(runtime);
    // Nobody watches a race: nothing is drawn and nothing is seen. Left with a
    // renderer's visibility pass, the cars the camera would see would have their
    // wheels' meshes placed, their tyre smoke and sparks emitted and their
    // collision sounds chosen every frame, none of which the cars feel.
    runtime.setDrawsPictures(false);
    std::string error;
    if (!runtime.loadSceneNow(sceneName, &error)) return fail(error);
    engine::Scene& scene = runtime.scene();
    RacingRoute route;
    LapGate gate;
    if (!findRacingRoute(scene, route, error) || !findStartLine(scene, gate, error))
        return fail("scene \"" + sceneName + "\": " + error);
    if (!engine::typeRegistry().hasComponent(kRaceDriver) || !engine::typeRegistry().hasComponent("AIPath"))
        return fail("this program has no AI drivers (RaceAIControl, AIPath), so there is nobody to race");
    if (std::none_of(route.object->components().begin(), route.object->components().end(),
                     [](const auto& c) { return std::string(c->typeName()) == "AIPath"; }))
        return fail("the racing route \"" + route.object->name() + "\" has no AIPath");
    const auto grid = scene.findAllWithTag("Respawn");
    if (grid.size() < static_cast<std::size_t>(options.cars))
        return fail("scene \"" + sceneName + "\" has " + std::to_string(grid.size()) + " grid slots (tag \"Respawn\"), " +
                    std::to_string(options.cars) + " cars asked for");

    // The scene's own cars on the grid (the player's) make way for the racers.
    for (vehicle::CarController* car : scene.findComponents<vehicle::CarController>())
        for (engine::SceneObject* slot : grid)
            if (glm::length(car->transform().position() - slot->transform().position()) < kGridClearance) {
                scene.destroy(car->object());
                break;
            }

    std::vector<std::unique_ptr<Racer>> racers;
    for (int i = 0; i < options.cars; ++i) {
        const char* prefab = kGridPrefabs[i % 2];
        engine::SceneObject* templ = engine::resources().prefab(prefab);
        if (!templ) return fail(std::string("no car prefab \"") + prefab + "\"");
        engine::SceneObject* slot = grid[static_cast<std::size_t>(i)];
        engine::SceneObject* copy = scene.clone(*templ, slot->transform().position(), slot->transform().rotation());
        auto* car = copy ? copy->getComponent<vehicle::CarController>() : nullptr;
        if (!car) return fail(std::string("the prefab \"") + prefab + "\" is not a car");
        char name[32];
        std::snprintf(name, sizeof name, "Racer%02d", i + 1);
        copy->setName(name);
        // Added by name, so the tool builds without the AI library; its fields
        // are read as a scene entry would be, the route by a local id.
        engine::ReadContext ctx(std::string("race grid slot ") + std::to_string(i + 1));
        ctx.ids()[1] = route.object;
        const engine::Json entry = {{"type", kRaceDriver},
                                    {"fields", {{"AIConfigAsset", {{"asset", kRaceConfig}}}, {"AIPath", {{"id", 1}}}}}};
        engine::Component* driver = engine::applyComponentEntry(*copy, entry, ctx, false);
        ctx.runDeferred();
        if (!driver || ctx.problems() > 0) return fail("cannot set up the race driver (see the messages above)");

        auto racer = std::make_unique<Racer>(
            Racer{engine::Handle<vehicle::CarController>(car), {}, LapCounter(gate), {}, engine::Handle<engine::Component>(driver), false});
        racer->result.name = name;
        racer->result.vehicle = car->VehicleName;
        Racer* raw = racer.get();
        racer->resets = car->ResetVehicleAction.subscribe([raw] { ++raw->result.resets; });
        racers.push_back(std::move(racer));
    }

    // Nothing draws a headless race: its particles (smoke, sparks, dust) would
    // only be simulated and tested against the cameras every frame for nobody.
    // They feed nothing back into the cars, so the race is the same without them.
    for (engine::ParticleSystem* particles : scene.findComponents<engine::ParticleSystem>(true)) particles->setEnabled(false);

    // The player's rig goes with the first racer, which it follows without
    // driving it; left to itself the game controller would hand the scene's
    // next car, the waiting pursuit car, to a player who never drives it.
    if (auto* controller = game::GameController::Instance(); controller && !racers.empty())
        controller->AllCars.insert(controller->AllCars.begin(), racers.front()->car);

    TelemetryWriter* telemetry = nullptr;
    if (!options.telemetry.empty()) {
        telemetry = &scene.system<TelemetryWriter>();
        if (!telemetry->open(options.telemetry, error)) return fail(error);
    }

    // A car that goes this long without completing a lap has given up: a lap at
    // an average of 8 m/s, with half a minute to spare.
    double routeLength = 0;
    for (std::size_t i = 1; i < route.waypoints.size(); ++i) routeLength += glm::length(route.waypoints[i] - route.waypoints[i - 1]);
    const double giveUpAfter = routeLength / 8.0 + 30.0;

    // Setting the race up, like loading the scene, is done before the race's own
    // clock starts: the start pass of every component (each driver finds its
    // place on the route, each car readies its damage and sounds) and the
    // physics world's first sync, which builds the racers' collision shapes
    // (their hulls are the costly part). Left to themselves they would land in
    // the first frame, the shapes in its first query or step.
    scene.runStarts();
    scene.system<engine::PhysicsWorld>().syncNow();

    const std::clock_t c0 = std::clock();
    double t = 0;
    for (;;) {
        runtime.frame(kStep);
        t += kStep;
        bool running = false;
        for (auto& r : racers) {
            if (r->result.finished || r->gaveUp) continue;
            vehicle::CarController* car = r->car.get();
            engine::Component* driver = r->driver.get();
            if (!car || !driver || !driver->enabled()) {  // replaced by a respawn, or its driver gave up
                r->gaveUp = true;
                continue;
            }
            if (r->laps.update(t, car->transform().position())) {
                r->result.laps = r->laps.lapTimes();
                r->result.lastCrossing = r->laps.crossings().back();
                if (r->laps.lapsCompleted() >= options.laps) {
                    r->result.finished = true;
                    r->result.finishTime = r->result.lastCrossing;
                }
            }
            const double since = r->laps.crossings().empty() ? t : t - r->laps.crossings().back();
            if (!r->result.finished && since > giveUpAfter) r->gaveUp = true;
            running = running || (!r->result.finished && !r->gaveUp);
        }
        if (!running) break;
    }
    if (telemetry && !telemetry->close(error)) return fail(error);

    RaceResult result;
    result.references = references;
    result.laps = options.laps;
    result.simulated = t;
    result.cpuSeconds = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    for (auto& r : racers) result.order.push_back(r->result);
    sortRacers(result.order);
    std::printf("%s", formatRace(result).c_str());
    if (out) *out = std::move(result);
    return 0;
}

}  // namespace app
