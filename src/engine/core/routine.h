#pragma once
// Timed routines as C++20 coroutines owned by a component.
//
//   Routine Lamp::fade() {
//       while (t < 1) { t += Time::deltaTime(); co_await waitFrame(); }
//       co_await waitSeconds(0.5f);      // game time: the time scale applies
//       co_await waitRealSeconds(0.5f);  // real time
//       co_await waitEndOfFrame();       // after drawing
//       co_await otherRoutine();         // runs a nested routine to its end
//   }
//
// A frame or time wait resumes after the frame callbacks of a later frame; an
// end-of-frame wait resumes after drawing of the current frame.

#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

using RoutineId = std::uint64_t;

enum class WaitKind { None, Frame, GameTime, RealTime, EndOfFrame, Until, Child };

struct WaitFrame {};
struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct WaitEndOfFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

inline WaitFrame waitFrame() { return {}; }
inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitRealSeconds waitRealSeconds(float s) { return {s}; }
inline WaitEndOfFrame waitEndOfFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitState {
        WaitKind kind = WaitKind::None;
        double until = 0;             // game or real seconds
        std::uint64_t frame = 0;      // frame in which the wait began
        std::function<bool()> condition;
    };

    struct promise_type {
        WaitState wait;
        Handle child;  // nested routine being awaited, owned here

        ~promise_type() {
            if (child) child.destroy();
        }
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(WaitFrame);
        Suspend await_transform(WaitSeconds w);
        Suspend await_transform(WaitRealSeconds w);
        Suspend await_transform(WaitEndOfFrame);
        Suspend await_transform(WaitUntil w);

        struct ChildAwaiter {
            promise_type* parent;
            Handle child;
            bool await_ready() const noexcept { return !child; }
            bool await_suspend(std::coroutine_handle<>);
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine&& nested);
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_;
};

}  // namespace engine
