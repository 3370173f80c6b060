#include "engine/input/input_types.h"

namespace engine {

// The input layer's only component, OnScreenControl, is an abstract base: the
// game's widgets that derive from it register themselves. Kept so the program
// calls one function per engine module and a future concrete input component
// has its place.
void registerInputTypes() {}

}  // namespace engine
