#pragma once

namespace engine {
// Registers the physics components and the layers asset for data files.
void registerPhysicsTypes();
}  // namespace engine
