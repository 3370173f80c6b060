// The hitch between a car and a trailer in a small world without gravity: who
// is in reach, the command, the joint the hitch builds, the pull-in, the
// trailer's wheel torques, breaking and the trailer's lamps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "damage/breakable/car_lighting.h"
#include "damage/breakable/light_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "game/game_controller.h"
#include "vehicle/car_controller.h"
#include "vehicle/trailer/trailer_controller.h"
#include "vehicle/wheel.h"

using namespace vehicle;

namespace {

// The tests build a car and a trailer in code and follow a hitch from reach to release. The car's
// trigger has to overlap the coupler during a step before the car knows a nearest trailer; the
// connect command then hitches it or, when towing, lets it go. Hitching creates a joint on the
// trailer whose slack shrinks with each step until it closes. Car state changes at once on the
// command, but the old joint goes only in the trailer's own step, so tests check some things
// before stepping and others after.
constexpr int kHitchLayer = 10;

// A control source that tests write to directly. Steering, hand brake and boost stay off, so only
// the two pedals can influence the car.
class Pedals : public engine::Component, public ICarControl {
    SANDBOX_COMPONENT(Pedals)
public:
    float accel = 0, brake = 0;
    float Acceleration() const override { return accel; }
    float BrakeReverse() const override { return brake; }
    float Horizontal() const override { return 0; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
};

// A car whose hitch is 2 m behind its origin and a trailer whose coupler is
// 2.5 m ahead of its own, `gap` metres behind the car's hitch.
class Hitch : public ::testing::Test {
protected:
    void SetUp() override { build(true, 1.5f); }

    // May be called again inside a test to get a different setup: it replaces the runtime, and
    // pointers kept from the previous world must not be used afterwards.
    void build(bool withLeg, float gap, float trailerYaw = 0) {
        // Lamps load the settings asset, whose prefabs need every type known.
        app::registerAllTypes();
        engine::Time::reset();
        runtime = std::make_unique<engine::Runtime>();
        engine::Scene& scene = runtime->scene();
        engine::SceneObject* gc = scene.createStaged("GameController");
        gc->addComponent<game::GameController>();

        carObject = scene.createStaged("Car");
        body(*carObject, 1200);
        pedals = carObject->addComponent<Pedals>();
        car = carObject->addComponent<CarController>();
        // With the automatic box off, the gears that the wheel test selects are not shifted away.
        car->Gearbox.AutomaticGearBox = false;
        car->Gearbox.GearsRatio = {3, 2, 1};
        car->Gearbox.MainRatio = 4;
        car->Gearbox.ReversGearRatio = 3;
        // The coupler has to be on a layer in this mask to be noticed; one test moves it to layer
        // 0 to show that.
        car->TrailerConnectorMask = engine::LayerMask::of(kHitchLayer);
        carLighting = carObject->addComponent<damage::CarLighting>();
        carHitch = scene.createStaged("Hitch", carObject);
        carHitch->transform().setLocalPosition({0, 0.45f, -2});
        carHitch->setLayer(kHitchLayer);
        carTrigger = carHitch->addComponent<engine::BoxCollider>();
        carTrigger->setTrigger(true);
        carTrigger->setSize({1, 1, 4});  // reaches 2 m behind the hitch
        car->TrailerConnectorPosition = engine::Handle<engine::SceneObject>(carHitch);

        trailerObject = scene.createStaged("Trailer");
        // The coupler `gap` metres behind the car's hitch, the trailer turned about it.
        const glm::quat turn = engine::angleAxis(trailerYaw, glm::vec3(0, 1, 0));
        // Subtracting the turned coupler offset keeps the coupler in place while the trailer
        // swings around it. With a gap of 1.5 and no yaw the coupler is at z = -3.5 and the
        // trailer's origin at -6; with a gap of 0.5 and 30 degrees the origin is at about (-1.25,
        // 0, -4.67).
        trailerObject->transform().setPosition(glm::vec3(0, 0, -2 - gap) - turn * glm::vec3(0, 0, 2.5f));
        trailerObject->transform().setRotation(turn);
        body(*trailerObject, 400);
        trailer = trailerObject->addComponent<TrailerController>();
        trailerLighting = trailerObject->addComponent<damage::CarLighting>();
        trailer->ConnectSpeed = 2;
        trailer->ConnectedSupportPosition = {0, 0.7f, 2};
        trailer->DisconnectedSupportPosition = {0, 0.4f, 2};
        auto& j = trailer->JointConfig;
        // The joint's main axis points up, so its angular X limits are the yaw limits of the
        // trailer.
        j.Axis = {0, 1, 0};
        j.XMotion = j.YMotion = j.ZMotion = engine::JointMotion::Limited;
        j.AngularXMotion = j.AngularYMotion = j.AngularZMotion = engine::JointMotion::Limited;
        j.LowAngularXLimit = -10;
        j.HighAngularXLimit = 10;
        j.AngularYLimit = 5;
        j.AngularZLimit = 15;
        j.BrakeForce = 50000;
        j.BreakTorque = 40000;
        coupler = scene.createStaged("Coupler", trailerObject);
        coupler->transform().setLocalPosition({0, 0.45f, 2.5f});
        coupler->setLayer(kHitchLayer);
        auto* couplerTrigger = coupler->addComponent<engine::SphereCollider>();
        couplerTrigger->setTrigger(true);
        // The sphere covers z from -3.8 to -3.2 at the default gap, inside the car's trigger,
        // which ends at -4.
        couplerTrigger->setRadius(0.3f);
        trailer->TrailerConnectorPosition = engine::Handle<engine::SceneObject>(coupler);
        if (withLeg) {
            leg = scene.createStaged("Leg", trailerObject);
            leg->transform().setLocalPosition(trailer->DisconnectedSupportPosition);
            trailer->TrailerSupportObject = engine::Handle<engine::SceneObject>(leg);
        }
        for (int i = 0; i < 2; ++i) {
            engine::SceneObject* w = scene.createStaged("Wheel" + std::to_string(i), trailerObject);
            w->transform().setLocalPosition({i == 0 ? -0.8f : 0.8f, 0.4f, 0});
            w->addComponent<engine::WheelCollider>();
            auto* wheel = w->addComponent<Wheel>();
            wheel->MaxBrakeTorque = 300;
            trailer->Wheels.emplace_back(wheel);
        }
        brakeLamp = scene.createStaged("BrakeLamp", trailerObject)->addComponent<damage::LightObject>();
        brakeLamp->CarLightType = damage::CarLightType::Brake;

        // The objects stay staged until here so that their references and settings are complete
        // when the components start.
        scene.bringToLife({gc, carObject, trailerObject});
        connectEvents = 0;
        events = car->OnConnectTrailer.subscribe([this] { ++connectEvents; });
    }

    // Without gravity nothing falls, so the scene needs no ground and the bodies move only through
    // the hitch and what a test applies. The boxes are 3 m long and stay 1.5 m apart even when the
    // hitch has closed straight.
    static void body(engine::SceneObject& o, float mass) {
        auto* rb = o.addComponent<engine::RigidBody>();
        rb->setMass(mass);
        rb->setUseGravity(false);
        o.addComponent<engine::BoxCollider>()->setSize({1.6f, 1, 3});
    }
    // Each count is one frame of 0.02 s, which the timing tests treat as one trailer step. A test
    // that destroys the car must set the car pointer to null first, or this would use a dead
    // object.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The game controller's player rig takes the car at start: the pedals keep it.
            if (car) car->SetCarControl(pedals);
            runtime->frame(0.02f);
        }
    }
    // Returns -1 without a joint, so a lost joint is told apart from a closed one, whose limit is
    // 0, and also ends a loop that waits while the limit is above 0.
    float limit() const { return trailer->LiveJoint() ? trailer->LiveJoint()->linearLimit.limit : -1.0f; }
    // Lists the joint components actually on the trailer, including one already given up but not
    // yet removed, which LiveJoint alone would not reveal.
    std::vector<engine::ConfigurableJoint*> joints() const { return trailerObject->getComponents<engine::ConfigurableJoint>(); }

    // Declared before the runtime, so it is already capturing when the world is built and still is
    // while the world is torn down.
    engine::LogCapture log;
    std::unique_ptr<engine::Runtime> runtime;
    engine::SceneObject *carObject = nullptr, *trailerObject = nullptr, *carHitch = nullptr, *coupler = nullptr, *leg = nullptr;
    engine::BoxCollider* carTrigger = nullptr;
    Pedals* pedals = nullptr;
    CarController* car = nullptr;
    TrailerController* trailer = nullptr;
    damage::CarLighting *carLighting = nullptr, *trailerLighting = nullptr;
    damage::LightObject* brakeLamp = nullptr;
    // Declared after the runtime, so it is destroyed before the car whose event it listens to.
    engine::Subscription events;
    int connectEvents = 0;
};

TEST_F(Hitch, TheCommandWithNothingInReachDoesNothing) {
    // Moved before the first step, so the trigger never gets to see the coupler.
    trailerObject->transform().setPosition({40, 0, 0});
    step();
    ASSERT_EQ(car->NearestTrailer(), nullptr);
    car->TryConnectDisconnectTrailer();
    step();
    EXPECT_EQ(car->ConnectedTrailer(), nullptr);
    EXPECT_EQ(connectEvents, 0);
    EXPECT_TRUE(joints().empty());
    EXPECT_FALSE(trailer->ConnectedToCar);
}

TEST_F(Hitch, TheCommandHitchesTheTrailerInReachAndReleasesItAgain) {
    // One step lets the physics report the overlap; before it the car has no trailer to hitch.
    step();
    ASSERT_EQ(car->NearestTrailer(), trailer);
    car->TryConnectDisconnectTrailer();
    // No step lies between the command and these checks: the event, the links on both sides and
    // the joint must be there as soon as the command returns.
    EXPECT_EQ(connectEvents, 1);
    EXPECT_EQ(car->ConnectedTrailer(), trailer);
    EXPECT_EQ(trailer->ConnectedToCar.get(), car);
    EXPECT_TRUE(engine::vectorsEqual(trailer->SupportTargetPos, trailer->ConnectedSupportPosition));
    EXPECT_EQ(carLighting->AdditionalLighting(), trailerLighting);

    // The joint as the hitch configures it.
    engine::ConfigurableJoint* joint = trailer->LiveJoint();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->connectedBody(), car->RB());
    // The anchor on the car must be the hitch itself. One configured automatically would be taken
    // from where the coupler stands now, 1.5 m too far back, and the gap would never close.
    EXPECT_FALSE(joint->autoConfigureConnectedAnchor());
    EXPECT_TRUE(engine::vectorsEqual(joint->connectedAnchor(), {0, 0.45f, -2}));
    EXPECT_TRUE(engine::vectorsEqual(joint->anchor(), {0, 0.45f, 2.5f}));
    EXPECT_TRUE(engine::vectorsEqual(joint->axis(), {0, 1, 0}));
    EXPECT_EQ(joint->zMotion, engine::JointMotion::Limited);
    EXPECT_EQ(joint->angularXMotion, engine::JointMotion::Limited);
    EXPECT_FLOAT_EQ(joint->lowAngularXLimit.limit, -10);
    EXPECT_FLOAT_EQ(joint->highAngularXLimit.limit, 10);
    EXPECT_FLOAT_EQ(joint->angularYLimit.limit, 5);
    EXPECT_FLOAT_EQ(joint->angularZLimit.limit, 15);
    // Starting with the present gap as slack means the new joint is not violated at creation and
    // gives no sudden jerk.
    EXPECT_NEAR(joint->linearLimit.limit, 1.5f, 1e-4f);  // slack at the gap
    EXPECT_FLOAT_EQ(joint->linearLimitSpring.spring, 1e7f);
    EXPECT_FLOAT_EQ(joint->breakForce(), 50000);
    EXPECT_FLOAT_EQ(joint->breakTorque(), 40000);
    EXPECT_FALSE(joint->enableCollision());

    // The towed trailer's lamps follow the car's.
    step(4);
    pedals->brake = 1;
    step(3);
    EXPECT_TRUE(brakeLamp->LightIsOn());

    // The brake pedal is still down here, so a lamp switched on after the release would show that
    // the trailer still follows the car.
    auto offEvents = trailerLighting->OnSetActiveLight.subscribe([&](damage::CarLightType, bool on) { EXPECT_FALSE(on); });
    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(connectEvents, 2);
    EXPECT_EQ(car->ConnectedTrailer(), nullptr);
    // The trailer is still within the trigger, so the same command could hitch it again.
    EXPECT_EQ(car->NearestTrailer(), trailer);
    EXPECT_EQ(trailer->ConnectedToCar.get(), nullptr);
    EXPECT_EQ(carLighting->AdditionalLighting(), nullptr);
    EXPECT_FALSE(brakeLamp->LightIsOn());
    EXPECT_TRUE(engine::vectorsEqual(trailer->SupportTargetPos, trailer->DisconnectedSupportPosition));
    EXPECT_NE(trailer->LiveJoint(), nullptr);  // the trailer's own step takes it away
    step();
    EXPECT_EQ(trailer->LiveJoint(), nullptr);
    step();
    EXPECT_TRUE(joints().empty());
    EXPECT_EQ(connectEvents, 2);
}

TEST_F(Hitch, LeavingTheTriggerForgetsTheTrailerOnlyWhenNotTowing) {
    struct Case {
        bool towing;
        bool stillInReach;
    };
    // The gap and the trigger are the same in both cases; only towing decides whether leaving the
    // trigger clears the nearest trailer.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        build(true, 1.5f);
        step();
        ASSERT_EQ(car->NearestTrailer(), trailer);
        if (c.towing) car->TryConnectDisconnectTrailer();
        step();
        // Moving the trigger's centre up 30 m ends the overlap without moving either body, so the
        // joint is not disturbed.
        carTrigger->setCenter({0, 30, 0});  // the trigger moves away from the coupler
        step(2);
        EXPECT_EQ(car->NearestTrailer() == trailer, c.stillInReach) << "towing " << c.towing;
        EXPECT_EQ(car->ConnectedTrailer() == trailer, c.towing);
    }
}

TEST_F(Hitch, OnlyAHitchTriggerOnATrailersBodyPutsItInReach) {
    struct Case {
        const char* what;
        int layer;
        bool onBody;     // the trigger is a child of the trailer's rigid body
        bool withTrailer;
        bool inReach;
    };
    // The first row meets every condition; each of the others takes away just one of them, so a
    // failure points to the condition that was ignored.
    const Case cases[] = {
        {"hitch trigger of a trailer", kHitchLayer, true, true, true},
        {"hitch trigger on a body without a trailer", kHitchLayer, true, false, false},
        {"hitch trigger without a body", kHitchLayer, false, true, false},
        {"trigger on another layer", 0, true, true, false},
    };
    for (const Case& c : cases) {
        build(true, 1.5f);
        // Only the trailer component goes; the body and its coupler stay, as this row needs.
        if (!c.withTrailer) trailer->setEnabled(false), runtime->scene().destroy(*trailer);
        coupler->setLayer(c.layer);
        if (!c.onBody) {
            coupler->setParent(nullptr);
            // Once detached, the coupler is put back at the same world position, so the missing
            // body is the only difference.
            coupler->transform().setPosition({0, 0.45f, -3.5f});
        }
        step(2);
        const bool inReach = car->NearestTrailer() != nullptr;
        EXPECT_EQ(inReach, c.inReach) << c.what;
        car->TryConnectDisconnectTrailer();
        EXPECT_EQ(connectEvents, c.inReach ? 1 : 0) << c.what;
    }
}

TEST_F(Hitch, ThePullInShrinksTheGapByTheConnectSpeedAndThenCloses) {
    step();
    car->TryConnectDisconnectTrailer();
    step();
    // With a ConnectSpeed of 2, a step of 0.02 s takes 4 percent off the gap: 1.5 x (1 - 2 x 0.02)
    // = 1.44.
    EXPECT_NEAR(limit(), 1.44f, 1e-5f);
    float expected = 1.44f;
    int steps = 1;
    // The cap of 500 steps keeps a pull-in that never closes from hanging the test.
    while (limit() > 0 && steps < 500) {
        const float before = limit();
        step();
        ++steps;
        // Shrinking by a fraction would never reach zero, so once the gap is under 1 cm the next
        // step sets it to exactly 0.
        if (before < 0.01f) {
            EXPECT_EQ(limit(), 0.0f);
        } else {
            expected *= 0.96f;
            EXPECT_NEAR(limit(), expected, 1e-4f) << "step " << steps;
        }
    }
    EXPECT_EQ(limit(), 0.0f);
    // 1.44 x 0.96^n first falls below 0.01 after 122 more steps; the next step closes it.
    EXPECT_EQ(steps, 1 + 122 + 1);
    // The limit must stay at 0, and the bodies need some time to follow it until the two hitch
    // points meet.
    step(50);
    EXPECT_EQ(limit(), 0.0f);
    EXPECT_LT(glm::distance(carHitch->transform().position(), coupler->transform().position()), 0.02f);
}

TEST_F(Hitch, TheYawLimitsAreMeasuredFromStraightBehindTheCarWhateverTheTrailersAngle) {
    build(true, 0.5f, 30);
    // Wider than the default 10 degrees, so that the starting angle of 30 lies within the limits.
    trailer->JointConfig.LowAngularXLimit = -40;
    trailer->JointConfig.HighAngularXLimit = 40;
    // The pushes below press hard against the stops; a finite strength could break the joint
    // before the angle is measured.
    trailer->JointConfig.BrakeForce = trailer->JointConfig.BreakTorque = INFINITY;
    step();
    const glm::quat before = trailerObject->transform().rotation();
    car->TryConnectDisconnectTrailer();
    engine::ConfigurableJoint* joint = trailer->LiveJoint();
    ASSERT_NE(joint, nullptr);
    // The trailer stays where it stood; the joint's rest is the car's heading.
    EXPECT_GT(glm::dot(trailerObject->transform().rotation(), before), 1 - 1e-6f);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation.
    EXPECT_GT(std::fabs(glm::dot(joint->referenceRotation(), glm::quat(1, 0, 0, 0))), 1 - 1e-6f);
    // Measured relative to the car, since the car is free to turn as well when the trailer pushes
    // on it.
    auto yaw = [&] {
        return engine::signedAngle(carObject->transform().forward(), trailerObject->transform().forward(), glm::vec3(0, 1, 0));
    };
    step(30);
    EXPECT_GT(yaw(), 15.0f);  // free inside the limits: not forced straight
    EXPECT_LT(yaw(), 40.5f);
    // Swung either way, it stops at 40 degrees each side of straight (a rest at
    // the starting angle would allow -10 to 70 instead).
    for (float direction : {1.0f, -1.0f}) {
        // 60 steps at 1.5 rad/s would turn the trailer about 103 degrees if nothing stopped it,
        // more than the 80 between the two stops.
        for (int i = 0; i < 60; ++i) {
            // Set again in each step because the stop takes the speed away, and added to the car's
            // own rotation so that the push stays relative to the car.
            trailer->RB()->setAngularVelocity(car->RB()->angularVelocity() + glm::vec3(0, direction * 1.5f, 0));
            step();
        }
        // Held against the stop by the push, so a little short of it.
        EXPECT_NEAR(yaw(), direction * 40.0f, 4.0f);
    }
}

TEST_F(Hitch, TrailerWheelsRollWhileTowedAndBrakeWithTheCar) {
    // Standing alone the wheels get nothing, whatever the car does.
    pedals->brake = 1;
    step(2);
    for (const auto& w : trailer->Wheels) {
        EXPECT_EQ(w->WheelCollider()->motorTorque, 0.0f);
        EXPECT_EQ(w->WheelCollider()->brakeTorque, 0.0f);
    }
    car->TryConnectDisconnectTrailer();
    step(2);
    // Pulling in: free rolling, no brake even with the pedal down.
    ASSERT_GT(limit(), 0.0f);
    for (const auto& w : trailer->Wheels) {
        EXPECT_EQ(w->WheelCollider()->motorTorque, TrailerController::kRollingMotorTorque);
        EXPECT_EQ(w->WheelCollider()->brakeTorque, 0.0f);
    }
    // The pull-in takes 124 steps from this gap, so 200 are enough to close it; braking is passed
    // on only after that.
    step(200);
    ASSERT_EQ(limit(), 0.0f);
    struct Case {
        int gear;
        float brake;
        float motor, brakeTorque;
    };
    // Neutral gives no motor torque, while forward and reverse gears give the same rolling torque.
    // Brake torque is the pedal times the wheel's 300, so 0.25 gives 75, whatever the gear.
    const Case cases[] = {
        {0, 0, 0, 0},
        {0, 0.5f, 0, 150},
        {1, 0, TrailerController::kRollingMotorTorque, 0},
        {1, 1, TrailerController::kRollingMotorTorque, 300},
        {-1, 0.25f, TrailerController::kRollingMotorTorque, 75},
    };
    for (const Case& c : cases) {
        car->SetCurrentGear(c.gear);
        pedals->brake = c.brake;
        step(2);
        // Checked first, so that a wrong wheel torque below cannot come from a pedal value that
        // never reached the car.
        ASSERT_FLOAT_EQ(car->CurrentBrake(), c.brake);
        for (const auto& w : trailer->Wheels) {
            EXPECT_EQ(w->WheelCollider()->motorTorque, c.motor) << "gear " << c.gear << ", brake " << c.brake;
            EXPECT_FLOAT_EQ(w->WheelCollider()->brakeTorque, c.brakeTorque) << "gear " << c.gear << ", brake " << c.brake;
        }
    }
}

TEST_F(Hitch, AJointBrokenByThePhysicsReleasesTheTrailerAtTheNextStep) {
    // Has to be set before the command, because the joint takes its strength from this
    // configuration when it is built.
    trailer->JointConfig.BrakeForce = 10;  // the pull-in alone breaks it
    step();
    car->TryConnectDisconnectTrailer();
    step();  // the joint breaks in this step's physics
    EXPECT_EQ(trailer->LiveJoint(), nullptr);
    // For this one step the joint is gone while the car still counts the trailer as connected, and
    // no event has been raised yet.
    EXPECT_EQ(car->ConnectedTrailer(), trailer);
    EXPECT_EQ(connectEvents, 1);
    step();  // the trailer notices and the car releases it as its command would
    EXPECT_EQ(car->ConnectedTrailer(), nullptr);
    EXPECT_EQ(trailer->ConnectedToCar.get(), nullptr);
    EXPECT_EQ(connectEvents, 2);
    EXPECT_EQ(carLighting->AdditionalLighting(), nullptr);
    EXPECT_TRUE(engine::vectorsEqual(trailer->SupportTargetPos, trailer->DisconnectedSupportPosition));
    EXPECT_TRUE(joints().empty());
    // Further steps must not release a second time, which would raise the event again.
    step(5);
    EXPECT_EQ(connectEvents, 2);
    EXPECT_EQ(car->NearestTrailer(), trailer);
}

TEST_F(Hitch, TheSupportLegRisesAndLowersAtOneMetrePerSecond) {
    step();
    car->TryConnectDisconnectTrailer();
    // The leg starts at y = 0.4, and five steps of 0.02 s at 1 m/s bring it to 0.5.
    step(5);  // 0.1 m of the 0.3 m rise
    EXPECT_NEAR(leg->transform().localPosition().y, 0.5f, 1e-4f);
    step(10);
    EXPECT_TRUE(engine::vectorsEqual(leg->transform().localPosition(), trailer->ConnectedSupportPosition));
    car->TryConnectDisconnectTrailer();
    // 20 steps would cover 0.4 m, more than the 0.3 m needed, so the leg must also stop exactly at
    // its target.
    step(20);
    EXPECT_TRUE(engine::vectorsEqual(leg->transform().localPosition(), trailer->DisconnectedSupportPosition));
}

TEST_F(Hitch, ATrailerWithoutSupportLegSaysSoAndStillTows) {
    // SetUp has already built a world with a leg; clearing the log makes sure the error comes from
    // the build below, which reports it before any step.
    log.clear();
    build(false, 1.5f);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[Trailer] trailer without TrailerSupportObject"));
    step();
    car->TryConnectDisconnectTrailer();
    step(200);
    EXPECT_EQ(limit(), 0.0f);
    EXPECT_LT(glm::distance(carHitch->transform().position(), coupler->transform().position()), 0.02f);
}

TEST_F(Hitch, ReleasingAndHitchingAgainInOneStepLeavesOneJoint) {
    step();
    // Hitch, release and hitch again without a step between. The first joint is still waiting for
    // the trailer's step to remove it when the second is made, and that step must remove the old
    // one and keep the new one.
    car->TryConnectDisconnectTrailer();
    car->TryConnectDisconnectTrailer();
    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(connectEvents, 3);
    EXPECT_EQ(car->ConnectedTrailer(), trailer);
    step(2);
    EXPECT_EQ(joints().size(), 1u);
    EXPECT_NE(trailer->LiveJoint(), nullptr);
}

TEST_F(Hitch, ATrailerWhoseCarIsDestroyedStandsAlone) {
    step();
    car->TryConnectDisconnectTrailer();
    step(5);
    pedals->brake = 1;
    step(3);
    ASSERT_TRUE(brakeLamp->LightIsOn());
    runtime->scene().destroy(*carObject);
    // step() hands the pedals to the car, and the pedals were a component of the destroyed object,
    // so neither pointer may be used again.
    car = nullptr;
    pedals = nullptr;
    // No command is given here: the trailer itself has to notice that its car is gone, drop the
    // joint, lower its leg and switch off the brake lamp that was lit.
    step(2);
    EXPECT_EQ(trailer->ConnectedToCar.get(), nullptr);
    EXPECT_TRUE(joints().empty());
    EXPECT_TRUE(engine::vectorsEqual(trailer->SupportTargetPos, trailer->DisconnectedSupportPosition));
    EXPECT_FALSE(brakeLamp->LightIsOn());
}

}  // namespace
