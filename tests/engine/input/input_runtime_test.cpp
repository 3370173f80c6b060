// Action callbacks fire in the runtime's input hook, before fixed steps and frames.

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "input_fixture.h"

using namespace engine;
using namespace engine::input;
using Strings = std::vector<std::string>;

namespace {

// Records in one list of strings the order in which action callbacks, fixed steps and frames run
// inside runtime.frame(). A component in the scene adds the steps and frames, subscriptions add
// the action's phases, and the tests compare the list after a frame. The list is static and
// outlives each test, so SetUp() has to clear it.
Strings& order() {
    static Strings o;
    return o;
}

class StepRecorder : public Component {
    SANDBOX_COMPONENT(StepRecorder)
public:
    void onFixedStep() override { order().push_back("fixed"); }
    void onFrame() override { order().push_back("frame"); }
};

class InputRuntime : public input_test::InputWorld {
protected:
    void SetUp() override {
        Time::reset();
        order().clear();
        system.attach(runtime);
        SceneObject* o = runtime.scene().createStaged("Recorder");
        o->addComponent<StepRecorder>();
        runtime.scene().bringToLife({o});
    }
    // As a member of the derived class it is destroyed before the fixture's input system, so that
    // system is still alive when the runtime goes.
    Runtime runtime;
};

TEST_F(InputRuntime, CallbacksFireDuringTheInputHookBeforeFixedStepsAndFrames) {
    InputAction& a = action(load(input_test::singleAction("button", "button", R"J([{"path": "<Keyboard>/space"}])J")));
    auto s1 = a.started.subscribe([](const ActionContext&) { order().push_back("started"); });
    auto s2 = a.performed.subscribe([](const ActionContext&) { order().push_back("performed"); });
    auto s3 = a.cancelled.subscribe([](const ActionContext&) { order().push_back("cancelled"); });
    // A first frame with no input, whose entries are thrown away. Each frame lasts exactly one
    // fixed delta, so the lists below expect one "fixed" per frame.
    runtime.frame(Time::fixedDeltaTime());
    order().clear();

    keyboard.queueKey("space", true);  // between frames, as the window's event pump does
    runtime.frame(Time::fixedDeltaTime());
    EXPECT_EQ(order(), (Strings{"started", "performed", "fixed", "frame"}));

    order().clear();
    keyboard.queueKey("space", false);
    runtime.frame(Time::fixedDeltaTime());
    EXPECT_EQ(order(), (Strings{"cancelled", "fixed", "frame"}));
}

TEST_F(InputRuntime, TheHookOutlivingItsSystemDoesNothing) {
    {
        InputSystem shortLived;
        shortLived.attach(runtime);
    }
    runtime.frame(Time::fixedDeltaTime());  // the dead system's hook is skipped
    EXPECT_EQ(order(), (Strings{"fixed", "frame"}));
}

}  // namespace
