// The order in which the frame loop calls components, for the situations that
// game code depends on.

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>

#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"
#include "engine/core/log.h"
#include "recorder.h"

using namespace engine;
using testing_support::entriesOf;
using testing_support::journal;
using testing_support::Recorder;
using Strings = std::vector<std::string>;

namespace {

// A recorder of the kind a scene-wide service is: created before the others.
class EarlyRecorder : public Recorder {
    SANDBOX_COMPONENT(EarlyRecorder)
public:
    // The one difference from Recorder. Its label and journal entries are inherited, so both kinds
    // can be compared in one list.
    CreationPriority creationPriority() const override { return CreationPriority::Early; }
};

// A type with no step callbacks of its own (as colliders and renderers are), and one
// below it that adds a frame callback: the scene learns it from the types themselves.
class Quiet : public Component {
    SANDBOX_COMPONENT(Quiet)
public:
    // Prefix of the journal entries. Set it while the object is staged, as creation already writes
    // an entry with it.
    std::string label = "?";
    // Only creation and start are recorded, so the expected lists for this type hold no ".enable"
    // entry although it is enabled.
    void onCreate() override { journal().push_back(label + ".create"); }
    void onStart() override { journal().push_back(label + ".start"); }
};
class QuietThenFramed : public Quiet {
    SANDBOX_COMPONENT(QuietThenFramed)
public:
    // This single override is what must bring the type into the frame pass, and into that pass
    // alone.
    void onFrame() override { journal().push_back(label + ".frame"); }
};

class Lifecycle : public ::testing::Test {
protected:
    // The journal and Time are shared by all tests in the process, so each test starts them
    // afresh. Types are registered here so that documents can name them.
    void SetUp() override {
        Time::reset();
        journal().clear();
        testing_support::registerRecorder();
        typeRegistry().addComponent<EarlyRecorder>();
        typeRegistry().addComponent<Quiet>();
        typeRegistry().addComponent<QuietThenFramed>();
    }
    // A staged object with recorders labelled as given, not yet alive.
    SceneObject* staged(const std::string& name, const Strings& labels, SceneObject* parent = nullptr) {
        SceneObject* o = runtime.scene().createStaged(name, parent);
        // Recorders are added in label order, so the index passed to recorder() is the position of
        // the label in this list.
        for (const auto& l : labels) o->addComponent<Recorder>()->label = l;
        return o;
    }
    // Gives null when the component at that index is of another type. The index itself is not
    // checked.
    Recorder* recorder(SceneObject* o, std::size_t i = 0) {
        return dynamic_cast<Recorder*>(o->components()[i].get());
    }
    // Advances by exactly one fixed step, so at normal time scale a running recorder gets one
    // fixed, one frame and one after entry per call.
    void frame() { runtime.frame(Time::fixedDeltaTime()); }
    // A template outside the live scene, as prefabs are.
    SceneObject* resourcesFreeTemplate() {
        // Never brought to life, so it writes nothing itself. Entries labelled "t" come from its
        // clones.
        SceneObject* t = templates.createStaged("Template");
        t->addComponent<Recorder>()->label = "t";
        return t;
    }

    Runtime runtime;
    // Declared after the runtime and therefore destroyed before it.
    Scene templates{Scene::Kind::Templates};
};

TEST_F(Lifecycle, LoadingASceneCreatesInFileOrderThenStartsBeforeTheFirstStep) {
    const auto file = std::filesystem::temp_directory_path() / "lifecycle_scene.json";
    std::ofstream(file) << R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a1"}},
                                     {"type": "Recorder", "fields": {"label": "a2"}}]},
        {"name": "B", "active": false, "components": [{"type": "Recorder", "fields": {"label": "b"}}]},
        {"name": "C", "components": [{"type": "Recorder", "enabled": false, "fields": {"label": "c"}}]}
    ]})";
    ASSERT_TRUE(runtime.loadSceneNow(file.string()));
    // Create and enable come as a pair for each component, not in two passes. B is inactive and
    // gets neither, while C is active with a disabled component, which is created but not enabled.
    EXPECT_EQ(journal(), (Strings{"a1.create", "a1.enable", "a2.create", "a2.enable", "c.create"}));
    journal().clear();
    frame();
    // Each phase runs over all components before the next begins. Neither "b" nor "c" appears,
    // since nothing inactive or disabled is started or stepped.
    EXPECT_EQ(journal(), (Strings{"a1.start", "a2.start", "a1.fixed", "a2.fixed", "a1.frame", "a2.frame",
                                  "a1.after", "a2.after"}));
    std::filesystem::remove(file);
}

// A service listed after its users, on a child, beside a normal component and
// under an inactive object: wherever it is, the early pass creates it first.
TEST_F(Lifecycle, EarlyComponentsAreCreatedBeforeTheOthersWhereverTheFileListsThem) {
    // Both rounds below use this one document, so loading and cloning are held to the same order.
    const Json document = Json::parse(R"({"objects": [
        {"name": "Root", "components": [{"type": "Recorder", "fields": {"label": "user"}}], "children": [
            {"name": "Wheel", "components": [{"type": "Recorder", "fields": {"label": "wheel"}}]},
            {"name": "Both", "components": [{"type": "Recorder", "fields": {"label": "normal"}},
                                            {"type": "EarlyRecorder", "fields": {"label": "service"}}]},
            {"name": "Off", "active": false, "components": [{"type": "EarlyRecorder", "fields": {"label": "off"}}]},
            {"name": "Last", "components": [{"type": "EarlyRecorder", "fields": {"label": "last"}}]}]}
    ]})");
    // Two walks in file order: the early ones first (service, last), then the rest (user, wheel,
    // normal). "off" is early too, but its object is inactive, so it is not created at all.
    const Strings created{"service.create", "service.enable", "last.create", "last.enable", "user.create",
                          "user.enable", "wheel.create", "wheel.enable", "normal.create", "normal.enable"};
    const Strings started{"service.start", "last.start", "user.start", "wheel.start", "normal.start"};
    for (const bool cloned : {false, true}) {
        SCOPED_TRACE(cloned ? "clone of a template" : "scene load");
        journal().clear();
        // A runtime of its own for each round, so the second does not see objects from the first.
        Runtime live;
        Scene source(Scene::Kind::Templates);
        if (cloned) {
            ReadContext ctx("priorities.json");
            // Building into a template scene creates no live components, so the journal is still
            // empty when the clone is made.
            const auto roots = buildObjects(document, source, ctx);
            ASSERT_EQ(roots.size(), 1u);
            live.scene().clone(*roots.front());
        } else {
            const auto file = std::filesystem::temp_directory_path() / "lifecycle_priorities.json";
            std::ofstream(file) << document.dump();
            ASSERT_TRUE(live.loadSceneNow(file.string()));
            std::filesystem::remove(file);
        }
        EXPECT_EQ(journal(), created);
        journal().clear();
        live.frame(Time::fixedDeltaTime());
        Strings starts;
        // The frame also records steps, and only the starts are compared here.
        for (const auto& entry : journal())
            if (entry.ends_with(".start")) starts.push_back(entry);
        EXPECT_EQ(starts, started) << "starts keep the creation order";
    }
}

TEST_F(Lifecycle, CloneMadeDuringAFrameIsCreatedAtOnceAndStartsBeforeItsFirstStep) {
    SceneObject* templ = resourcesFreeTemplate();
    SceneObject* spawner = staged("Spawner", {"s"});
    runtime.scene().bringToLife({spawner});
    frame();
    journal().clear();
    // The hook runs in every frame. Without this flag the second frame would make another clone
    // and add its entries to the list checked at the end.
    bool cloned = false;
    recorder(spawner)->onFrameHook = [&](Recorder& r) {
        if (cloned) return;
        cloned = true;
        r.scene().clone(*templ);
        journal().push_back("clone returned");
    };
    frame();
    // The clone's create and enable fall before "clone returned", so the caller gets an object
    // that is ready to use. It has no start, frame or after entry yet, although this frame is
    // still running.
    EXPECT_EQ(journal(), (Strings{"s.fixed", "s.frame", "t.create", "t.enable", "clone returned", "s.after"}));
    journal().clear();
    frame();
    EXPECT_EQ(entriesOf("t"), (Strings{"t.start", "t.fixed", "t.frame", "t.after"}));
}

TEST_F(Lifecycle, ObjectActivatedLaterIsCreatedThenAndNotCreatedTwice) {
    SceneObject* o = staged("Late", {"l"});
    // Switched off while still staged, so bringing it to life must not create its component.
    o->setActive(false);
    runtime.scene().bringToLife({o});
    frame();
    EXPECT_TRUE(journal().empty());
    o->setActive(true);
    // Checked before the next frame: activation calls create and enable directly and does not wait
    // for the loop.
    EXPECT_EQ(journal(), (Strings{"l.create", "l.enable"}));
    frame();
    o->setActive(false);
    o->setActive(true);
    // The journal was not cleared, so this is the whole life so far. Switching off and on again
    // adds disable and enable, with no second create.
    EXPECT_EQ(journal(), (Strings{"l.create", "l.enable", "l.start", "l.fixed", "l.frame", "l.after", "l.disable",
                                  "l.enable"}));
}

TEST_F(Lifecycle, ComponentDisabledBeforeItsFirstFrameStartsOnlyOnceEnabled) {
    SceneObject* o = staged("O", {"d"});
    recorder(o)->setEnabled(false);
    runtime.scene().bringToLife({o});
    frame();
    frame();
    // The object is active, so the component is created, but two frames pass without a start
    // because it is disabled.
    EXPECT_EQ(journal(), (Strings{"d.create"}));
    recorder(o)->setEnabled(true);
    frame();
    EXPECT_EQ(journal(), (Strings{"d.create", "d.enable", "d.start", "d.fixed", "d.frame", "d.after"}));
}

// Quiet frames skip the start queue; each way a waiting component can come on
// must still start it in the next frame.
TEST_F(Lifecycle, AWaitingComponentStartsInTheFrameAfterItComesOn) {
    // prepare leaves the component waiting, and switchOn ends the wait in one particular way. A
    // new way to switch something on belongs here as another row.
    struct Case {
        const char* what;
        std::function<void(SceneObject&, Recorder&)> prepare;  // before it is brought to life
        std::function<void(SceneObject&, Recorder&)> switchOn;  // after two quiet frames
    } cases[] = {
        {"enabled", [](SceneObject&, Recorder& r) { r.setEnabled(false); },
         [](SceneObject&, Recorder& r) { r.setEnabled(true); }},
        {"its object activated", [](SceneObject& o, Recorder&) { o.setActive(false); },
         [](SceneObject& o, Recorder&) { o.setActive(true); }},
        {"enabled while its object was off, then the object activated",
         [](SceneObject&, Recorder& r) { r.setEnabled(false); },
         [](SceneObject& o, Recorder& r) {
             o.setActive(false);
             // The object is still off, so enabling alone must not start the component. The
             // activation that follows has to.
             r.setEnabled(true);
             o.setActive(true);
         }},
        {"its parent activated", [](SceneObject& o, Recorder&) { o.parent()->setActive(false); },
         [](SceneObject& o, Recorder&) { o.parent()->setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has no recorder of its own and serves the last case, where the switch is on the parent.
        SceneObject* parent = staged("Parent", {});
        SceneObject* o = staged("O", {"w"}, parent);
        c.prepare(*o, *recorder(o));
        // Only the parent is passed, and its child comes to life with it.
        runtime.scene().bringToLife({parent});
        // Two frames with nothing to start, so the component must be picked up again after the
        // queue was skipped.
        frame();
        frame();
        journal().clear();
        c.switchOn(*o, *recorder(o));
        frame();
        const Strings seen = entriesOf("w");
        // Guards the step back by four below, which would otherwise leave the start of the list.
        ASSERT_GE(seen.size(), 4u);
        // Only the end is compared because the beginning differs: enabling gives w.enable first,
        // while activating the object gives w.create and w.enable.
        EXPECT_EQ(Strings(seen.end() - 4, seen.end()), (Strings{"w.start", "w.fixed", "w.frame", "w.after"}));
        runtime.scene().destroy(*parent);
        // The destroyed objects go at the end of this frame, and their entries are cleared before
        // the next case.
        frame();
        journal().clear();
    }
}

TEST_F(Lifecycle, DestroyingDuringAFrameEndsCallbacksAtOnceAndFreesAtTheEnd) {
    SceneObject* killer = staged("Killer", {"k"});
    SceneObject* victim = staged("Victim", {"v"});
    // The killer comes first, so its frame callback runs before the victim's.
    runtime.scene().bringToLife({killer, victim});
    frame();
    journal().clear();
    Handle<SceneObject> handle(victim);
    bool aliveInsideFrame = false;
    recorder(killer)->onFrameHook = [&](Recorder& r) {
        // The hook may run again after the victim is gone, when the handle is empty and must not
        // be dereferenced.
        if (!handle) return;
        r.scene().destroy(*handle);
        aliveInsideFrame = static_cast<bool>(handle);
    };
    frame();
    EXPECT_TRUE(aliveInsideFrame);
    EXPECT_FALSE(handle);
    // The fixed pass was over before the destroy, hence v.fixed. There is no v.frame or v.after,
    // and disable and destroy come only after the last k entry.
    EXPECT_EQ(journal(), (Strings{"k.fixed", "v.fixed", "k.frame", "k.after", "v.disable", "v.destroy"}));
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildrenAlong) {
    SceneObject* parent = staged("Parent", {"p"});
    SceneObject* child = staged("Child", {"c"}, parent);
    SceneObject* grandchild = staged("Grandchild", {"g"}, child);
    runtime.scene().bringToLife({parent});
    frame();
    journal().clear();
    Handle<SceneObject> c(child), g(grandchild);
    runtime.scene().destroy(*parent);
    EXPECT_TRUE(c && g);  // alive until the frame ends
    frame();
    EXPECT_FALSE(c);
    EXPECT_FALSE(g);
    // Parents go before their children, and each component is disabled and destroyed before the
    // next one is touched.
    EXPECT_EQ(journal(), (Strings{"p.disable", "p.destroy", "c.disable", "c.destroy", "g.disable", "g.destroy"}));
    EXPECT_EQ(runtime.scene().liveObjectCount(), 0u);
}

TEST_F(Lifecycle, ComponentRemovedAloneLeavesItsNeighbours) {
    SceneObject* o = staged("O", {"a", "b"});
    runtime.scene().bringToLife({o});
    frame();
    journal().clear();
    // The handle shows when the component is freed. A plain pointer could not be tested after
    // that.
    Handle<Component> b(recorder(o, 1));
    runtime.scene().destroy(*recorder(o, 1));
    frame();
    EXPECT_FALSE(b);
    EXPECT_EQ(o->components().size(), 1u);
    // Destroyed before the frame, so "b" gets no step in it, yet its disable and destroy still
    // wait for the end of the frame.
    EXPECT_EQ(journal(), (Strings{"a.fixed", "a.frame", "a.after", "b.disable", "b.destroy"}));
}

TEST_F(Lifecycle, TypesWithoutStepCallbacksAreLeftOutOfTheStepPassesAndNothingElse) {
    // Decided from the types at compile time. Overriding onCreate and onStart, as Quiet does, does
    // not count as a step callback.
    static_assert(!detail::declaresStepCallbacks<Quiet>());
    static_assert(detail::declaresStepCallbacks<QuietThenFramed>());
    static_assert(detail::declaresStepCallbacks<Recorder>());
    // The mask must equal this one flag. An extra flag would put the type into a pass where it has
    // nothing to do.
    static_assert(detail::declaredStepCallbacks<QuietThenFramed>() == Component::kFrameCallback, "its frames only");
    static_assert(detail::declaredStepCallbacks<Recorder>() ==
                  (Component::kFixedStepCallback | Component::kFrameCallback | Component::kAfterFrameCallback));
    SceneObject* o = runtime.scene().createStaged("O");
    // The two kinds without a full set of steps stand between "a" and "b", so leaving them out
    // must not disturb the order of the others.
    o->addComponent<Recorder>()->label = "a";
    o->addComponent<Quiet>()->label = "q";
    o->addComponent<QuietThenFramed>()->label = "f";
    o->addComponent<Recorder>()->label = "b";
    runtime.scene().bringToLife({o});
    frame();
    // Created and started like the others; the quiet one gets no step, the one below it its frames.
    EXPECT_EQ(entriesOf("q"), (Strings{"q.create", "q.start"}));
    EXPECT_EQ(entriesOf("f"), (Strings{"f.create", "f.start", "f.frame"}));
    journal().clear();
    // A clone keeps the kinds apart, and the stepped ones keep their order after a
    // neighbour was destroyed and the lists were compacted.
    SceneObject* copy = runtime.scene().clone(*o);
    // The copies are relabelled to tell them from the originals. They keep the component order, so
    // the indices are those of the additions above.
    recorder(copy, 0)->label = "c";
    dynamic_cast<Quiet*>(copy->components()[1].get())->label = "cq";
    dynamic_cast<Quiet*>(copy->components()[2].get())->label = "cf";
    recorder(copy, 3)->label = "d";
    runtime.scene().destroy(*recorder(o, 0));
    // This frame starts the clone and frees "a". Clearing afterwards leaves one ordinary frame to
    // compare.
    frame();
    journal().clear();
    frame();
    // In each pass the original's components come before the copy's. The frame pass also has "f"
    // and "cf" in their component positions, while "q" and "cq" appear in none.
    EXPECT_EQ(journal(), (Strings{"b.fixed", "c.fixed", "d.fixed", "f.frame", "b.frame", "c.frame", "cf.frame", "d.frame",
                                  "b.after", "c.after", "d.after"}));
}

TEST_F(Lifecycle, FixedStepsFollowGameTimeAndTheTimeScale) {
    SceneObject* o = staged("O", {"x"});
    runtime.scene().bringToLife({o});
    Time::setTimeScale(0.5f);
    // Each frame is 0.01 game seconds, half of a fixed step, so a step is due every second frame:
    // 100 frames give 50 steps.
    for (int i = 0; i < 100; ++i) runtime.frame(0.02f);  // 2 real seconds, 1 game second
    // The stall below is to be measured at normal speed.
    Time::setTimeScale(1.0f);
    EXPECT_EQ(runtime.fixedSteps(), 50u);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-4f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0f, 1e-4f);
    runtime.frame(5.0f);  // a stall: the game delta is capped
    // The count runs on from the 50 above. Uncapped, 5 seconds at 0.02 each would be 250 steps,
    // but the cap lets only 16 through.
    EXPECT_EQ(runtime.fixedSteps(), 50u + 16u);
}

}  // namespace

// Uses no fixture, because Lifecycle holds a runtime of its own and the last check expects none to
// be left.
TEST(Runtimes, TheNewestLiveRuntimeIsCurrentWhateverOrderTheyEndIn) {
    auto first = std::make_unique<engine::Runtime>();
    auto second = std::make_unique<engine::Runtime>();
    EXPECT_EQ(engine::Runtime::current(), second.get());
    first.reset();  // the older one ends first
    // Ending a runtime that is not the current one must leave the current one in place.
    EXPECT_EQ(engine::Runtime::current(), second.get());
    second.reset();
    EXPECT_EQ(engine::Runtime::current(), nullptr);
}
