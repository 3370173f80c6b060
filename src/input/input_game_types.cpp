/*
 * Makes the seven input components known to the engine's type registry, so that data files can
 * refer to them.
 */
#include "input/input_game_types.h"

#include "engine/core/type_registry.h"
#include "input/accelerometer_control.h"
#include "input/mobile_buttons_panel.h"
#include "input/mobile_ui.h"
#include "input/on_screen_button_custom.h"
#include "input/on_screen_trigger_enter_exit.h"
#include "input/steer_wheel_control_ui.h"
#include "input/user_input.h"

namespace input {

// Each type is passed as a template argument, so a component added to this list needs its header
// included above as well.
void registerInputGameTypes() {
    engine::TypeRegistry& types = engine::typeRegistry();
    types.addComponent<UserInput>();
    types.addComponent<OnScreenButtonCustom>();
    types.addComponent<OnScreenTriggerEnterExit>();
    types.addComponent<SteerWheelControlUI>();
    types.addComponent<AccelerometerControl>();
    types.addComponent<MobileUI>();
    types.addComponent<MobileButtonsPanel>();
}

}  // namespace input
