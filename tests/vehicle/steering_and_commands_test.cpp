// Steering targets and rates with the speed limit curve, the drift and spin
// assists, the wheel commands and the torque split between drive wheels.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "foundation/game_controller_base.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

using namespace vehicle;

namespace {

// The car's input in these tests: a test writes the fields and the car reads them through
// ICarControl. Hand brake and boost stay off throughout. Steer runs from -1 for full left to 1 for
// full right.
class Driver : public engine::Component, public ICarControl {
    SANDBOX_COMPONENT(Driver)
public:
    float accel = 0, brake = 0, steer = 0;
    float Acceleration() const override { return accel; }
    float BrakeReverse() const override { return brake; }
    float Horizontal() const override { return steer; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
};

// A car whose measured motion the test sets directly.
class TestCar : public CarController {
public:
    // Sets the speed and the angle in degrees between heading and motion: 0 is straight ahead, 180
    // straight back. The tests call the steering update directly and run no frames, so these
    // values stay as set.
    void moving(float speed, float velocityAngle) {
        _CurrentSpeed = speed;
        _VelocityAngle = velocityAngle;
    }
};

// A car without wheels, whose steering is stepped by hand. Constant curves make the expected
// angles independent of speed, so each number can be worked out from the values in SetUp.
class Steering : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        engine::SceneObject* o = runtime.scene().createStaged("Car");
        body = o->addComponent<engine::RigidBody>();
        driver = o->addComponent<Driver>();
        // The instance is built here and handed over, so the object owns it. The cast recovers the
        // test type that gives access to moving().
        car = static_cast<TestCar*>(o->addComponent(std::make_unique<TestCar>()));
        car->Steer.MaxSteerAngle = 25;
        // Narrows the 25 degree range to 25 * 0.4 = 10 when the limit applies, and also scales the
        // rate at which the angle changes.
        car->Steer.SteerLimitCurve = engine::AnimationCurve::constant(0.4f);
        car->Steer.SteerChangeSpeedToVelocity = engine::AnimationCurve::constant(100);
        car->Steer.SteerChangeSpeedFromVelocity = engine::AnimationCurve::constant(50);
        car->Steer.HandBrakeAngularHelpCurve = engine::AnimationCurve::constant(0.3f);
        car->Gearbox.GearsRatio = {3, 2, 1};
        car->Gearbox.MainRatio = 1;
        runtime.scene().bringToLife({o});
    }
    // Runs the steering until it settles and returns the angle reached.
    float settle() {
        // At 0.8 degrees per step the full 25 degrees take 32 steps, so 200 are plenty for the
        // angle to settle.
        for (int i = 0; i < 200; ++i) car->FixedUpdateSteering();
        return car->CurrentSteerAngle;
    }
    engine::LogCapture log;
    engine::Runtime runtime;
    engine::RigidBody* body = nullptr;
    Driver* driver = nullptr;
    TestCar* car = nullptr;
};

TEST_F(Steering, TargetsFollowTheSpeedLimitForwardOnlyAndTheDriftAssist) {
    struct Case {
        const char* what;
        float speed, velocityAngle, input;
        int gear;
        bool limit;
        float target;
    };
    // The sliding rows fit a counter-steer of 0.8 times the slide angle: 20 gives 16, which the
    // narrowed range of 10 does not cut. For 40 it would be 32, is held at 25, and full left
    // brings it to 0; without that clamp the result would be 7. For 30 it is 24 - 25 = -1.
    const Case cases[] = {
        {"forward, narrowed", 20, 0, 1, 1, true, 10},
        {"reversing: no narrowing", 20, 180, 1, -1, true, 25},
        {"sliding right, no input: counter-steer", 10, 20, 0, 2, true, 16},
        // The counter-steer is itself limited to the steer range before the input adds on.
        {"sliding 40 with full left, no limit", 10, 40, -1, 2, false, 0},
        {"sliding 30 with full left, no limit", 10, 30, -1, 2, false, -1},
        {"sliding backward: no assist", 10, 150, 0, 2, true, 0},
        {"neutral: no assist", 10, 20, 0, 0, true, 0},
    };
    for (const auto& c : cases) {
        // Builds a new car for each case, because the steering angle carries over between updates.
        // The pointers car, driver and body then refer to the newest one.
        SetUp();
        car->moving(c.speed, c.velocityAngle);
        car->SetCurrentGear(c.gear);
        car->Steer.EnableSteerLimit = c.limit;
        driver->steer = c.input;
        EXPECT_NEAR(settle(), c.target, 1e-3f) << c.what;
    }
}

TEST_F(Steering, RateIsScaledByTheLimitCurveInEveryDirection) {
    car->moving(20, 0);
    car->SetCurrentGear(1);
    driver->steer = 1;
    car->FixedUpdateSteering();
    // One step only: 100 degrees per second over 0.02 s, scaled by 0.4, is 0.8 degrees.
    EXPECT_NEAR(car->CurrentSteerAngle, 0.4f * 100 * 0.02f, 1e-4f);
    SetUp();
    // In reverse the target is not narrowed, yet the first step is the same 0.8 degrees, so the
    // rate is scaled whichever way the car moves.
    car->moving(20, 180);
    car->SetCurrentGear(-1);
    driver->steer = 1;
    car->FixedUpdateSteering();
    EXPECT_NEAR(car->CurrentSteerAngle, 0.4f * 100 * 0.02f, 1e-4f);
}

TEST_F(Steering, BothPedalsAtRestSpinTheCarOnTheSpot) {
    car->moving(0, 0);
    driver->accel = 1;
    driver->brake = 1;
    driver->steer = 1;
    car->Gearbox.AutomaticGearBox = false;
    // The engine update runs before the steering update, so the steering sees the state that both
    // pressed pedals lead to.
    car->FixedUpdateEngine();
    car->FixedUpdateSteering();
    EXPECT_NEAR(body->angularVelocity().y, 0.3f * 5, 1e-4f);  // to the right
    driver->steer = -1;
    car->FixedUpdateSteering();
    // The spin goes from 1.5 to -1.5 rad/s in a single update, so it is set outright and not built
    // up from its previous value.
    EXPECT_NEAR(body->angularVelocity().y, -0.3f * 5, 1e-4f);
}

// The registration that makes a scene a driving scene, without the game flow.
class DrivingScene : public foundation::GameControllerBase {
    SANDBOX_COMPONENT(DrivingScene)
};

// Wheels on a car in a driving scene, with their colliders.
class WheelCommands : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        engine::SceneObject* gc = runtime.scene().createStaged("GameController");
        gc->addComponent<DrivingScene>();
        // The car and its wheels stay staged until every field and the wheel list are filled in,
        // so nothing starts half configured.
        root = runtime.scene().createStaged("Car");
        root->addComponent<engine::RigidBody>();
        car = root->addComponent<CarController>();
        car->Engine.MaxMotorTorque = 150;
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject* w = runtime.scene().createStaged("Wheel" + std::to_string(i), root);
            w->addComponent<engine::WheelCollider>();
            auto* wheel = w->addComponent<Wheel>();
            wheel->MaxBrakeTorque = 1000;
            wheel->DriveWheel = true;
            wheel->HandBrakeWheel = i >= 2;
            // Wheel 0 takes the full steering angle, wheel 1 half of it the opposite way, and the
            // rear two none.
            wheel->SteerPercent = i == 0 ? 1.0f : i == 1 ? -0.5f : 0.0f;
            car->Wheels.emplace_back(wheel);
        }
        runtime.scene().bringToLife({gc, root});
    }
    // Takes indices 0 to 3 in the order of creation; the index is not checked.
    Wheel* wheel(int i) { return car->Wheels[static_cast<std::size_t>(i)].get(); }
    engine::LogCapture log;
    engine::Runtime runtime;
    engine::SceneObject* root = nullptr;
    CarController* car = nullptr;
};

TEST_F(WheelCommands, SteerBrakeAndHandBrakeReachTheColliders) {
    for (int i = 0; i < 4; ++i) wheel(i)->SetSteerAngle(20);
    EXPECT_FLOAT_EQ(wheel(0)->WheelCollider()->steerAngle, 20);
    // The command is multiplied by the wheel's own share: 20 * -0.5 = -10.
    EXPECT_FLOAT_EQ(wheel(1)->WheelCollider()->steerAngle, -10);
    EXPECT_FLOAT_EQ(wheel(2)->WheelCollider()->steerAngle, 0);  // not a steering wheel: unchanged
    for (int i = 0; i < 4; ++i) wheel(i)->SetBrakeTorque(0.5f);
    // The brake command is a fraction of MaxBrakeTorque: 0.5 * 1000 = 500.
    EXPECT_FLOAT_EQ(wheel(0)->WheelCollider()->brakeTorque, 500);
    for (int i = 0; i < 4; ++i) wheel(i)->SetHandBrake(true);
    EXPECT_FLOAT_EQ(wheel(0)->WheelCollider()->brakeTorque, 0);  // not a hand-brake wheel: released
    EXPECT_FLOAT_EQ(wheel(3)->WheelCollider()->brakeTorque, 1000);
    // Without drive the torque is refused, unless the second argument forces it onto the wheel.
    wheel(2)->DriveWheel = false;
    wheel(2)->SetMotorTorque(300, false);
    EXPECT_FLOAT_EQ(wheel(2)->WheelCollider()->motorTorque, 0);
    wheel(2)->SetMotorTorque(300, true);
    EXPECT_FLOAT_EQ(wheel(2)->WheelCollider()->motorTorque, 300);
}

TEST_F(WheelCommands, FourDriveWheelsShareTheEngineTorque) {
    // The engine's 150 is divided evenly among the four drive wheels, giving 37.5 each.
    EXPECT_FLOAT_EQ(car->MaxMotorTorque(), 37.5f);
    EXPECT_EQ(car->DriveWheels().size(), 4u);
    // Wheel 1 counts as a steering wheel although its share is negative; only the two with a share
    // of 0 are left out.
    EXPECT_EQ(car->SteeringWheels().size(), 2u);
}

TEST_F(WheelCommands, DamageWobblesTheViewAndDeathSetsTheWheelFree) {
    engine::SceneObject* view = runtime.scene().createObject("View", &wheel(0)->object());
    engine::SceneObject* rim = runtime.scene().createObject("Rim", view);
    (void)rim;
    // The wheel learns its view's children at creation: make a fresh one.
    engine::SceneObject* w = runtime.scene().createStaged("Spare", root);
    w->addComponent<engine::WheelCollider>();
    auto* spare = w->addComponent<Wheel>();
    spare->WheelView = engine::Handle<engine::SceneObject>(view);
    runtime.scene().bringToLife({w});
    spare->SetDamage(40);
    // The wobble is read from the rim because it is applied to the view's children, not to the
    // view itself.
    const float angle = glm::degrees(glm::angle(rim->transform().localRotation()));
    EXPECT_NEAR(angle, 2.0f, 1e-3f);  // 5 degrees per full health, 40 % of it
    // A dead wheel is switched off together with its collider and leaves the car. It gets a body
    // of its own with the collider's mass, and from then on it reports no ground contact.
    spare->SetDamage(100);
    EXPECT_TRUE(spare->IsDead());
    EXPECT_FALSE(spare->enabled());
    EXPECT_FALSE(spare->WheelCollider()->enabled());
    EXPECT_EQ(w->parent(), nullptr);
    ASSERT_NE(w->getComponent<engine::RigidBody>(), nullptr);
    EXPECT_FLOAT_EQ(w->getComponent<engine::RigidBody>()->mass(), spare->WheelCollider()->mass);
    EXPECT_FALSE(spare->IsGrounded());
}

}  // namespace
