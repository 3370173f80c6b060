#include "input/input_game_types.h"

#include "engine/core/type_registry.h"
#include "input/user_input.h"

namespace input {

void registerInputGameTypes() { engine::typeRegistry().addComponent<UserInput>(); }

}  // namespace input
