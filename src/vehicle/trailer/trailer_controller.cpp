#include "vehicle/trailer/trailer_controller.h"

#include "damage/breakable/car_lighting.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "vehicle/wheel.h"

namespace vehicle {

void ConfigurableJointConfig::reflect(engine::Fields& f) {
    f("Axis", Axis);
    f("XMotion", XMotion);
    f("YMotion", YMotion);
    f("ZMotion", ZMotion);
    f("AngularXMotion", AngularXMotion);
    f("AngularYMotion", AngularYMotion);
    f("AngularZMotion", AngularZMotion);
    f("HighAngularXLimit", HighAngularXLimit);
    f("LowAngularXLimit", LowAngularXLimit);
    f("AngularYLimit", AngularYLimit);
    f("AngularZLimit", AngularZLimit);
    f("BrakeForce", BrakeForce);
    f("BreakTorque", BreakTorque);
}

void TrailerController::reflect(engine::Fields& f) {
    VehicleController::reflect(f);
    f("TrailerConnectorPosition", TrailerConnectorPosition);
    f("TrailerSupportObject", TrailerSupportObject);
    f("ConnectedSupportPosition", ConnectedSupportPosition);
    f("DisconnectedSupportPosition", DisconnectedSupportPosition);
    f("ConnectSpeed", ConnectSpeed);
    f("JointConfig", JointConfig);
    f("CarLighting", CarLighting);
}

void TrailerController::onCreate() {
    VehicleController::onCreate();
    if (!TrailerSupportObject) engine::log::error(engine::str("[", object().name(), "] trailer without TrailerSupportObject"));
    SupportTargetPos = DisconnectedSupportPosition;
    if (!CarLighting) CarLighting = engine::Handle<damage::CarLighting>(object().getComponent<damage::CarLighting>());
}

engine::ConfigurableJoint* TrailerController::LiveJoint() const {
    engine::ConfigurableJoint* joint = ConfigurableJoint.get();
    return joint && !joint->destroyPending() ? joint : nullptr;
}

void TrailerController::ConnectVehicle(CarController* car) {
    CarController* previous = ConnectedToCar.get();
    ConnectedToCar = engine::Handle<CarController>(car);
    if (previous) {
        if (auto* lighting = previous->object().getComponent<damage::CarLighting>()) lighting->SetAdditionalLighting(nullptr);
        if (CarLighting) CarLighting->SwithOffAllLights();
    }
    if (car) {
        BuildJoint(*car);
        if (auto* lighting = car->object().getComponent<damage::CarLighting>()) lighting->SetAdditionalLighting(CarLighting.get());
    }
    SupportTargetPos = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

namespace {
// A hitch point in its vehicle's local space (the joint's anchor space); a
// vehicle without one is hitched at its origin.
glm::vec3 localHitch(const VehicleController& vehicle, const engine::Handle<engine::SceneObject>& point) {
    if (!point) {
        engine::log::warning(engine::str("[", vehicle.object().name(), "] without TrailerConnectorPosition: hitched at its origin"));
        return glm::vec3(0.0f);
    }
    return vehicle.transform().inverseTransformPoint(point->transform().position());
}

glm::vec3 worldHitch(const VehicleController& vehicle, const engine::Handle<engine::SceneObject>& point) {
    return point ? point->transform().position() : vehicle.transform().position();
}

engine::SoftJointLimit hardLimit(float limit) { return engine::SoftJointLimit{limit, 0.0f, 0.0f}; }
}  // namespace

void TrailerController::BuildJoint(CarController& car) {
    // A joint left from a release earlier in this step would otherwise stay behind.
    DestroyJoint();
    // The joint takes its rest orientation from the two bodies' orientations
    // while it is configured: with the trailer turned like the car, the rest
    // pose is the trailer straight behind the car, and the angular limits are
    // measured from there whatever angle the trailer stands at now.
    engine::Transform& t = transform();
    const glm::quat rotation = t.rotation();
    t.setRotation(car.transform().rotation());

    auto* joint = object().addComponent<engine::ConfigurableJoint>();
    ConfigurableJoint = engine::Handle<engine::ConfigurableJoint>(joint);
    joint->setAutoConfigureConnectedAnchor(false);
    joint->setConnectedBody(car.RB());
    joint->setConnectedAnchor(localHitch(car, car.TrailerConnectorPosition));
    joint->setAnchor(localHitch(*this, TrailerConnectorPosition));
    joint->setAxis(JointConfig.Axis);
    joint->xMotion = JointConfig.XMotion;
    joint->yMotion = JointConfig.YMotion;
    joint->zMotion = JointConfig.ZMotion;
    joint->angularXMotion = JointConfig.AngularXMotion;
    joint->angularYMotion = JointConfig.AngularYMotion;
    joint->angularZMotion = JointConfig.AngularZMotion;
    joint->highAngularXLimit = hardLimit(JointConfig.HighAngularXLimit);
    joint->lowAngularXLimit = hardLimit(JointConfig.LowAngularXLimit);
    joint->angularYLimit = hardLimit(JointConfig.AngularYLimit);
    joint->angularZLimit = hardLimit(JointConfig.AngularZLimit);

    t.setRotation(rotation);

    // Slack at today's gap; the fixed step pulls it in.
    joint->linearLimit = hardLimit(glm::distance(worldHitch(car, car.TrailerConnectorPosition), worldHitch(*this, TrailerConnectorPosition)));
    joint->linearLimitSpring = engine::SoftJointLimitSpring{kLimitSpring, 0.0f};
    joint->setBreakForce(JointConfig.BrakeForce);
    joint->setBreakTorque(JointConfig.BreakTorque);
    joint->setEnableCollision(false);
}

void TrailerController::DestroyJoint() {
    engine::ConfigurableJoint* joint = ConfigurableJoint.get();
    ConfigurableJoint.reset();
    if (!joint || joint->destroyPending()) return;
    // Off at once: the component itself goes at the end of the frame, and the
    // bodies must not stay tied for the frame's remaining steps.
    joint->setEnabled(false);
    scene().destroy(*joint);
}

void TrailerController::onFixedStep() {
    VehicleController::onFixedStep();
    const float dt = engine::Time::fixedDeltaTime();
    MoveSupport(dt);
    KeepJoint();
    SetWheelTorques(dt);
}

void TrailerController::MoveSupport(float dt) {
    if (!TrailerSupportObject) return;
    engine::Transform& leg = TrailerSupportObject->transform();
    if (leg.localPosition() != SupportTargetPos) leg.setLocalPosition(engine::moveTowards(leg.localPosition(), SupportTargetPos, dt));
}

void TrailerController::KeepJoint() {
    if (ConnectedToCar.raw() && !ConnectedToCar) {
        // The towing car was destroyed (a respawn, a scene change): stand alone
        // as after a release, with the lamps dark and the leg coming down.
        ConnectedToCar.reset();
        if (CarLighting) CarLighting->SwithOffAllLights();
        SupportTargetPos = DisconnectedSupportPosition;
    }
    CarController* car = ConnectedToCar.get();
    const bool hasJoint = LiveJoint() != nullptr;
    if (!hasJoint && car) {
        // Broken under load: the car releases us as its command would.
        car->TryConnectDisconnectTrailer();
    } else if (hasJoint && !car) {
        DestroyJoint();
    }
}

void TrailerController::SetWheelTorques(float dt) {
    float motor = 0, brake = 0;
    engine::ConfigurableJoint* joint = LiveJoint();
    CarController* car = ConnectedToCar.get();
    if (joint && joint->linearLimit.limit > 0) {
        const float limit = joint->linearLimit.limit;
        joint->linearLimit.limit = limit < kClosedLimit ? 0.0f : engine::lerp(limit, 0.0f, dt * ConnectSpeed);
        motor = kRollingMotorTorque;
    } else if (car) {
        brake = car->CurrentBrake();
        motor = car->CurrentGear() == 0 ? 0.0f : kRollingMotorTorque;
    }
    for (const auto& wheel : Wheels) {
        if (!wheel) continue;
        wheel->SetMotorTorque(motor, true);
        wheel->SetBrakeTorque(brake);
    }
}

}  // namespace vehicle
