#pragma once
// A running game with a keyboard, any number of pads and a fresh preferences
// folder of its own, for the menu and option widgets.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/platform/preferences.h"
#include "engine/ui/text.h"
#include "foundation/foundation_types.h"
#include "game/game_types.h"
#include "input/input_game_types.h"

namespace menu_test {

class MenuOptions : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineTypes();
        foundation::registerFoundationTypes();
        game::registerGameTypes();
        input::registerInputGameTypes();
        engine::Time::reset();
        prefsFolder = std::filesystem::temp_directory_path() /
                      ("menu_options_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(prefsFolder);
        engine::setPreferencesFolder(prefsFolder);
        input.attach(runtime);
    }
    void TearDown() override { std::filesystem::remove_all(prefsFolder); }

    // An object that is not yet active, so its components are created only when
    // `activate` is called, after the test set their fields.
    engine::SceneObject* staged(const char* name, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = runtime.scene().createObject(name, parent);
        o->setActive(false);
        return o;
    }
    engine::Text* text(const char* name) { return runtime.scene().createObject(name)->addComponent<engine::Text>(); }
    void press(const char* key) {
        keyboard.queueKey(key, true);
        runtime.frame(0.02f);
        keyboard.queueKey(key, false);
        runtime.frame(0.02f);
    }
    engine::Preferences& prefs() { return engine::preferences(); }

    std::filesystem::path prefsFolder;
    engine::LogCapture log;
    engine::Runtime runtime;
    engine::input::InputSystem input;
    engine::input::Keyboard& keyboard = input.addKeyboard();
};

}  // namespace menu_test
