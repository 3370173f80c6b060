#pragma once

namespace engine {
// Registers the rendering components (MeshFilter, MeshRenderer, Camera, Light,
// RenderEnvironment, AnimationController) for data files.
void registerRenderTypes();
}  // namespace engine
