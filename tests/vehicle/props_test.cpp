// Scene props: a body shuttling between two points, a centre-of-mass marker and
// an extra wheel model following a real wheel.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "vehicle/props.h"

using namespace engine;
using namespace vehicle;

namespace {

class Props : public ::testing::Test {
protected:
    void SetUp() override { Time::reset(); }
    // A box body at `at`, kinematic unless told otherwise, not yet started.
    SceneObject* body(const std::string& name, const glm::vec3& at, bool kinematic = true, SceneObject* parent = nullptr) {
        SceneObject* o = runtime.scene().createObject(name, parent);
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>();
        auto* rb = o->addComponent<RigidBody>();
        rb->setKinematic(kinematic);
        rb->setUseGravity(false);
        return o;
    }
    MoveRB* shuttle(SceneObject* o, const glm::vec3& from, const glm::vec3& to, float speed, bool kinematicMove) {
        auto* m = o->addComponent<MoveRB>();
        m->StartPosition = from;
        m->EndPosition = to;
        m->Speed = speed;
        m->UseRBMovePosition = kinematicMove;
        return m;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.frame(Time::fixedDeltaTime());
    }

    LogCapture log;
    Runtime runtime;
};

// ---- MoveRB ----

class Shuttle : public Props, public ::testing::WithParamInterface<bool> {};

// 5 m at 10 m/s is 25 steps of 0.02 s per leg; the body turns at each end.
TEST_P(Shuttle, TakesHalfASecondPerLegAndReversesAtEachEnd) {
    const glm::vec3 a(2, 1, 0), b(2, 1, 5);
    SceneObject* o = body("Barrier", a);
    shuttle(o, a, b, 10, GetParam());
    std::vector<float> z;
    for (int i = 0; i < 100; ++i) {
        step();
        z.push_back(o->transform().position().z);
    }
    for (int i = 0; i < 100; ++i) {
        const int k = i + 1;  // steps done
        const int inLeg = k % 50;
        const float expected = inLeg <= 25 ? 0.2f * static_cast<float>(inLeg) : 5.0f - 0.2f * static_cast<float>(inLeg - 25);
        ASSERT_NEAR(z[static_cast<std::size_t>(i)], expected, 1e-4f) << "after step " << k;
    }
    EXPECT_NEAR(o->transform().position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(o->transform().position().y, 1.0f, 1e-5f);
}

// Equal end points: the target flips at every step and the body stays put.
TEST_P(Shuttle, WithEqualEndPointsNeverMoves) {
    const glm::vec3 p(3, 2, 1);
    SceneObject* o = body("Post", p);
    MoveRB* m = shuttle(o, p, p, 10, GetParam());
    for (int i = 0; i < 20; ++i) {
        step();
        ASSERT_LT(glm::distance(o->transform().position(), p), 1e-6f) << "step " << i;
        ASSERT_EQ(m->TargetPosition, p);
    }
}

// Placed away from its start point, the body still begins its first leg there.
TEST_P(Shuttle, BeginsAtTheStartPointWhereverItWasPlaced) {
    SceneObject* o = body("Barrier", {0, 0, -20});
    shuttle(o, {0, 0, 0}, {0, 0, 4}, 10, GetParam());
    step();
    EXPECT_NEAR(o->transform().position().z, 0.2f, 1e-4f) << "one step of the first leg from the start point";
    step(19);
    EXPECT_NEAR(o->transform().position().z, 4.0f, 1e-4f) << "and at the end after 0.4 s";
}

// End points in the parent's space: a parent turned by 90 degrees and moved.
TEST_P(Shuttle, EndPointsOfAChildAreInItsParentsSpace) {
    SceneObject* parent = runtime.scene().createObject("Rail");
    parent->transform().setPosition({10, 0, 10});
    parent->transform().setRotation(angleAxis(90, {0, 1, 0}));  // local +Z points along world +X
    SceneObject* o = body("Car", {10, 0, 10}, true, parent);
    MoveRB* m = shuttle(o, {0, 0, 0}, {0, 0, 3}, 10, GetParam());
    step();
    EXPECT_LT(glm::distance(m->GlobalStartPosition, glm::vec3(10, 0, 10)), 1e-4f);
    EXPECT_LT(glm::distance(m->GlobalEndPosition, glm::vec3(13, 0, 10)), 1e-4f);
    step(14);
    EXPECT_LT(glm::distance(o->transform().position(), glm::vec3(13, 0, 10)), 1e-3f) << "3 m along world x in 0.3 s";
    step(15);
    EXPECT_LT(glm::distance(o->transform().position(), glm::vec3(10, 0, 10)), 1e-3f) << "and back";
}

INSTANTIATE_TEST_SUITE_P(MoveRB, Shuttle, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KinematicMove" : "SetPosition"; });

// The kinematic move carries the body's velocity, so what it hits is pushed, not tunnelled through.
TEST_F(Props, AKinematicShuttlePushesABodyInItsWay) {
    SceneObject* barrier = body("Barrier", {0, 0.5f, 0});
    shuttle(barrier, {0, 0.5f, 0}, {0, 0.5f, 10}, 5, true);
    SceneObject* crate = body("Crate", {0, 0.5f, 3}, false);
    step(50);
    EXPECT_GT(crate->transform().position().z, 4.5f) << "the crate was pushed ahead";
    EXPECT_GT(crate->getComponent<RigidBody>()->velocity().z, 1.0f);
}

// ---- SetCOMRB ----

TEST_F(Props, SetCOMRBPlacesTheCentreOfMassThatForcesActOn) {
    const glm::vec3 com(1, 0, 0);
    SceneObject* o = body("Beam", {0, 5, 0}, false);
    o->addComponent<SetCOMRB>()->ComPos = com;
    step();
    auto* rb = o->getComponent<RigidBody>();
    EXPECT_EQ(rb->centerOfMass(), com);
    EXPECT_LT(glm::distance(rb->worldCenterOfMass(), glm::vec3(1, 5, 0)), 1e-5f);

    // Pushed at its centre of mass it does not turn; pushed at its origin it does.
    rb->addForceAtPosition({0, 0, 10}, rb->worldCenterOfMass(), ForceMode::Impulse);
    step();
    EXPECT_LT(glm::length(rb->angularVelocity()), 1e-4f);
    rb->addForceAtPosition({0, 0, 10}, o->transform().position(), ForceMode::Impulse);
    step();
    EXPECT_GT(std::abs(rb->angularVelocity().y), 0.5f);
}

TEST_F(Props, SetCOMRBWithoutABodyLogsOnceAndRemovesItself) {
    SceneObject* o = runtime.scene().createObject("Sign");
    Handle<SetCOMRB> marker(o->addComponent<SetCOMRB>());
    step(3);
    EXPECT_FALSE(marker);
    EXPECT_EQ(o->getComponent<SetCOMRB>(), nullptr);
    std::size_t errors = 0;
    for (const auto& e : log.entries())
        if (e.level == LogLevel::Error) {
            ++errors;
            EXPECT_EQ(e.text, "[Sign.SetCOMRB] Without Rigidbody");
        }
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(o->isAlive()) << "only the component goes";
}

// ---- FakeWheel ----

// Moves an object in its frame callback, as a wheel moves its model.
class Suspension : public Component {
    SANDBOX_COMPONENT(Suspension)
public:
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    void onFrame() override { transform().setPositionAndRotation(position, rotation); }
};

class FakeWheels : public Props {
protected:
    // The fake wheel is created first, so its frame callback runs before the reference moves.
    void SetUp() override {
        Props::SetUp();
        SceneObject* car = runtime.scene().createObject("Car");
        car->transform().setRotation(angleAxis(30, {0, 1, 0}));
        fake = runtime.scene().createObject("FakeWheel", car);
        fake->transform().setPosition({1.5f, 0.3f, 4.0f});
        follower = fake->addComponent<FakeWheel>();
        SceneObject* real = runtime.scene().createObject("WheelView", car);
        suspension = real->addComponent<Suspension>();
        suspension->position = {1.5f, 0.3f, 2.0f};
        follower->referenceWheel = Handle<SceneObject>(real);
        step();
    }
    SceneObject* fake = nullptr;
    FakeWheel* follower = nullptr;
    Suspension* suspension = nullptr;
};

TEST_F(FakeWheels, FollowTheReferencesHeightAndSpinInTheSameFrameAndKeepTheirOwnXZ) {
    struct Case {
        const char* name;
        glm::vec3 reference;
        float spinDegrees;
    };
    const Case cases[] = {
        {"at rest", {1.5f, 0.3f, 2.0f}, 0},
        {"drops 0.1 m in its suspension", {1.5f, 0.2f, 2.0f}, 0},
        {"spins", {1.5f, 0.2f, 2.0f}, 40},
        {"rises and spins on", {1.5f, 0.45f, 2.0f}, 95},
        {"moves sideways too", {1.9f, 0.45f, 2.3f}, 120},
    };
    for (const Case& c : cases) {
        suspension->position = c.reference;
        suspension->rotation = angleAxis(c.spinDegrees, {1, 0, 0});
        step();
        const glm::vec3 p = fake->transform().position();
        EXPECT_NEAR(p.y, c.reference.y, 1e-5f) << c.name;
        EXPECT_NEAR(p.x, 1.5f, 1e-5f) << c.name << ": its own x";
        EXPECT_NEAR(p.z, 4.0f, 1e-5f) << c.name << ": its own z";
        EXPECT_GT(std::abs(glm::dot(fake->transform().rotation(), suspension->rotation)), 1.0f - 1e-6f) << c.name;
        EXPECT_LT(glm::distance(follower->newPosition, p), 1e-5f) << c.name;
    }
}

TEST_F(FakeWheels, WithoutAReferenceStayWhereTheyAre) {
    follower->referenceWheel = {};
    const glm::vec3 before = fake->transform().position();
    const glm::quat turn = fake->transform().rotation();
    suspension->position = {0, -3, 0};
    step(3);
    EXPECT_EQ(fake->transform().position(), before);
    EXPECT_EQ(fake->transform().rotation(), turn);
}

}  // namespace
