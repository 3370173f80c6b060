// Cloning copies a subtree with its field values and redirects references that
// point inside it; weak handles report liveness.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "recorder.h"

using namespace engine;
using testing_support::Recorder;

namespace {

// The root's reference points at its own child and the child's at an object in another scene, so
// one clone covers both the redirected and the kept target. Layer, tag, label and enabled state
// differ from plain defaults to show that they are copied too.
TEST(Clone, ReferencesInsideTheSubtreePointAtTheCopyOutsideKeepTheirTarget) {
    Time::reset();
    Runtime runtime;
    Scene& scene = runtime.scene();
    SceneObject* outside = scene.createObject("Outside");
    // A scene of its own for templates: staged objects hold components and values, but their
    // components are not created there, as the last check confirms.
    Scene templates(Scene::Kind::Templates);
    SceneObject* root = templates.createStaged("Car");
    SceneObject* wheel = templates.createStaged("Wheel", root);
    wheel->transform().setLocalPosition({1, 0, 2});
    wheel->setLayer(9);
    wheel->setTag("Wheels");
    auto* toChild = root->addComponent<Recorder>();
    toChild->label = "root";
    toChild->target = Handle<SceneObject>(wheel);
    auto* toOutside = wheel->addComponent<Recorder>();
    toOutside->label = "wheel";
    toOutside->target = Handle<SceneObject>(outside);
    toOutside->setEnabled(false);

    // The position given is that of the copied root. The wheel keeps its local offset of 1 along
    // x, which is why it is expected at 10 + 1 = 11.
    SceneObject* copy = scene.clone(*root, glm::vec3(10, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->transform().childCount(), 1u);
    SceneObject* copiedWheel = &copy->transform().child(0)->object();
    auto* copiedRoot = copy->getComponent<Recorder>();
    auto* copiedWheelRec = copiedWheel->getComponent<Recorder>();
    EXPECT_EQ(copiedRoot->target.get(), copiedWheel);
    EXPECT_EQ(copiedWheelRec->target.get(), outside);
    EXPECT_EQ(copiedRoot->label, "root");
    EXPECT_FALSE(copiedWheelRec->enabled());
    EXPECT_TRUE(copiedRoot->created());  // created before clone() returned
    EXPECT_EQ(copiedWheel->layer(), 9);
    EXPECT_EQ(copiedWheel->tag(), "Wheels");
    EXPECT_FLOAT_EQ(copiedWheel->transform().position().x, 11.0f);
    // The template itself is untouched and never comes to life.
    EXPECT_EQ(toChild->target.get(), wheel);
    EXPECT_FALSE(toChild->created());
}

TEST(Clone, CloningALiveObjectCopiesItsCurrentValues) {
    Time::reset();
    Runtime runtime;
    SceneObject* original = runtime.scene().createObject("Original");
    auto* rec = original->addComponent<Recorder>();
    rec->label = "changed at run time";
    // The root counts as part of the subtree, so the copy must refer to itself and not to the
    // original.
    rec->target = Handle<SceneObject>(original);  // a reference to itself
    SceneObject* copy = runtime.scene().clone(*original);
    EXPECT_EQ(copy->getComponent<Recorder>()->label, "changed at run time");
    EXPECT_EQ(copy->getComponent<Recorder>()->target.get(), copy);
}

// destroy() only marks the object. Handles still resolve until runtime.frame() completes the
// removal, so code running in the same frame can go on using the object; after that the raw
// pointers o and c must not be followed.
TEST(Handles, DestroyedTargetStaysReachableUntilTheFrameEnds) {
    Time::reset();
    Runtime runtime;
    SceneObject* o = runtime.scene().createObject("Doomed");
    Component* c = o->addComponent<Recorder>();
    Handle<SceneObject> ho(o);
    Handle<Recorder> hc(dynamic_cast<Recorder*>(c));
    Handle<Recorder> copyOfHandle = hc;
    runtime.scene().destroy(*o);
    EXPECT_TRUE(ho);
    EXPECT_EQ(hc.get(), c);
    EXPECT_TRUE(o->destroyPending());
    runtime.frame(0.02f);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hc);
    // Copied from another handle before the destruction, and it still notices: liveness is looked
    // up, not stored at the time of copying.
    EXPECT_FALSE(copyOfHandle);
    EXPECT_EQ(hc.get(), nullptr);
    // A handle that was never given a target also counts as missing.
    EXPECT_TRUE(Handle<SceneObject>().missing());
}

// The parent is moved, turned and scaled, so keeping a world pose means recomputing the local one
// from all three. With `true` the child stays where it was in the world; with `false` its local
// values are kept and read in the parent's space.
TEST(Transforms, ReparentingKeepsOrResetsTheWorldPose) {
    Time::reset();
    Runtime runtime;
    Scene& s = runtime.scene();
    SceneObject* parent = s.createObject("Parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    parent->transform().setLocalScale({2, 2, 2});
    SceneObject* kept = s.createObject("Kept");
    kept->transform().setPosition({0, 0, 5});
    ASSERT_TRUE(kept->setParent(parent, true));
    EXPECT_NEAR(glm::distance(kept->transform().position(), glm::vec3(0, 0, 5)), 0.0f, 1e-5f);
    SceneObject* reset = s.createObject("Reset");
    reset->transform().setPosition({0, 0, 1});
    ASSERT_TRUE(reset->setParent(parent, false));
    // Local (0, 0, 1), doubled, turned +Z to +X, moved by the parent.
    EXPECT_NEAR(glm::distance(reset->transform().position(), glm::vec3(12, 0, 0)), 0.0f, 1e-5f);
    // `kept` is already a child of `parent`, so the call is refused with false and the hierarchy
    // stays unchanged.
    EXPECT_FALSE(parent->setParent(kept));  // no cycles
    EXPECT_EQ(parent->parent(), nullptr);
    // Detaching without the second argument keeps the world pose, so the default is the same as
    // passing true.
    kept->setParent(nullptr);
    EXPECT_NEAR(glm::distance(kept->transform().position(), glm::vec3(0, 0, 5)), 0.0f, 1e-5f);
}

// Switching off the middle object leaves the flag of `b` itself set; its effective state comes
// from its ancestors. Searches go by the effective state, so the recorder disappears from them
// although neither it nor its object was changed.
TEST(Activity, InactiveAncestorHidesComponentsFromActiveOnlySearches) {
    Time::reset();
    Runtime runtime;
    Scene& s = runtime.scene();
    SceneObject* root = s.createObject("Root");
    SceneObject* a = s.createObject("A", root);
    SceneObject* b = s.createObject("B", a);
    b->addComponent<Recorder>();
    EXPECT_NE(root->getComponentInChildren<Recorder>(), nullptr);
    a->setActive(false);
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(root->getComponentInChildren<Recorder>(), nullptr);
    // Passing true includes inactive objects in the search.
    EXPECT_NE(root->getComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(s.findComponents<Recorder>().size(), 0u);
    // The upward search starts at the object itself and, unlike the downward one, finds the
    // recorder here although `b` is inactive in the hierarchy.
    EXPECT_EQ(b->getComponentInParent<Recorder>(), b->getComponent<Recorder>());
}

}  // namespace
