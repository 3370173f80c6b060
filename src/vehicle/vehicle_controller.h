#pragma once
// Base of everything that drives or is towed (cars and trailers). It sits on the
// vehicle's root object next to its rigid body, knows the wheels, measures the
// vehicle once at creation, keeps speed and velocity angle up to date each fixed
// step, answers whether the vehicle is grounded and on screen, forwards
// collisions as events and puts the vehicle back on its wheels on request.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"
#include "engine/math/bounds.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/renderer.h"
#include "vehicle/grounded_place.h"

namespace vehicle {

class Wheel;

// Vehicle kinds; declared for the data, stored by no component.
enum class VehicleType { None = 0, Car = 1, CarWithTrailer = 2, Truck = 3, Trailer = 4, TruckWithTrailer = 5 };

class VehicleController : public engine::Component {
    SANDBOX_COMPONENT(VehicleController)
public:
    bool ShowBoundsGizmo = false;  // editor drawing only
    std::string VehicleName;       // matched against the game settings' vehicle list
    std::vector<engine::Handle<Wheel>> Wheels;
    engine::Handle<engine::SceneObject> COM;  // centre-of-mass marker; required
    std::vector<engine::Handle<engine::Renderer>> BaseViews;  // decide visibility; filled at creation when empty

    engine::Event<VehicleController*, const engine::Collision&> CollisionAction;
    engine::Event<VehicleController*, const engine::Collision&> CollisionStayAction;
    engine::Event<> ResetVehicleAction;

    float LastCheckVisibleTime = 0;  // game seconds
    bool _VehicleIsVisible = false;

    engine::RigidBody* RB() const { return _RB.get(); }
    const engine::Bounds& Bounds() const { return _Bounds; }  // centre in local space
    float Size() const { return _Size; }                       // largest edge of Bounds
    float CurrentSpeed() const { return _CurrentSpeed; }       // m/s
    float VelocityAngle() const { return _VelocityAngle; }     // degrees, + moving right of the nose
    // Speed in the game's unit per hour (km/h or mph).
    float SpeedInHour() const;
    // 0 below 1 m/s, else +1 moving forward (|angle| < 90), -1 backward.
    int VehicleDirection() const;
    bool VehicleIsGrounded() const;
    // Visible to a camera; evaluated at most every 0.5 s of game time.
    bool VehicleIsVisible();

    // Upright at the same heading, 2 m higher. A vehicle above no ground at all,
    // or below the kill height, goes to its last grounded place instead (when it
    // has one), since 2 m higher would leave it falling.
    virtual void ResetVehicle();

    // The last place where every wheel still on the vehicle stood on static
    // ground, remembered at each fixed step; none before the first such step.
    const std::optional<GroundedPlace>& LastGroundedPlace() const { return _LastGroundedPlace; }
    // A respawned clone takes over its predecessor's place.
    void SetLastGroundedPlace(const std::optional<GroundedPlace>& place) { _LastGroundedPlace = place; }

    void onCreate() override;
    void onFixedStep() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionStay(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider&) override {}
    void onTriggerExit(engine::Collider&) override {}
    void reflect(engine::Fields& f) override;

protected:
    engine::Handle<engine::RigidBody> _RB;
    engine::Bounds _Bounds{};
    float _Size = 0;
    float _CurrentSpeed = 0;
    float _VelocityAngle = 0;

private:
    bool AllWheelsOnStaticGround() const;
    bool AboveTheVoid();
    std::optional<GroundedPlace> _LastGroundedPlace;
    bool _ReportedLost = false;
};

}  // namespace vehicle
