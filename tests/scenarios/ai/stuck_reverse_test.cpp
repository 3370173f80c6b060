// A race driver held against a wall that fills its route: after ReverceWaitTime
// stuck it backs out for ReverceTime with its steering mirrored, and stuck
// again within BetweenReverceTimeForReset of that it is reset instead. Stuck in
// the first seconds of the game, before any manoeuvre, it is reset at once.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/race_ai_control.h"
#include "ai_fixture.h"
#include "engine/physics/collider.h"

namespace ai_test {
namespace {

class StuckAndReverse : public AISceneTest, public ::testing::WithParamInterface<const char*> {
protected:
    // A straight route through a wall `frontGap` metres ahead of the car's nose;
    // with `backGap` > 0 a second wall that far behind its tail boxes it in.
    void build(float frontGap, float backGap) {
        SceneBuilder scene;
        std::vector<Waypoint> line;
        for (float z = -20; z <= 300; z += 20) line.push_back({{0, 0, z}, 2, 2, 6});
        const int route = scene.route("Line", line, false);
        scene.car("Car", GetParam(), {0, 0.05f, 0}, 0, raceDriver(route));
        ASSERT_NO_FATAL_FAILURE(load(scene, "ai_stuck.json"));
        c = car("Car");
        d = driverOf<ai::RaceAIControl>("Car");
        ASSERT_NE(d, nullptr);
        const float half = c->Bounds().size().z / 2;
        addWall({0, 1, half + frontGap + 0.5f});
        if (backGap > 0) addWall({0, 1, -(half + backGap + 0.5f)});
    }
    engine::SceneObject* addWall(const glm::vec3& at) {
        engine::SceneObject* w = runtime->scene().createObject("Wall");
        w->setLayer(8);
        w->transform().setPosition(at);
        w->addComponent<engine::BoxCollider>()->setSize({8, 2, 1});
        walls.push_back(w);
        return w;
    }
    // Runs until the driver has given up or `until` seconds have passed.
    void runUntilGivenUp(float until) {
        while (!d->GaveUp() && elapsed < until) {
            run(0.02f);
            elapsed += 0.02f;
        }
    }
    std::vector<engine::SceneObject*> walls;
    float elapsed = 0;
    vehicle::CarController* c = nullptr;
    ai::RaceAIControl* d = nullptr;
};

// Boxed in between two walls: stuck in the first 6 s it is reset (no manoeuvre
// has ended yet); stuck later it backs out, and stuck again right after that
// it is reset.
TEST_P(StuckAndReverse, ReversesAfterTheWaitThenIsResetWhenStuckAgain) {
    ASSERT_NO_FATAL_FAILURE(build(2, 2));
    float stuckSince = -1, reverseStart = -1, reverseEnd = -1, resetAfterReverse = -1;
    float steerBefore = 0, steerDuring = 0, backward = 0;
    int resetsBefore = 0, seenResets = 0;
    for (float t = 0.02f; t < 40 && resetAfterReverse < 0; t += 0.02f) {
        const float steer = d->Horizontal();
        const bool wasReversing = d->Reverse;
        run(0.02f);
        const bool reset = resets("Car") != seenResets;
        seenResets = resets("Car");
        const bool stuck = !d->Reverse && d->Acceleration() > 0.1f && c->CurrentSpeed() < 1;
        if (!stuck || reset) stuckSince = -1;
        else if (stuckSince < 0) stuckSince = t;
        if (reverseStart < 0) {
            if (reset) ++resetsBefore;
            if (d->Reverse) {
                reverseStart = t;
                steerBefore = steer;
                steerDuring = d->Horizontal();
                EXPECT_GT(d->BrakeReverse(), 0.1f);
                EXPECT_EQ(d->Acceleration(), 0);
            }
            if (d->Reverse || reset) {
                // Started or reset once the wait was over.
                ASSERT_GT(t, 2);
            }
        } else if (reverseEnd < 0) {
            if (d->Reverse) {
                EXPECT_FLOAT_EQ(d->Horizontal(), steerDuring) << "controls hold during the manoeuvre";
                backward = std::min(backward, glm::dot(c->RB()->velocity(), c->transform().forward()));
            } else if (wasReversing) {
                reverseEnd = t;
                EXPECT_NEAR(d->LastReverceTime, t, 1e-3f);
            }
        } else {
            ASSERT_FALSE(d->Reverse) << "a second manoeuvre instead of a reset, at " << t;
            if (reset) resetAfterReverse = t;
        }
    }
    ASSERT_GT(reverseStart, 6) << "no manoeuvre after the first 6 s";
    EXPECT_GE(resetsBefore, 1) << "stuck in the first 6 s, the car is reset";
    EXPECT_NEAR(steerDuring, -steerBefore, 0.05f);
    ASSERT_GT(reverseEnd, 0);
    EXPECT_NEAR(reverseEnd - reverseStart, 2.0f, 0.1f);
    EXPECT_LT(backward, -0.3f) << "it backed away from the wall";
    ASSERT_GT(resetAfterReverse, 0) << "stuck again, it was never reset";
    EXPECT_LT(resetAfterReverse - reverseEnd, 6.0f);
    EXPECT_GT(resetAfterReverse - reverseEnd, 2.0f) << "reset only after the wait";
    std::printf("%s: %d early reset(s), reverse %.2f-%.2f, reset %.2f\n", GetParam(), resetsBefore, reverseStart,
                reverseEnd, resetAfterReverse);
}

// Stuck for the wait time: the manoeuvre starts exactly then, not before.
TEST_P(StuckAndReverse, WaitsReverceWaitTimeBeforeActing) {
    ASSERT_NO_FATAL_FAILURE(build(60, 0));  // reaches the wall after the first 6 s
    float stuckSince = -1, actedAt = -1;
    for (float t = 0.02f; t < 40 && actedAt < 0; t += 0.02f) {
        run(0.02f);
        const bool stuck = !d->Reverse && d->Acceleration() > 0.1f && c->CurrentSpeed() < 1;
        if (stuck && stuckSince < 0 && t > 1) stuckSince = t;
        if (!stuck && !d->Reverse) stuckSince = -1;
        if (d->Reverse || resets("Car") > 0) actedAt = t;
    }
    ASSERT_GT(stuckSince, 6);
    ASSERT_GT(actedAt, 0);
    EXPECT_TRUE(d->Reverse) << "past the first 6 s a stuck car reverses";
    EXPECT_NEAR(actedAt - stuckSince, 2.0f, 0.1f);

    // Backed out faster than the route's 6 m/s, the driver heads forward again
    // instead of taking the reverse gear's pedal for a brake and running away backwards.
    const float wallZ = c->transform().position().z;
    while (d->Reverse) run(0.02f);
    float forward = 0, farthest = 0;
    for (float t = 0; t < 4; t += 0.02f) {
        run(0.02f);
        forward = std::max(forward, glm::dot(c->RB()->velocity(), c->transform().forward()));
        farthest = std::max(farthest, wallZ - c->transform().position().z);
    }
    EXPECT_GT(forward, 1.0f);
    EXPECT_LT(farthest, 15.0f);
}

// Boxed in for good (as a wreck that cannot drive is), the car is reset where
// it stands again and again; after the second reset that left it in place the
// driver gives up: hand brake on, no pedal, no steering, and no more resets.
TEST_P(StuckAndReverse, GivesUpWhenResetsLeaveItWhereItWas) {
    ASSERT_NO_FATAL_FAILURE(build(2, 2));
    runUntilGivenUp(60);
    ASSERT_TRUE(d->GaveUp()) << "still trying after 60 s, with " << resets("Car") << " resets";
    EXPECT_EQ(resets("Car"), ai::BaseAIControl::kResetsBeforeGivingUp);
    EXPECT_FALSE(d->enabled());
    const int resetsAtGiveUp = resets("Car");
    run(20);
    EXPECT_EQ(resets("Car"), resetsAtGiveUp) << "reset after giving up";
    EXPECT_TRUE(d->HandBrake());
    EXPECT_EQ(d->Acceleration(), 0);
    EXPECT_EQ(d->BrakeReverse(), 0);
    EXPECT_EQ(d->Horizontal(), 0);
    EXPECT_LT(c->CurrentSpeed(), 0.1f);
}

// Resets only count while they leave the car where the first one did: freed
// after two of them, a car that drives on and is stuck somewhere else is
// reversed and reset there as any car is, and gives up only after two resets at
// the new place.
TEST_P(StuckAndReverse, ResetsElsewhereStartTheCountAgain) {
    ASSERT_NO_FATAL_FAILURE(build(2, 2));
    while (resets("Car") < ai::BaseAIControl::kResetsBeforeGivingUp && elapsed < 40) {
        run(0.02f);
        elapsed += 0.02f;
    }
    ASSERT_EQ(resets("Car"), ai::BaseAIControl::kResetsBeforeGivingUp);
    ASSERT_FALSE(d->GaveUp());
    const float firstPlace = c->transform().position().z;
    for (engine::SceneObject* w : walls) runtime->scene().destroy(*w);
    walls.clear();
    addWall({0, 1, firstPlace + 40});
    runUntilGivenUp(elapsed + 60);
    ASSERT_TRUE(d->GaveUp());
    EXPECT_GT(c->transform().position().z, firstPlace + 25) << "it gave up before it drove on";
    EXPECT_EQ(resets("Car"), 2 * ai::BaseAIControl::kResetsBeforeGivingUp);
}

TEST_P(StuckAndReverse, StuckEarlyInTheGameIsResetNotReversed) {
    ASSERT_NO_FATAL_FAILURE(build(3, 0));
    for (float t = 0; t < 6 && resets("Car") == 0; t += 0.02f) {
        run(0.02f);
        ASSERT_FALSE(d->Reverse) << t;
    }
    EXPECT_EQ(resets("Car"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cars, StuckAndReverse, ::testing::Values("sportscar", "hatchback"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace ai_test
