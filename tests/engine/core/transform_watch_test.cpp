// A watched transform raises Transform::watchedMoves() on every change that may
// move its world pose, and nothing else does.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/scene.h"

using namespace engine;

namespace {

// Each case builds a fresh chain of Top, Middle and Watched, with Other standing apart, applies
// one change and compares the move counter before and after. Cases marked as not counted must
// leave it exactly as it was.
TEST(TransformWatch, EveryChangeThatMayMoveAWatchedPoseIsCounted) {
    struct Case {
        const char* name;
        std::function<void(Transform& top, Transform& middle, Transform& watched, Transform& other)> change;
        bool counted;
    };
    const Case cases[] = {
        {"its own position", [](Transform&, Transform&, Transform& w, Transform&) { w.setLocalPosition({1, 0, 0}); }, true},
        {"its own scale", [](Transform&, Transform&, Transform& w, Transform&) { w.setLocalScale({2, 2, 2}); }, true},
        {"its parent", [](Transform&, Transform& m, Transform&, Transform&) { m.setLocalRotation(glm::quat(0, 0, 1, 0)); }, true},
        {"the top, the watched one dirty but the parent read",
         [](Transform& t, Transform& m, Transform&, Transform&) {
             // The first move makes both lower poses stale. Reading the middle one refreshes it
             // while the watched one stays dirty, and then the top moves again.
             t.setLocalPosition({1, 0, 0});
             (void)m.position();
             t.setLocalPosition({2, 0, 0});
         },
         true},
        {"a new parent", [](Transform&, Transform&, Transform& w, Transform& o) { w.setParent(&o); }, true},
        {"the parent under a new parent", [](Transform&, Transform& m, Transform&, Transform& o) { m.setParent(&o); }, true},
        {"an unrelated transform", [](Transform&, Transform&, Transform&, Transform& o) { o.setLocalPosition({5, 0, 0}); }, false},
        {"reading poses", [](Transform& t, Transform&, Transform& w, Transform&) { (void)w.position(), (void)t.rotation(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Transform& top = scene.createObject("Top")->transform();
        Transform& middle = scene.createObject("Middle", &top.object())->transform();
        Transform& watched = scene.createObject("Watched", &middle.object())->transform();
        Transform& other = scene.createObject("Other")->transform();
        watched.watch();
        (void)watched.position();  // a watcher reads the pose it keeps
        // The counter is static and keeps its value from one case to the next, so only differences
        // mean anything. It is read after the setup, so that building the chain doesn't count.
        const std::uint64_t before = Transform::watchedMoves();
        c.change(top, middle, watched, other);
        if (c.counted) {
            // A single change may raise the counter by more than one, so the test asks only for an
            // increase.
            EXPECT_GT(Transform::watchedMoves(), before);
            // Read again (as the watcher does), a move of the top of its chain now is counted too.
            (void)watched.position();
            const std::uint64_t again = Transform::watchedMoves();
            // The root is looked up anew because two of the cases move the chain under Other,
            // where moving Top would no longer affect the watched transform.
            watched.root().setLocalPosition({7, 0, 0});
            EXPECT_GT(Transform::watchedMoves(), again);
        } else {
            EXPECT_EQ(Transform::watchedMoves(), before);
        }
        watched.unwatch();
        // Taken after unwatch(), so that only the move below could make a difference.
        const std::uint64_t unwatched = Transform::watchedMoves();
        watched.setLocalPosition({9, 9, 9});
        EXPECT_EQ(Transform::watchedMoves(), unwatched) << "no longer watched";
    }
}

}  // namespace
