#pragma once
// Runs the routines of one scene and resumes them at the points of the frame
// where their waits end.

#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait; returns 0 when it finished at once.
    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component& owner);
    bool running(RoutineId id) const;
    std::size_t count() const;

    // Resumes frame, time and condition waits (after the frame callbacks).
    void resumeFrameWaits();
    // Resumes end-of-frame waits (after drawing).
    void resumeEndOfFrameWaits();
    void clear();

private:
    struct Entry {
        RoutineId id;
        const Component* owner;
        std::shared_ptr<LifeFlag> ownerLife;
        Routine::Handle handle;
        bool stopRequested = false;
    };
    void resume(bool endOfFrame);
    void advance(Entry& e, bool endOfFrame);
    static void destroy(Entry& e);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;  // stable addresses while routines start others
    Entry* running_ = nullptr;
    RoutineId nextId_ = 0;
    int depth_ = 0;
};

}  // namespace engine
