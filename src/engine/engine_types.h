#pragma once

namespace engine {
// Registers the engine's own component and asset types for data files.
void registerEngineTypes();
}
