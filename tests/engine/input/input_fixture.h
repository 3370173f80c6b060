#pragma once
// A small input world for tests: an input system with a keyboard, a mouse and
// two gamepads, documents built from short JSON texts, and a journal of the
// phases an action reports.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/input/action_collection.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"

namespace input_test {

// One action "A" of the given type and expected control, with the given bindings (JSON array text).
inline std::string singleAction(const std::string& type, const std::string& expected, const std::string& bindings,
                                const std::string& processors = "") {
    return R"({"name": "Test", "maps": [{"name": "Map", "actions": [{"name": "A", "type": ")" + type +
           R"(", "expectedControlType": ")" + expected + R"(", "processors": ")" + processors +
           R"(", "bindings": )" + bindings + "}]}]}";
}

// Every phase an action reports, as "started 1", "performed 0.5", "cancelled 0".
class PhaseJournal {
public:
    explicit PhaseJournal(engine::input::InputAction& action) {
        for (auto* e : {&action.started, &action.performed, &action.cancelled})
            subs_.push_back(e->subscribe([this](const engine::input::ActionContext& c) {
                entries.push_back(engine::str(engine::input::phaseName(c.phase), " ", c.readFloat()));
                devices.push_back(c.device());
            }));
    }
    std::vector<std::string> take() {
        auto out = std::move(entries);
        entries.clear();
        devices.clear();
        return out;
    }
    std::vector<std::string> entries;
    std::vector<engine::input::InputDevice*> devices;

private:
    std::vector<engine::Subscription> subs_;
};

class InputWorld : public ::testing::Test {
protected:
    // A collection of `json`, enabled; fails the test when the document is rejected.
    engine::input::ActionCollection& load(const std::string& json, bool enable = true) {
        auto c = engine::input::ActionCollection::fromJson(json, "test.json", &system);
        if (!c) {
            ADD_FAILURE() << "document rejected: " << json;
            throw std::runtime_error("document rejected");  // ends the test; gtest reports it
        }
        if (enable) c->enable();
        collections.push_back(std::move(c));
        return *collections.back();
    }
    engine::input::InputAction& action(engine::input::ActionCollection& c, const std::string& name = "A") {
        engine::input::InputAction* a = c.findAction(name);
        EXPECT_NE(a, nullptr) << name;
        return *a;
    }
    void update() { system.update(); }

    engine::LogCapture log;  // quiet, and lets tests assert on what was reported
    engine::input::InputSystem system;
    engine::input::Keyboard& keyboard = system.addKeyboard();
    engine::input::Mouse& mouse = system.addMouse();
    engine::input::Gamepad& pad1 = system.addGamepad("Pad One", "pad-1");
    engine::input::Gamepad& pad2 = system.addGamepad("Pad Two", "pad-2");
    std::vector<std::unique_ptr<engine::input::ActionCollection>> collections;
};

}  // namespace input_test
