// Routines resume at the right point of the frame, follow game or real time, and
// end when stopped, when their owner is destroyed or its object switched off.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "recorder.h"

using namespace engine;
using testing_support::journal;
using testing_support::Recorder;
using Strings = std::vector<std::string>;

namespace {

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        journal().clear();
        // The object is staged so that the label is set before any callback runs; otherwise the
        // first entries would carry the default "?" label.
        owner = runtime.scene().createStaged("Owner");
        rec = owner->addComponent<Recorder>();
        rec->label = "r";
        runtime.scene().bringToLife({owner});
        runtime.addHook(Runtime::Hook::Draw, [] { journal().push_back("draw"); });
        // The first frame takes the one-time start-up callbacks, and the journal is then cleared,
        // so tests see only the entries of an ordinary frame.
        frame();
        journal().clear();
    }
    // The time scale is static and would otherwise carry over into later tests.
    void TearDown() override { Time::setTimeScale(1.0f); }
    void frame(float dt = 0.02f) { runtime.frame(dt); }

    Runtime runtime;
    SceneObject* owner = nullptr;
    Recorder* rec = nullptr;
};

// The coroutine keeps only the reference, so the log must outlive the last resume. The same goes
// for the reference parameters of the routines below.
Routine steps(Strings& log) {
    log.push_back("begin");
    co_await waitFrame();
    log.push_back("after one frame");
    co_await waitEndOfFrame();
    log.push_back("end of frame");
}

TEST_F(Routines, StartRunsToTheFirstWaitThenResumesAfterTheNextFramesCallbacks) {
    Strings& log = journal();
    rec->startRoutine(steps(log));
    // The body runs up to its first wait inside startRoutine, before any frame.
    EXPECT_EQ(log, (Strings{"begin"}));
    log.clear();
    frame();
    EXPECT_EQ(log, (Strings{"r.fixed", "r.frame", "after one frame", "r.after", "draw", "end of frame"}));
}

Routine waitGame(float seconds, float& doneAt) {
    co_await waitSeconds(seconds);
    doneAt = Time::realtimeSinceStartup();
}
Routine waitReal(float seconds, float& doneAt) {
    co_await waitRealSeconds(seconds);
    doneAt = Time::realtimeSinceStartup();
}

TEST_F(Routines, GameTimeWaitsFollowTheTimeScaleRealTimeWaitsDoNot) {
    Time::setTimeScale(0.5f);
    const float start = Time::realtimeSinceStartup();
    float gameDone = -1, realDone = -1;
    rec->startRoutine(waitGame(1.0f, gameDone));
    rec->startRoutine(waitReal(1.0f, realDone));
    // 150 frames of 0.02 s make 3 s of real time and 1.5 s of game time, enough for both waits.
    // The tolerance below is one frame plus rounding.
    for (int i = 0; i < 150; ++i) frame();
    EXPECT_NEAR(gameDone - start, 2.0f, 0.021f);  // one game second at half speed
    EXPECT_NEAR(realDone - start, 1.0f, 0.021f);
}

Routine forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await waitFrame();
    }
}

TEST_F(Routines, EndWhenStoppedOwnerDestroyedOrObjectSwitchedOff) {
    int stopped = 0, destroyedOwner = 0, switchedOff = 0;
    const RoutineId id = rec->startRoutine(forever(stopped));
    EXPECT_TRUE(rec->routineRunning(id));
    frame();
    rec->stopRoutine(id);
    rec->stopRoutine(id);  // stopping twice, or something finished, does nothing
    frame();
    // One tick from the start and one from the single frame before the stop.
    EXPECT_EQ(stopped, 2);
    EXPECT_FALSE(rec->routineRunning(id));

    rec->startRoutine(forever(switchedOff));
    owner->setActive(false);
    frame();
    owner->setActive(true);
    frame();
    // Switching the object off ends the routine for good: activating it again does not resume it,
    // so only the starting tick counts.
    EXPECT_EQ(switchedOff, 1);

    rec->startRoutine(forever(destroyedOwner));
    runtime.scene().destroy(*rec);
    frame();
    frame();
    EXPECT_EQ(destroyedOwner, 2);  // it ran in the frame of the destroy, never after
    // Routines that were stopped, switched off or lost their owner must all be gone from the
    // scene's list, not merely idle.
    EXPECT_EQ(runtime.scene().routines().count(), 0u);
}

Routine inner(Strings& log) {
    log.push_back("inner begins");
    co_await waitFrame();
    log.push_back("inner ends");
}
Routine outer(Strings& log) {
    log.push_back("outer begins");
    co_await inner(log);
    log.push_back("outer resumes");
    co_await waitFrame();
    log.push_back("outer ends");
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
    Strings log;
    rec->startRoutine(outer(log));
    EXPECT_EQ(log, (Strings{"outer begins", "inner begins"}));
    frame();
    // The caller goes on in the same frame in which the inner routine ends, so nesting costs no
    // extra frame.
    EXPECT_EQ(log, (Strings{"outer begins", "inner begins", "inner ends", "outer resumes"}));
    frame();
    EXPECT_EQ(log.back(), "outer ends");
}

// The id is taken by reference because the first tick runs inside startRoutine, before the caller
// has stored the result. The second tick, one frame later, reads the real id.
Routine selfStopping(Component& c, RoutineId& id, int& ticks) {
    for (;;) {
        // Stopping itself does not cut the body short here: it carries on to the next wait and is
        // never resumed from it, so ticks stays at 2.
        if (++ticks == 2) c.stopRoutine(id);  // a routine may stop itself
        co_await waitFrame();
    }
}

TEST_F(Routines, RoutineCanStopItselfAndAnInactiveOwnerStartsNothing) {
    int ticks = 0;
    RoutineId id = 0;
    id = rec->startRoutine(selfStopping(*rec, id, ticks));
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(ticks, 2);

    int never = 0;
    owner->setActive(false);
    // Id 0 means nothing was started, and the body does not even run to its first wait.
    EXPECT_EQ(rec->startRoutine(forever(never)), 0u);
    EXPECT_EQ(never, 0);
}

}  // namespace
