#pragma once
// Meshes from glTF 2.0 files (.gltf with its buffers, or .glb).
//
// glTF is right-handed with +X to the model's left; we flip X (and the winding)
// so a model's front (+Z), up (+Y) and right stay where its author put them.
// Each triangle primitive of the mesh becomes one sub-mesh (material slot).
// Node transforms, skins, morph targets and the file's materials are ignored.

#include <filesystem>
#include <string>

#include "engine/mesh/mesh.h"

namespace engine {

// The mesh called `meshName` (the first mesh when empty) from a glTF file, or
// nullptr with `error` saying what is wrong. Never throws.
MeshPtr loadGltfMesh(const std::filesystem::path& file, const std::string& meshName, std::string& error);

// Same from assets/models/, loaded once per file and mesh name; the result is
// shared, so callers that rewrite it must copy it (MeshFilter::mesh() does).
MeshPtr modelMesh(const std::string& modelFile, const std::string& meshName, std::string& error);

// Forgets the loaded models (tests, asset root changes).
void clearModelCache();

}  // namespace engine
