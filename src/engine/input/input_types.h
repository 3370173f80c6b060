#pragma once

namespace engine {
// Registers the input layer's component types for data files.
void registerInputTypes();
}  // namespace engine
