#pragma once
// A trailer: a vehicle body with its own wheels and lamps but no engine. A car
// hitches it with a configurable joint between the two hitch points; the joint's
// length is pulled in from the gap at hitching to zero, the support leg rises,
// the trailer's lamps repeat the car's, and its wheels brake with the car's
// brake pedal. Released by the car's command, or when the physics engine breaks
// the joint under load.
//
// States: standing (no car, no joint, leg down) -> pulling in (car and joint,
// limit shrinking) -> towed (limit 0) -> released (the joint goes at the next
// step, leg lowering, lamps off) or broken (joint gone; the car's command runs
// at the next step, then as released).

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/physics/joint.h"
#include "vehicle/car_controller.h"
#include "vehicle/towable_vehicle.h"
#include "vehicle/trailer/configurable_joint_config.h"

namespace damage {
class CarLighting;
}

namespace vehicle {

class TrailerController : public TowableVehicle {
    SANDBOX_COMPONENT(TrailerController)
public:
    // Token motor torque (N m) of wheels that roll with the car: none while the
    // car stands in neutral. Far too small to push anything.
    static constexpr float kRollingMotorTorque = 1e-7f;
    // The hitch's linear limit below which it counts as closed (m).
    static constexpr float kClosedLimit = 0.01f;
    // Stiffness of the hitch's linear limit (N/m): effectively rigid.
    static constexpr float kLimitSpring = 10'000'000.0f;

    engine::Handle<engine::SceneObject> TrailerConnectorPosition;  // the trailer's hitch point, a child of the root
    engine::Handle<engine::SceneObject> TrailerSupportObject;      // the support leg model; optional
    glm::vec3 ConnectedSupportPosition{0.0f};     // leg's local position while towed (raised)
    glm::vec3 DisconnectedSupportPosition{0.0f};  // leg's local position while standing alone
    float ConnectSpeed = 0;                       // per second: share of the hitch gap closed
    ConfigurableJointConfig JointConfig;
    engine::Handle<damage::CarLighting> CarLighting;  // found on this object when not set

    engine::Handle<CarController> ConnectedToCar;                 // the towing car, or none
    engine::Handle<engine::ConfigurableJoint> ConfigurableJoint;  // the hitch joint while it exists
    glm::vec3 SupportTargetPos{0.0f};                             // where the leg moves to

    void ConnectVehicle(CarController* car) override;
    // The hitch joint unless it is gone or on its way out (broken joints are
    // destroyed at the end of the frame but no longer hold anything).
    engine::ConfigurableJoint* LiveJoint() const;

    void onCreate() override;
    void onFixedStep() override;
    void reflect(engine::Fields& f) override;

private:
    void BuildJoint(CarController& car);
    void DestroyJoint();
    void MoveSupport(float dt);
    void KeepJoint();
    void SetWheelTorques(float dt);
};

}  // namespace vehicle
