/*
 * Keeps the started routines of many components and resumes those whose wait has ended, in two
 * kinds of pass: one for frame, time and condition waits, one for end-of-frame waits. Routines may
 * start or stop others while they run, so depth_ counts the runs in progress. While it is above
 * zero, stops are only marked and entries stay in place; marked routines are destroyed and empty
 * entries removed later.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/time.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::destroy(Entry& e) {
    if (e.handle) {
        e.handle.destroy();  // the promise destroys any nested routine
        e.handle = nullptr;
    }
}

RoutineId RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    auto entry = std::make_unique<Entry>();
    // Ids begin at 1, which leaves 0 to mean that nothing is running.
    entry->id = ++nextId_;
    entry->owner = &owner;
    entry->ownerLife = owner.lifeFlag();
    entry->handle = h;
    Entry* e = entry.get();
    entries_.push_back(std::move(entry));

    // A routine can start another from inside its own run, so the outer one is saved and put back
    // afterwards.
    Entry* outer = running_;
    running_ = e;
    ++depth_;
    h.resume();
    --depth_;
    running_ = outer;
    // Copied first, because compact() below may free the entry.
    const RoutineId id = e->id;
    if (e->handle.done() || e->stopRequested) {
        destroy(*e);
        if (depth_ == 0) compact();
        return 0;
    }
    return id;
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e->id != id || !e->handle) continue;
        if (e.get() == running_ || depth_ > 0) {
            // Never free a frame that may be executing: finish it after it suspends.
            e->stopRequested = true;
        } else {
            destroy(*e);
        }
    }
    if (depth_ == 0) compact();
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (auto& e : entries_) {
        if (e->owner != &owner || !e->handle) continue;
        if (depth_ > 0) e->stopRequested = true;
        else destroy(*e);
    }
    if (depth_ == 0) compact();
}

// A routine marked to stop already counts as stopped, though its frame may still exist.
bool RoutineScheduler::running(RoutineId id) const {
    for (const auto& e : entries_)
        if (e->id == id) return e->handle && !e->stopRequested;
    return false;
}

std::size_t RoutineScheduler::count() const {
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (e->handle && !e->stopRequested) ++n;
    return n;
}

void RoutineScheduler::resumeFrameWaits() { resume(false); }
void RoutineScheduler::resumeEndOfFrameWaits() { resume(true); }

void RoutineScheduler::resume(bool endOfFrame) {
    ++depth_;
    const std::size_t n = entries_.size();  // routines started now wait for the next pass
    // Goes by index because a resumed routine may start another, and the growing vector would
    // invalidate iterators.
    for (std::size_t i = 0; i < n; ++i) {
        Entry* e = entries_[i].get();
        if (!e->handle) continue;
        // Asks the shared life flag and not the owner pointer, since the owner may already be
        // gone.
        if (e->stopRequested || !e->ownerLife->alive) {
            destroy(*e);
            continue;
        }
        Entry* outer = running_;
        running_ = e;
        advance(*e, endOfFrame);
        running_ = outer;
        // Harmless if advance() already destroyed it, as destroy() ignores an empty handle.
        if (e->stopRequested) destroy(*e);
    }
    --depth_;
    if (depth_ == 0) {
        // Stops requested while routines ran are carried out now.
        for (auto& e : entries_)
            if (e->stopRequested) destroy(*e);
        compact();
    }
}

namespace {
// A wait begun in frame 7 is not ready before frame 8, even waitSeconds(0), so a loop around a
// wait cannot run twice in one frame. End-of-frame waits skip that test and can end in the frame
// they began.
bool ready(const Routine::WaitState& w, bool endOfFrame) {
    const std::uint64_t frame = Time::frameCount();
    switch (w.kind) {
        case WaitKind::EndOfFrame: return endOfFrame;
        case WaitKind::None:
        case WaitKind::Frame: return !endOfFrame && frame > w.frame;
        case WaitKind::GameTime: return !endOfFrame && frame > w.frame && Time::time() >= w.until;
        case WaitKind::RealTime: return !endOfFrame && frame > w.frame && Time::realtimeSinceStartup() >= w.until;
        case WaitKind::Until: return !endOfFrame && frame > w.frame && (!w.condition || w.condition());
        case WaitKind::Child: return false;
    }
    return false;
}
}  // namespace

void RoutineScheduler::advance(Entry& e, bool endOfFrame) {
    // The chain runs from the top-level routine down to the nested one that waits.
    // Most passes find it still waiting, so the chain is only listed once it runs.
    auto nested = [](Routine::Handle h) {
        return h.promise().wait.kind == WaitKind::Child && h.promise().child ? h.promise().child : Routine::Handle{};
    };
    Routine::Handle leaf = e.handle;
    while (Routine::Handle next = nested(leaf)) leaf = next;
    if (!ready(leaf.promise().wait, endOfFrame)) return;
    std::vector<Routine::Handle> chain{e.handle};
    while (Routine::Handle next = nested(chain.back())) chain.push_back(next);
    // Only the innermost routine is resumed; its parents are suspended on their children. If a
    // waits on b and b on c, the end of c resumes b, and a follows only if b ends too.
    leaf.resume();
    // A finished nested routine hands control back to its parent at once.
    while (leaf.done() && chain.size() > 1 && !e.stopRequested) {
        chain.pop_back();
        Routine::Handle parent = chain.back();
        // The finished child is freed and the wait reset before the parent runs, because the
        // parent may await another child at once and fill both fields again.
        parent.promise().child.destroy();
        parent.promise().child = nullptr;
        parent.promise().wait = {};
        parent.resume();
        leaf = parent;
    }
    if (e.handle.done()) destroy(e);
}

void RoutineScheduler::clear() {
    for (auto& e : entries_) destroy(*e);
    entries_.clear();
}

// Shifts the entries, so it is called only at depth zero, when no pass is walking them by index.
void RoutineScheduler::compact() {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->handle; });
}

}  // namespace engine
