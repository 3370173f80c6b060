/*
 * Turns each co_await in a routine into a wait record in its promise, which the scheduler reads to
 * decide when to resume. Frame, time and condition waits only store the record and suspend. A
 * nested routine is run at once, and its parent suspends only if the child does.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the game goes on.
    try {
        // Rethrows the exception being handled to learn its type. Once this function returns, the
        // coroutine goes to its final suspend point and reports done.
        throw;
    } catch (const std::exception& e) {
        log::error(str("Routine ended by an exception: ", e.what()));
    } catch (...) {
        log::error("Routine ended by an unknown exception");
    }
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitFrame) {
    wait = {WaitKind::Frame, 0, Time::frameCount(), {}};
    return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitSeconds w) {
    // Stored as an absolute time: waitSeconds(0.5) at game time 10 waits until 10.5.
    wait = {WaitKind::GameTime, static_cast<double>(Time::time()) + w.seconds, Time::frameCount(), {}};
    return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = {WaitKind::RealTime, static_cast<double>(Time::realtimeSinceStartup()) + w.seconds, Time::frameCount(), {}};
    return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitEndOfFrame) {
    wait = {WaitKind::EndOfFrame, 0, Time::frameCount(), {}};
    return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil w) {
    wait = {WaitKind::Until, 0, Time::frameCount(), std::move(w.condition)};
    return {};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& nested) {
    return {this, nested.release()};
}

bool Routine::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<>) {
    child.resume();  // a nested routine starts at once, like a top-level one
    if (child.done()) {
        child.destroy();
        child = nullptr;
        // Returning false resumes the parent immediately, so a child that never waits costs no
        // frame.
        return false;
    }
    // From here the parent's promise owns the child and destroys it if the parent is destroyed
    // first.
    parent->child = child;
    parent->wait = {WaitKind::Child, 0, Time::frameCount(), {}};
    return true;
}

}  // namespace engine
