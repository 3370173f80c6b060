#pragma once
// The scene's traffic: a pool of cars cloned from the templates at start (in
// turn, each with its own paint), of which `Density` drive the lanes at a time.
// Cars join where no player sees them appear and no other car stands, and leave
// (back to the pool) only where no player sees them go: when the density falls,
// or when they are far from every player.

#include <random>
#include <vector>

#include "ai/ai_path.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "game/traffic_density.h"
#include "vehicle/vehicle_controller.h"

namespace traffic {

class TrafficCarControl;

class TrafficManager : public engine::Component, public game::ITrafficDensity {
    SANDBOX_COMPONENT(TrafficManager)
public:
    std::vector<engine::Handle<engine::SceneObject>> CarPrefabs;  // cloned in turn
    std::vector<engine::Handle<ai::AIPath>> Lanes;
    std::vector<engine::Handle<engine::SceneObject>> Junctions;   // centres of crossings
    std::vector<engine::Color> Paints;
    int PoolSize = 20;
    int TargetDensity = 10;
    float CruiseSpeed = 13.9f;       // m/s
    float JunctionRadius = 12.0f;    // m round a junction's centre that a crossing car fills
    float HiddenDistance = 70.0f;    // nearer to a player than this a car is always seen
    float RecycleDistance = 700.0f;  // farther from every player than this a car goes back
    float SpawnSpacing = 35.0f;      // m clear round a place where a car joins
    float ViewAngle = 65.0f;         // degrees off a camera's axis that it sees
    float CheckInterval = 0.25f;     // s between joins and departures
    int Seed = 1;

    // ---- ITrafficDensity ----
    int CarsInPool() const override { return static_cast<int>(pool_.size()); }
    int Density() const override { return TargetDensity; }
    void SetDensity(int density) override;
    int CurrentDensity() const override;

    // Whether a player's camera sees `point` or a player's car is near it.
    bool Seen(const glm::vec3& point) const;
    // Whether a player's car is within `distance` of `point`.
    bool NearAPlayer(const glm::vec3& point, float distance) const;
    // Every vehicle of the scene a traffic driver must keep clear of.
    const std::vector<engine::Handle<vehicle::VehicleController>>& Vehicles() const { return vehicles_; }
    const std::vector<engine::Handle<TrafficCarControl>>& Pool() const { return pool_; }
    // The nearest junction ahead on `lane` from `distance` within `range`:
    // its distance along the lane (or a negative value when there is none).
    float JunctionAhead(const ai::AIPath* lane, float distance, float range, glm::vec3& centre) const;
    // Whether a vehicle other than `self` that does not drive along `lane` stands in the junction.
    bool JunctionTaken(const glm::vec3& centre, const TrafficCarControl& self) const;

    void reflect(engine::Fields& f) override;
    void onStart() override;
    void onDestroy() override;
    void onFixedStep() override;

private:
    void BuildPool();
    void RefreshVehicles();
    bool TryJoin();
    bool TryRetire();
    void Recycle();

    struct LaneJunction {
        const ai::AIPath* lane;
        float distance;
        glm::vec3 centre;
    };
    std::vector<engine::Handle<TrafficCarControl>> pool_;
    std::vector<engine::Handle<vehicle::VehicleController>> vehicles_;
    std::vector<LaneJunction> laneJunctions_;
    std::mt19937 random_;
    float timer_ = 0.0f;
    float vehiclesAge_ = 1e9f;
};

}  // namespace traffic
