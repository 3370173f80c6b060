// One player's camera rig: preset cycling and the stored choice, split screen,
// pull-in in front of walls, speed shake, the lean with speed changes and the wind.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "camera/camera_controller.h"
#include "engine/audio/audio_banks.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/preferences.h"
#include "foundation/game_controller_base.h"
#include "vehicle/car_control.h"
#include "vehicle/car_controller.h"

using camera::CameraController;

namespace {

// Motion and size set by the test; the car itself never steps.
class TestCar : public vehicle::CarController {
public:
    // Off: the test sets the motion. On: the car's own step runs (engine, boost).
    bool simulate = false;
    // With simulate off the base step is skipped, so the speed and size written by set() stay as
    // they are from frame to frame.
    void onFixedStep() override {
        if (simulate) vehicle::CarController::onFixedStep();
    }
    // Writes the base class's fields directly. The bounds centre lies half a metre above the car's
    // origin, and the pivot test counts on that height.
    void set(float speed, float size) {
        _CurrentSpeed = speed;
        _Size = size;
        _Bounds = engine::Bounds(glm::vec3(0, 0.5f, 0), glm::vec3(1.8f, 1.4f, size));
    }
};

// A driver whose pedal and boost values are plain fields, for a test to change between frames.
// Being a component as well, it can be fetched again from the car's object, as the boost test
// does.
class StillDriver : public engine::Component, public vehicle::ICarControl {
    SANDBOX_COMPONENT(StillDriver)
public:
    float Acceleration() const override { return acceleration; }
    float BrakeReverse() const override { return 0; }
    float Horizontal() const override { return 0; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return boost; }
    float acceleration = 0;
    bool boost = false;
};

// Stands in for the scene's game controller: only what a camera asks of it.
class SplitFlow : public foundation::GameControllerBase, public input::IPlayerGameFlow {
    SANDBOX_COMPONENT(SplitFlow)
public:
    bool split = true;
    engine::Handle<vehicle::CarController> first;
    bool IsSplitScreen() const override { return split; }
    // Decides who is player one: in the split-screen test the rig bound to this car gets index 0
    // and the rig bound to the other car gets index 1.
    vehicle::CarController* FirstPlayerCar() const override { return first.get(); }
};

// Shortcuts into a rig that belongs to the scene. The pointers must not be used after the
// controller's object has been destroyed.
struct Rig {
    CameraController* controller = nullptr;
    engine::Transform* view = nullptr;
    engine::Transform* shake = nullptr;
    engine::Camera* cam = nullptr;
    engine::AudioEventEmitter* wind = nullptr;
};

class CameraRig : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        // Each test has a folder named after itself and empties it first, so a camera index left
        // by an aborted run cannot choose the starting view.
        prefsFolder = std::filesystem::temp_directory_path() /
                      ("camera_rig_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(prefsFolder);
        engine::setPreferencesFolder(prefsFolder);
        // The request log is global, so requests from an earlier test would otherwise show up in
        // the wind checks.
        engine::audio::clearRequests();
    }
    void TearDown() override {
        std::filesystem::remove_all(prefsFolder);
        engine::audio::clearRequests();
    }

    TestCar* car(const glm::vec3& at = {0, 0, 0}, float speed = 0.0f, float size = 4.5f) {
        engine::SceneObject* o = runtime.scene().createStaged("Car");
        o->transform().setPosition(at);
        // Kinematic, so physics does not push the car and it stays where the test puts it.
        o->addComponent<engine::RigidBody>()->setKinematic(true);
        auto* driver = o->addComponent<StillDriver>();
        auto* c = static_cast<TestCar*>(o->addComponent(std::make_unique<TestCar>()));
        runtime.scene().bringToLife({o});
        c->SetCarControl(driver);
        // Comes after the car has been brought to life, so the test's speed and size stand
        // whatever the start-up computed.
        c->set(speed, size);
        return c;
    }

    // Pivot -> yaw -> pitch -> view -> shake -> camera (with the wind), with one marker pair per view
    // under the pitch pivot.
    Rig rig(int presetCount = 3) {
        engine::SceneObject* root = runtime.scene().createStaged("CameraRig");
        engine::SceneObject* yaw = runtime.scene().createStaged("Yaw", root);
        engine::SceneObject* pitch = runtime.scene().createStaged("Pitch", yaw);
        engine::SceneObject* view = runtime.scene().createStaged("View", pitch);
        engine::SceneObject* shake = runtime.scene().createStaged("Shake", view);
        engine::SceneObject* camObject = runtime.scene().createStaged("Camera", shake);
        engine::SceneObject* windObject = runtime.scene().createStaged("Wind", camObject);
        Rig r;
        r.cam = camObject->addComponent<engine::Camera>();
        r.wind = windObject->addComponent<engine::AudioEventEmitter>();
        r.wind->eventPath = "event:/Ambience/Wind";
        r.controller = root->addComponent<CameraController>();
        // The controller is wired up completely before bringToLife, because it already reads its
        // presets there: the first view is in place, or the missing presets are logged, before any
        // frame has run.
        r.controller->HorizontalRotation = yaw;
        r.controller->VerticalRotation = pitch;
        r.controller->CameraViewTransform = view;
        r.controller->CameraShakeTransform = shake;
        r.controller->MainCamera = r.cam;
        r.controller->SpeedWindEmitter = r.wind;
        r.controller->ObstacleMask = engine::LayerMask::of(0);
        for (int i = 0; i < presetCount; ++i) {
            CameraController::CameraPreset p;
            p.PresetName = "View" + std::to_string(i);
            engine::SceneObject* m = runtime.scene().createStaged(p.PresetName + "Min", pitch);
            // View 0 sits at (0, 1, -4), view 1 at (0, 2, -6) and view 2 at (0, 3, -8). Different
            // heights and distances let a test tell from the position which view is active.
            m->transform().setLocalPosition(glm::vec3(0, 1 + i, -4 - 2 * i));
            p.MinCameraLocalPosition = m;
            // Off by default, so that position checks are exact; the shake tests switch it on for
            // themselves.
            p.EnableShake = false;
            r.controller->CameraPresets.push_back(p);
        }
        runtime.scene().bringToLife({root});
        r.view = &view->transform();
        r.shake = &shake->transform();
        return r;
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) runtime.frame(dt);
    }
    // Binds and runs until the start-up routine has read the stored view.
    void start(Rig& r, TestCar* c) {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later lines still run.
        ASSERT_TRUE(r.controller->Initialize(c));
        frames(3);
        ASSERT_TRUE(r.controller->Started());
    }

    std::filesystem::path prefsFolder;
    engine::LogCapture log;
    // Declared after the log capture, so the runtime is created while the log is being captured
    // and destroyed before the capture ends.
    engine::Runtime runtime;
};

TEST_F(CameraRig, CreatedWithFirstViewAtItsPose) {
    Rig r = rig();
    EXPECT_EQ(r.controller->ActivePresetIndex, 0);
    ASSERT_NE(r.controller->ActivePreset(), nullptr);
    EXPECT_EQ(r.controller->ActivePreset()->PresetName, "View0");
    EXPECT_EQ(r.view->localPosition(), glm::vec3(0, 1, -4));
    // The distance from the pivot to the first view at (0, 1, -4): the root of 1 + 16, about 4.12.
    EXPECT_FLOAT_EQ(r.controller->RayDistance, std::sqrt(17.0f));
}

TEST_F(CameraRig, NextViewWrapsAndIsStoredForThePlayer) {
    struct Case {
        int presets, from, expected;
    };
    const Case cases[] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.presets << " views, from " << c.from);
        Rig r = rig(c.presets);
        // Has to be stored before start(), whose frames are what read the index.
        engine::preferences().setInt("CameraIndex0", c.from);
        start(r, car());
        ASSERT_EQ(r.controller->ActivePresetIndex, c.from);
        r.controller->SetNextCamera();
        EXPECT_EQ(r.controller->ActivePresetIndex, c.expected);
        EXPECT_EQ(engine::preferences().getInt("CameraIndex0", -1), c.expected);
        EXPECT_EQ(r.controller->ActivePreset()->PresetName, "View" + std::to_string(c.expected));
        // The old rig goes before the next case builds one, since both belong to player 0 and
        // share the key CameraIndex0.
        runtime.scene().destroy(r.controller->object());
        frames(1);
    }
}

TEST_F(CameraRig, ViewChangeMovesSmoothlyToTheNewPose) {
    Rig r = rig();
    start(r, car());
    r.controller->SetNextCamera();
    EXPECT_TRUE(r.controller->SoftMoveRunning());
    frames(1);
    // After one frame the height lies strictly between 1 and 2, which rules out both a jump to the
    // new view and a move that has not begun. The 300 frames that follow give it 6 s to arrive.
    const glm::vec3 mid = r.view->localPosition();
    EXPECT_GT(mid.y, 1.0f);
    EXPECT_LT(mid.y, 2.0f);
    frames(300);
    EXPECT_FALSE(r.controller->SoftMoveRunning());
    EXPECT_TRUE(engine::vectorsEqual(r.view->localPosition(), glm::vec3(0, 2, -6)));
}

TEST_F(CameraRig, StoredIndexOutsideTheListIsWrappedIn) {
    struct Case {
        int stored, expected;
    };
    // With three views, 7 wraps to 1 and 3 to 0. A stored -1 has to count from the end and give 2,
    // where a plain % in C++ would leave -1.
    for (const Case& c : {Case{7, 1}, Case{3, 0}, Case{-1, 2}}) {
        SCOPED_TRACE(c.stored);
        Rig r = rig(3);
        engine::preferences().setInt("CameraIndex0", c.stored);
        start(r, car());
        EXPECT_EQ(r.controller->ActivePresetIndex, c.expected);
        EXPECT_EQ(r.controller->ActivePreset()->PresetName, "View" + std::to_string(c.expected));
        runtime.scene().destroy(r.controller->object());
        frames(1);
    }
}

TEST_F(CameraRig, SplitScreenGivesEachPlayerAHalfItsKeyAndANarrowerView) {
    engine::SceneObject* flowObject = runtime.scene().createObject("GameController");
    auto* flow = flowObject->addComponent<SplitFlow>();
    TestCar* car1 = car({0, 0, 0});
    TestCar* car2 = car({10, 0, 0});
    // Set before either rig is initialised, because binding a rig to a car settles its player
    // index.
    flow->first = car1;
    engine::preferences().setInt("CameraIndex0", 0);
    engine::preferences().setInt("CameraIndex1", 2);
    Rig p1 = rig(), p2 = rig();
    start(p1, car1);
    start(p2, car2);

    EXPECT_EQ(p1.controller->PlayerIndex, 0);
    EXPECT_EQ(p2.controller->PlayerIndex, 1);
    EXPECT_EQ(p1.cam->viewport, engine::Rect(0, 0.5f, 1, 0.5f));  // upper half
    EXPECT_EQ(p2.cam->viewport, engine::Rect(0, 0, 1, 0.5f));     // lower half
    EXPECT_EQ(p1.controller->ActivePresetIndex, 0);
    EXPECT_EQ(p2.controller->ActivePresetIndex, 2);

    // Player two stands on the last of three views, so the next one wraps from 2 to 0. The new
    // index goes under that player's own key.
    p2.controller->SetNextCamera();
    EXPECT_EQ(engine::preferences().getInt("CameraIndex1", -1), 0);
    EXPECT_EQ(engine::preferences().getInt("CameraIndex0", -1), 0);

    // Eight seconds for the field of view to settle at 60 * 0.66 = 39.6 degrees.
    frames(400);
    EXPECT_NEAR(p1.cam->fieldOfView, 60.0f * 0.66f, 1e-3f);
    EXPECT_NEAR(p2.cam->fieldOfView, 39.6f, 1e-3f);
}

TEST_F(CameraRig, SingleScreenKeepsTheFullViewAndStandardFieldOfView) {
    Rig r = rig();
    start(r, car());
    frames(400);
    EXPECT_EQ(r.controller->PlayerIndex, 0);
    EXPECT_EQ(r.cam->viewport, engine::Rect(0, 0, 1, 1));
    EXPECT_NEAR(r.cam->fieldOfView, 60.0f, 1e-3f);
}

TEST_F(CameraRig, WallPullsTheViewInAndLeavingItRestoresThePose) {
    Rig r = rig();
    // A short car: the wall stands behind it, not through it.
    TestCar* c = car({0, 0, 0}, 0.0f, 1.0f);
    start(r, c);
    frames(5);
    const glm::vec3 pivot = r.controller->transform().position();
    // The unobstructed position, taken while nothing is in the way; together with the pivot it
    // gives the line on which the wall is placed.
    const glm::vec3 free = r.view->position();
    EXPECT_TRUE(engine::vectorsEqual(r.view->localPosition(), glm::vec3(0, 1, -4)));

    // A thin wall half way along the line from pivot to view.
    const glm::vec3 dir = glm::normalize(free - pivot);
    engine::SceneObject* wall = runtime.scene().createStaged("Wall");
    wall->transform().setPosition(pivot + dir * 2.0f);
    // Turns the wall's thin z side along the view line, so the line meets its broad face squarely.
    wall->transform().setRotation(engine::lookRotation(dir));
    wall->addComponent<engine::BoxCollider>()->setSize({10, 10, 0.2f});
    runtime.scene().bringToLife({wall});
    frames(2);

    EXPECT_TRUE(r.controller->CheckObstacles());
    // The gap is DistanceToObstacle or, when larger, what keeps the near plane's corners out of the wall.
    const float gap = r.controller->ViewClearanceRadius();
    EXPECT_GE(gap, r.controller->DistanceToObstacle);
    const glm::vec3 expected = r.controller->RayHit.point - dir * gap;
    EXPECT_LT(glm::distance(r.view->position(), expected), 1e-3f);
    // The wall's centre is 2 m from the pivot and it is 0.2 m thick, so the near face lies at 1.9
    // m and the view stops the gap short of that.
    EXPECT_NEAR(glm::distance(pivot, r.view->position()), 2.0f - 0.1f - gap, 1e-3f);

    runtime.scene().destroy(*wall);
    frames(2);
    EXPECT_TRUE(engine::vectorsEqual(r.view->localPosition(), glm::vec3(0, 1, -4)));
}

TEST_F(CameraRig, ShakeStaysWithinTheSpeedScaledRadius) {
    struct Case {
        float speed, scale;
    };
    // At 37.5 m/s half of the 0.08 radius is allowed, 0.04 on each axis. The last case checks that
    // speeds beyond 60 m/s do not widen it any further.
    const Case cases[] = {{10.0f, 0.0f}, {37.5f, 0.5f}, {60.0f, 1.0f}, {90.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Rig r = rig(1);
        r.controller->CameraPresets[0].EnableShake = true;
        r.controller->CameraPresets[0].ShakeSpeed = 5.0f;
        start(r, car({0, 0, 0}, c.speed));
        float largest = 0.0f;
        for (int i = 0; i < 300; ++i) {
            frames(1);
            const glm::vec3 s = r.shake->localPosition();
            EXPECT_LE(std::abs(s.x), 0.08f * c.scale + 1e-6f);
            EXPECT_LE(std::abs(s.y), 0.08f * c.scale + 1e-6f);
            EXPECT_EQ(s.z, 0.0f);
            largest = std::max(largest, std::max(std::abs(s.x), std::abs(s.y)));
        }
        // The bounds above would also hold for a camera that does not shake at all, so the largest
        // offset must be above zero wherever shaking is due.
        if (c.scale > 0.0f) EXPECT_GT(largest, 0.0f);
        else EXPECT_EQ(largest, 0.0f);
        runtime.scene().destroy(r.controller->object());
        frames(1);
    }
}

TEST_F(CameraRig, BelowTheStartSpeedTheShakeReturnsAtShakeSpeed) {
    Rig r = rig(1);
    r.controller->CameraPresets[0].EnableShake = true;
    start(r, car({0, 0, 0}, 5.0f));
    r.shake->setLocalPosition({0.06f, 0, 0});
    frames(1);
    // The preset keeps its default shake speed, and one frame takes 1.0 * 0.02 off the offset:
    // 0.06 becomes 0.04. Ten more frames are plenty for the rest, and the offset must end at
    // exactly zero without swinging past it.
    EXPECT_NEAR(r.shake->localPosition().x, 0.06f - 1.0f * 0.02f, 1e-6f);
    frames(10);
    EXPECT_EQ(r.shake->localPosition(), glm::vec3(0.0f));
}

TEST_F(CameraRig, DisabledShakeHoldsTheOffsetAtZero) {
    Rig r = rig(1);
    start(r, car({0, 0, 0}, 80.0f));
    // The same kind of offset as in the test before, but with the shake switched off it has to
    // vanish within one frame even at 80 m/s, not shrink step by step.
    r.shake->setLocalPosition({0.05f, 0.05f, 0});
    frames(1);
    EXPECT_EQ(r.shake->localPosition(), glm::vec3(0.0f));
}

TEST_F(CameraRig, SpeedChangeLeansTheViewBackOrForward) {
    struct Case {
        float delta, expectedZ;
    };
    // Base z is -4: gaining speed falls back (x20), braking moves forward (x10).
    const Case cases[] = {{0.5f, -4 - 0.5f * 20}, {-0.5f, -4 + 0.5f * 10}, {0.0f, -4.0f}};
    Rig r = rig(1);
    r.controller->CameraPresets[0].EnableGForceOffset = true;
    start(r, car());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        // The delta is set and the two calls are made by hand, because a frame would replace the
        // delta with one worked out from the car's speed.
        r.controller->CarSpeedDelta = c.delta;
        EXPECT_FALSE(r.controller->CheckObstacles());
        r.controller->ApplyGForce();
        // Each expected value counts from the base of -4, so the lean must not add up from case to
        // case: 0.5 gives -14, then -0.5 gives +1.
        EXPECT_FLOAT_EQ(r.view->localPosition().z, c.expectedZ);
    }
}

TEST_F(CameraRig, SpeedChangeIsSmoothedPerFixedStep) {
    Rig r = rig(1);
    r.controller->CameraPresets[0].EnableGForceOffset = true;
    r.controller->CameraPresets[0].GForceLerp = 0.5f;
    TestCar* c = car();
    start(r, c);
    // Clears what the frames in start() left behind, so the single step below begins from a known
    // state. The speed then rises from 0 to 1, and a lerp of 0.5 takes the delta from 0 to 0.5.
    r.controller->CarSpeedDelta = 0.0f;
    r.controller->PrevCarSpeed = 0.0f;
    c->set(1.0f, 4.5f);
    frames(1);  // one fixed step: the delta of 1 is half taken
    EXPECT_FLOAT_EQ(r.controller->CarSpeedDelta, 0.5f);
    EXPECT_FLOAT_EQ(r.view->localPosition().z, -4 - 0.5f * 20);
}

TEST_F(CameraRig, WithoutGForceOffsetTheViewKeepsItsBase) {
    Rig r = rig(1);
    start(r, car());
    // A delta this large would move the view far from -4 if the offset were applied, even after
    // one step of smoothing.
    r.controller->CarSpeedDelta = 2.0f;
    frames(1);
    EXPECT_FLOAT_EQ(r.view->localPosition().z, -4.0f);
}

TEST_F(CameraRig, PivotFollowsTheBoundsCentreAndResetsOnTheCar) {
    Rig r = rig(1);
    // Switched off so that the pivot is expected exactly on the bounds centre: the car at (3, 0,
    // 7) plus half a metre of height.
    r.controller->CameraPresets[0].EnableVelocityOffset = false;
    TestCar* c = car({3, 0, 7});
    start(r, c);
    frames(1);
    EXPECT_TRUE(engine::vectorsEqual(r.controller->transform().position(), glm::vec3(3, 0.5f, 7)));
}

TEST_F(CameraRig, NoPresetsIsLoggedAndNothingBreaks) {
    Rig r = rig(0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "has no CameraPresets"));
    EXPECT_EQ(r.controller->ActivePreset(), nullptr);
    // With an empty list there is no count to wrap the index by, so this call and the frames below
    // have to get by without a preset.
    r.controller->SetNextCamera();
    r.controller->Initialize(car());
    frames(5);
}

TEST_F(CameraRig, AutomaticYawTurnsTowardsTheDirectionOfTravel) {
    Rig r = rig(1);
    r.controller->CameraPresets[0].EnableRotation = true;
    TestCar* c = car();
    start(r, c);
    // Drive along +X (the car's nose stays on +Z, as in a pure slide sideways).
    glm::vec3 at(0.0f);
    for (int i = 0; i < 200; ++i) {
        // 10 m/s for 0.02 s is 0.2 m a frame, or 40 m over the loop. The car's own speed value
        // stays 0, so the turn has to come from the change of position.
        at.x += 10.0f * 0.02f;
        c->transform().setPosition(at);
        frames(1);
    }
    const glm::vec3 yawForward = r.controller->HorizontalRotation->transform().forward();
    EXPECT_GT(yawForward.x, 0.99f);
    EXPECT_NEAR(yawForward.y, 0.0f, 1e-4f);
}

TEST_F(CameraRig, StoppedCarLeavesTheAutomaticTargetsAlone) {
    Rig r = rig(1);
    r.controller->CameraPresets[0].EnableRotation = true;
    TestCar* c = car();
    start(r, c);
    for (int i = 0; i < 50; ++i) {
        c->transform().setPosition({0.2f * static_cast<float>(i + 1), 0, 0});
        frames(1);
    }
    frames(100);  // the pivot settles on the car: no horizontal gap any more
    // Taken after the pivot has caught up with the car. From here on neither target may drift,
    // although automatic rotation is still enabled.
    const glm::quat yawTarget = r.controller->TargetHorizontalRotation;
    const float pitchTarget = r.controller->TargetVerticalRotation;
    frames(50);
    EXPECT_TRUE(engine::rotationsEqual(r.controller->TargetHorizontalRotation, yawTarget));
    EXPECT_EQ(r.controller->TargetVerticalRotation, pitchTarget);
}

TEST_F(CameraRig, ManualHoldLastsUntilTheCarHasTravelledItsDistance) {
    struct Case {
        float speed;
        int frames;
        float remaining;
    };
    // 5 m of hold: a stopped car keeps it, 10 m/s drains 0.2 m per 0.02 s frame.
    const Case cases[] = {{0.0f, 100, 5.0f}, {10.0f, 10, 3.0f}, {10.0f, 30, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s, " << c.frames << " frames");
        Rig r = rig(1);
        r.controller->CameraPresets[0].EnableRotation = true;
        TestCar* tc = car();
        start(r, tc);
        r.controller->OnStartRotateCamera({0, 0});
        // One frame runs between pressing and releasing, so the controller sees the camera being
        // turned by hand before the hold begins.
        frames(1);
        EXPECT_TRUE(r.controller->СameraRotatedManually());
        r.controller->OnEndRotateCamera({0, 0});
        tc->set(c.speed, 4.5f);
        frames(c.frames);
        // The stored distance may end slightly below zero once it is used up, so it is cut off at
        // 0 before comparing.
        EXPECT_NEAR(std::max(r.controller->CurrentDistanceAfterMouseMove, 0.0f), c.remaining, 1e-3f);
        EXPECT_EQ(r.controller->СameraRotatedManually(), c.remaining > 0.0f);
        runtime.scene().destroy(r.controller->object());
        frames(1);
    }
}

// The latest "Speed" written to the wind, or -1 when none was.
float lastWindSpeed() {
    const auto& log = engine::audio::requests();
    // Walks the log from the newest entry back, so the first match is the latest value written. A
    // speed of 0 is a valid match, which is why the fallback is -1.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->kind == engine::audio::Request::Kind::Parameter && it->name == "event:/Ambience/Wind" &&
            it->parameter == "Speed")
            return it->value;
    return -1.0f;
}

TEST_F(CameraRig, WindStartsWithTheCameraAndItsSpeedFollowsTheCar) {
    Rig r = rig(1);
    TestCar* c = car({0, 0, 0}, 12.5f);
    ASSERT_TRUE(r.controller->Initialize(c));
    // Binding the car does not start the wind yet. That happens in the start-up frames below,
    // along with the lookup that turns SpeedID from 0 into the real id.
    EXPECT_FALSE(r.wind->IsPlaying());
    EXPECT_EQ(r.controller->SpeedID, 0u);
    frames(3);
    ASSERT_TRUE(r.controller->Started());
    EXPECT_TRUE(r.wind->IsPlaying());
    ASSERT_NE(r.controller->SpeedID, 0u);
    EXPECT_EQ(r.controller->SpeedID, r.wind->FindParameterId("Speed"));

    // Ends with 0 so that a car coming to a stop is also passed on, and the wind does not keep its
    // last speed.
    for (float speed : {12.5f, 40.0f, 0.0f}) {
        SCOPED_TRACE(speed);
        c->set(speed, 4.5f);
        frames(1);
        EXPECT_EQ(lastWindSpeed(), speed);
        EXPECT_EQ(r.wind->GetParameter(r.controller->SpeedID), speed);
    }
}

TEST_F(CameraRig, PlayingWindIsLeftPlaying) {
    Rig r = rig(1);
    r.wind->Play();
    const engine::AudioInstanceId playing = engine::audio::requests().back().instance;
    start(r, car());
    EXPECT_TRUE(r.wind->IsPlaying());
    for (const auto& request : engine::audio::requests()) {
        EXPECT_NE(request.kind, engine::audio::Request::Kind::Stop);
        // A second Play would show up as another instance, so one shared id means the wind was not
        // restarted.
        EXPECT_EQ(request.instance, playing);
    }
}

TEST_F(CameraRig, WindWithoutSpeedPlaysAndIsNeverSteered) {
    engine::AudioEventDescription still;
    still.path = "event:/Test/StillAir";
    still.loop = true;
    // The event list is shared by all tests, hence the clearAudioBanks at the end. The event has
    // no Speed parameter, so SpeedID stays 0.
    engine::addAudioEvent(still);
    Rig r = rig(1);
    r.wind->eventPath = "event:/Test/StillAir";
    start(r, car({0, 0, 0}, 30.0f));
    frames(5);
    EXPECT_TRUE(r.wind->IsPlaying());
    EXPECT_EQ(r.controller->SpeedID, 0u);
    for (const auto& request : engine::audio::requests()) EXPECT_NE(request.kind, engine::audio::Request::Kind::Parameter);
    engine::clearAudioBanks();
}

}  // namespace

TEST_F(CameraRig, BoostWidensTheViewWithTheThrottle) {
    struct Case {
        bool boost;
        float throttle;
        float expectedFov;  // between StandardFOV 60 and BoostFOV 80 by the throttle while boosting
    };
    for (const Case& c : {Case{false, 1.0f, 60.0f}, Case{true, 1.0f, 80.0f}, Case{true, 0.5f, 70.0f}}) {
        Rig r = rig(1);
        r.controller->CameraPresets[0].StandardFOV = 60.0f;
        r.controller->CameraPresets[0].BoostFOV = 80.0f;
        TestCar* testCar = car();
        testCar->Engine.EnableBoost = true;  // with the default reserve of 2 s
        // The boost is worked out in the car's own fixed step, which TestCar leaves out unless
        // this is set.
        testCar->simulate = true;
        auto* pedals = testCar->object().getComponent<StillDriver>();
        pedals->boost = c.boost;
        pedals->acceleration = c.throttle;
        start(r, testCar);
        // With the three frames in start() the boost has then run for 78 frames, 1.56 s of the 2 s
        // reserve. At half throttle the view settles at 60 + 20 * 0.5 = 70 degrees.
        frames(75);  // 1.5 s: the view has settled and the reserve is not used up
        EXPECT_EQ(testCar->InBoost(), c.boost);
        EXPECT_NEAR(r.cam->fieldOfView, c.expectedFov, 0.1f) << "boost " << c.boost << " throttle " << c.throttle;
        // Two more seconds bring the total to 3.56 s, past the end of the reserve, while the
        // driver still holds the boost.
        frames(100);  // the reserve runs out and the view narrows again
        EXPECT_FALSE(testCar->InBoost());
        EXPECT_NEAR(r.cam->fieldOfView, 60.0f, 0.1f);
        runtime.scene().destroy(r.controller->object());
        runtime.scene().destroy(testCar->object());
        frames(1);
    }
}
