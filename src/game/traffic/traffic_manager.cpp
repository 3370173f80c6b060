/*
 * Keeps a fixed pool of cloned cars and moves them on and off the lanes by switching their objects
 * active or inactive. Start builds the pool, finds where the lanes meet the junctions, then limits
 * the wanted density to the pool. After that the fixed step does the work at intervals: it
 * recycles distant cars, compares the active count with the target, and lets at most one car join
 * or retire. The drivers read the shared vehicle list and query the junctions from here while
 * steering themselves.
 */
#include "game/traffic/traffic_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/game_controller.h"
#include "game/traffic/traffic_car_control.h"

namespace traffic {

void TrafficManager::reflect(engine::Fields& f) {
    f("CarPrefabs", CarPrefabs);
    f("Lanes", Lanes);
    f("Junctions", Junctions);
    f("Paints", Paints);
    f("PoolSize", PoolSize);
    f("TargetDensity", TargetDensity);
    f("CruiseSpeed", CruiseSpeed);
    f("JunctionRadius", JunctionRadius);
    f("HiddenDistance", HiddenDistance);
    f("RecycleDistance", RecycleDistance);
    f("SpawnSpacing", SpawnSpacing);
    f("ViewAngle", ViewAngle);
    f("CheckInterval", CheckInterval);
    f("Seed", Seed);
}

// The upper bound is the number of cars really built, so with 20 in the pool a request for 25
// becomes 20.
void TrafficManager::SetDensity(int density) { TargetDensity = std::clamp(density, 0, CarsInPool()); }

int TrafficManager::CurrentDensity() const {
    int n = 0;
    for (const auto& c : pool_)
        if (c && c->object().activeSelf()) ++n;
    return n;
}

// The order matters: the seed comes before any random draw, and the pool before SetDensity, which
// would otherwise clamp the target to 0.
void TrafficManager::onStart() {
    Register();
    random_.seed(static_cast<std::uint32_t>(Seed));
    BuildPool();
    for (const auto& lane : Lanes) {
        ai::AIPath* path = lane.get();
        if (!path || !path->CanBeDriven()) continue;
        for (const auto& j : Junctions) {
            if (!j) continue;
            const glm::vec3 c = j->transform().position();
            // The lane's nearest point to the junction, sampled every 2 m.
            float best = 1e9f, at = 0.0f;
            // Keeps only the closest sample, so a lane gets at most one entry per junction, and
            // none when it passes no nearer than JunctionRadius.
            for (float d = 0.0f; d < path->Length(); d += 2.0f) {
                const float g = glm::length(path->GetRoutePoint(d).Position - c);
                if (g < best) best = g, at = d;
            }
            if (best < JunctionRadius) laneJunctions_.push_back({path, at, c});
        }
    }
    SetDensity(TargetDensity);
}

void TrafficManager::onDestroy() { Unregister(); }

void TrafficManager::BuildPool() {
    std::vector<engine::SceneObject*> templates;
    // Templates without a CarController are dropped, since the driver added below steers through
    // one. With none left the pool stays empty and the fixed step does nothing.
    for (const auto& p : CarPrefabs)
        if (p && p->getComponent<vehicle::CarController>()) templates.push_back(p.get());
    if (templates.empty() || PoolSize <= 0) return;
    for (int i = 0; i < PoolSize; ++i) {
        engine::SceneObject* car = scene().clone(*templates[static_cast<std::size_t>(i) % templates.size()]);
        if (!car) continue;
        car->setName("Traffic" + std::to_string(i));
        if (!Paints.empty()) {
            // Paints repeat in turn: with 3 paints, cars 0, 3 and 6 share the first. Only
            // materials named "paint" are coloured.
            const engine::Color paint = Paints[static_cast<std::size_t>(i) % Paints.size()];
            for (auto* r : car->getComponentsInChildren<engine::Renderer>(true))
                for (auto& m : r->materials())
                    if (m && m->name == "paint") m->color = paint;
        }
        auto* driver = car->addComponent<TrafficCarControl>();
        driver->CruiseSpeed = CruiseSpeed;
        car->setActive(false);
        pool_.emplace_back(driver);
    }
}

// The list holds handles, so positions read through it are current; only its membership ages
// between refreshes. Readers must skip null entries.
void TrafficManager::RefreshVehicles() {
    vehicles_.clear();
    for (auto* v : scene().findComponents<vehicle::VehicleController>()) vehicles_.emplace_back(v);
    vehiclesAge_ = 0.0f;
}

// Errs towards "seen": walls between camera and point are not considered, only distance and the
// angle off the camera's axis. Cameras that are not active and enabled are ignored.
bool TrafficManager::Seen(const glm::vec3& point) const {
    if (auto* gc = game::GameController::Instance()) {
        for (const auto* car : {gc->PlayerCar1.get(), gc->PlayerCar2.get()})
            if (car && glm::length(car->transform().position() - point) < HiddenDistance) return true;
    }
    const float cosView = std::cos(glm::radians(ViewAngle));
    for (const auto* camera : scene().findComponents<engine::Camera>()) {
        if (!camera->isActiveAndEnabled()) continue;
        const glm::vec3 d = point - camera->transform().position();
        const float distance = glm::length(d);
        // Also keeps the division below away from a zero distance.
        if (distance < 1.0f) return true;
        if (distance < camera->farPlane && glm::dot(d / distance, camera->transform().forward()) > cosView) return true;
    }
    return false;
}

float TrafficManager::JunctionAhead(const ai::AIPath* lane, float distance, float range, glm::vec3& centre) const {
    float best = -1.0f;
    for (const LaneJunction& j : laneJunctions_) {
        if (j.lane != lane) continue;
        // Example of the wrap: on a 1000 m lane, from 980 m, a junction at 30 m gives -950, which
        // becomes 50 m ahead. One 5 m behind stays at -5 while the radius is 12, because the car
        // is still inside it.
        float ahead = j.distance - distance;
        if (ahead < -JunctionRadius) ahead += lane->Length();
        if (ahead > range || ahead < -JunctionRadius) continue;
        if (best < 0.0f || ahead < best) {
            best = ahead;
            centre = j.centre;
        }
    }
    return best;
}

bool TrafficManager::JunctionTaken(const glm::vec3& centre, const TrafficCarControl& self) const {
    for (const auto& handle : vehicles_) {
        const vehicle::VehicleController* v = handle.get();
        if (!v || !v->object().activeInHierarchy() || &v->object() == &self.object()) continue;
        if (glm::length(v->transform().position() - centre) > JunctionRadius) continue;
        // Traffic on the lanes through the junction drives its own line; anything else crosses it.
        const auto* driver = v->object().getComponent<TrafficCarControl>();
        // Any vehicle with a traffic driver is passed over, whichever lane it follows; a vehicle
        // without one, such as a player's car, takes the junction.
        if (!driver) return true;
    }
    return false;
}

// Draws up to 12 random places and uses the first that passes every test. False means no usable
// lane, no idle car or no fitting place; the next check tries again.
bool TrafficManager::TryJoin() {
    std::vector<ai::AIPath*> lanes;
    for (const auto& l : Lanes)
        if (l && l->CanBeDriven()) lanes.push_back(l.get());
    if (lanes.empty()) return false;
    TrafficCarControl* idle = nullptr;
    for (const auto& c : pool_)
        if (c && !c->object().activeSelf()) {
            idle = c.get();
            break;
        }
    if (!idle) return false;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int attempt = 0; attempt < 12; ++attempt) {
        // The modulo guards the index in case rounding makes the draw reach the lane count itself.
        ai::AIPath* lane = lanes[static_cast<std::size_t>(unit(random_) * static_cast<float>(lanes.size())) % lanes.size()];
        const float distance = unit(random_) * lane->Length();
        const ai::RoutePoint p = lane->GetRoutePoint(distance);
        // With the defaults a car joins within 665 m of a player, 35 m inside the recycling
        // distance.
        if (Seen(p.Position) || !NearAPlayer(p.Position, RecycleDistance - SpawnSpacing)) continue;
        bool clear = true;
        for (const auto& v : vehicles_)
            if (v && v->object().activeInHierarchy() &&
                glm::length(v->transform().position() - p.Position) < SpawnSpacing)
                clear = false;
        if (!clear) continue;
        engine::SceneObject& car = idle->object();
        const glm::vec3 direction = glm::length(p.Direction) > 0 ? p.Direction : glm::vec3(0, 0, 1);
        // Set down 0.3 m above the route point and turned by the level part of its direction, so
        // the car stands upright even on a slope.
        car.transform().setPositionAndRotation(p.Position + glm::vec3(0.0f, 0.3f, 0.0f),
                                               engine::lookRotation(glm::vec3(direction.x, 0.0f, direction.z)));
        // Placed before it is activated, so the driver has its lane and manager by its first step.
        idle->Place(this, lane, distance);
        car.setActive(true);
        if (auto* rb = car.getComponent<engine::RigidBody>()) {
            // Starts at 70% of the lower of cruise speed and lane limit: a limit of 10 m/s gives
            // 7. The limit counts as at least 2, so the car never starts at rest.
            rb->setVelocity(direction * std::min(CruiseSpeed, std::max(2.0f, p.SpeedLimit)) * 0.7f);
            rb->setAngularVelocity(glm::vec3(0.0f));
        }
        return true;
    }
    return false;
}

// Takes the first unseen active car in pool order. When all are seen none leaves, and a later
// check tries again.
bool TrafficManager::TryRetire() {
    for (const auto& c : pool_)
        if (c && c->object().activeSelf() && !Seen(c->transform().position())) {
            c->object().setActive(false);
            return true;
        }
    return false;
}

// With a game controller but no player car this is false, so no car can join.
bool TrafficManager::NearAPlayer(const glm::vec3& point, float distance) const {
    auto* gc = game::GameController::Instance();
    if (!gc) return true;  // no players: nowhere is far from them
    for (const auto* car : {gc->PlayerCar1.get(), gc->PlayerCar2.get()})
        if (car && glm::length(car->transform().position() - point) < distance) return true;
    return false;
}

void TrafficManager::Recycle() {
    for (const auto& c : pool_) {
        if (!c || !c->object().activeSelf()) continue;
        const glm::vec3 p = c->transform().position();
        // It joins again nearer the players. Cars join only well inside this
        // distance, so a car that has just joined is never sent back at once.
        if (!NearAPlayer(p, RecycleDistance) && !Seen(p)) c->object().setActive(false);
    }
}

void TrafficManager::onFixedStep() {
    if (pool_.empty()) return;
    vehiclesAge_ += engine::Time::fixedDeltaTime();
    // The age starts huge, so the first step fills the list; afterwards it is renewed about once a
    // second.
    if (vehiclesAge_ > 1.0f) RefreshVehicles();
    timer_ += engine::Time::fixedDeltaTime();
    if (timer_ < CheckInterval) return;
    timer_ = 0.0f;
    // Runs before the count, so a place freed here can be refilled in the same check.
    Recycle();
    const int active = CurrentDensity();
    if (active < TargetDensity) {
        // The spacing test in TryJoin needs the current vehicles, not a list up to a second old.
        RefreshVehicles();
        TryJoin();
    } else if (active > TargetDensity) {
        TryRetire();
    }
}

}  // namespace traffic
