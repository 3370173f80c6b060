// Meshes from glTF files: coordinates brought into our frame, primitives as
// material slots, and every kind of broken file reported without a crash.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "engine/mesh/gltf_loader.h"
#include "engine/mesh/mesh_filter.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A quad facing glTF's +Z with normals and uv (indexed), and a bare triangle
// without normals or indices, in one binary buffer.
std::vector<unsigned char> buffer() {
    // The quad's corners run counter-clockwise seen from +Z: (1,0,0) x (1,1,0) gives +Z for the
    // first triangle, which agrees with the normals below.
    const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    const float triangle[] = {0, 0, 2, 1, 0, 2, 0, 1, 2};
    std::vector<unsigned char> b;
    // Appends raw bytes with no padding, so each array starts where the last one ended. The JSON
    // below repeats these offsets by hand: reordering or resizing an array means changing the
    // bufferViews and the total byteLength too.
    auto put = [&b](const void* p, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        b.insert(b.end(), c, c + n);
    };
    put(positions, sizeof positions);  // 0, 48
    put(normals, sizeof normals);      // 48, 48
    put(uvs, sizeof uvs);              // 96, 32
    put(indices, sizeof indices);      // 128, 12
    // The twelve index bytes already end at 140, so this changes no size; it pins the start of the
    // triangle, which must stay a multiple of 4 for float data.
    b.resize(140, 0);
    put(triangle, sizeof triangle);    // 140, 36
    return b;
}

// Accessors 0 to 4 match the five views, while accessor 5 claims 100 positions, 1200 bytes, over
// the 48-byte view 0. Only the mesh "Overrun" uses it, so the other meshes in the same file must
// still load.
const char* kModel = R"({
  "asset": {"version": "2.0"},
  "buffers": [{"uri": "parts.bin", "byteLength": 176}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 48},
    {"buffer": 0, "byteOffset": 48, "byteLength": 48},
    {"buffer": 0, "byteOffset": 96, "byteLength": 32},
    {"buffer": 0, "byteOffset": 128, "byteLength": 12},
    {"buffer": 0, "byteOffset": 140, "byteLength": 36}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"},
    {"bufferView": 4, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 2], "max": [1, 1, 2]},
    {"bufferView": 0, "componentType": 5126, "count": 100, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}
  ],
  "meshes": [
    {"name": "Quad", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3}]},
    {"name": "Mixed", "primitives": [
      {"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3},
      {"attributes": {"POSITION": 4}}]},
    {"name": "Overrun", "primitives": [{"attributes": {"POSITION": 5}}]},
    {"name": "NoPositions", "primitives": [{"attributes": {"NORMAL": 1}}]}
  ]
})";

// Gives each test a fresh asset folder on disk with one good model in it, and undoes the global
// state that loading leaves behind.
class RenderGltf : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share this path, one after another.
        dir = fs::temp_directory_path() / ("sandbox_gltf_" + std::to_string(::getpid()));
        fs::create_directories(dir / "models");
        write("models/parts.gltf", kModel);
        const auto b = buffer();
        write("models/parts.bin", std::string(b.begin(), b.end()));
    }
    // The model cache and the resource root outlive the fixture, and the next test writes its
    // files at the same paths, so both are reset before the folder goes.
    void TearDown() override {
        clearModelCache();
        resources().setRoot(defaultAssetRoot());
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the content is on disk when this
    // returns. Binary mode keeps the buffer's bytes unchanged. The folder must already exist, as a
    // stream creates none.
    void write(const std::string& name, const std::string& content) { std::ofstream(dir / name, std::ios::binary) << content; }
    MeshPtr load(const std::string& meshName, std::string& error) { return loadGltfMesh(dir / "models/parts.gltf", meshName, error); }

    fs::path dir;
};

// An empty mesh name picks the first mesh. Mirroring X alone would turn the faces round: corners
// 0, 1, 2 become (0,0,0), (-1,0,0), (-1,1,0), whose cross product points to -Z while the normal
// stays +Z. The loader has to reverse the winding as well, and the loop checks that by geometry,
// not by a fixed index order.
TEST_F(RenderGltf, FirstMeshComesInMirroredWithFrontFacesKept) {
    std::string error;
    MeshPtr m = load("", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->name, "Quad");
    ASSERT_EQ(m->vertices.size(), 4u);
    EXPECT_EQ(m->vertices[1], glm::vec3(-1, 0, 0)) << "glTF's +X is the model's left";
    // The source uv passes through as it is; a flipped v would give (1, 0) here.
    EXPECT_EQ(m->uv[2], glm::vec2(1, 1));
    ASSERT_EQ(m->triangles.size(), 6u);
    for (std::size_t t = 0; t < m->triangles.size(); t += 3) {
        const glm::vec3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]], c = m->vertices[m->triangles[t + 2]];
        // Our winding: the face normal from cross(b - a, c - a) points out of the front.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m->normals[m->triangles[t]]), 0.0f) << "triangle " << t / 3;
    }
    EXPECT_EQ(m->bounds().min(), glm::vec3(-1, 0, 0));
    EXPECT_EQ(m->bounds().max(), glm::vec3(0, 1, 0));
    EXPECT_EQ(m->submeshCount(), 1u);
}

// The second primitive has no indices, so its three corners are taken in sequence: 6 + 3 indices
// over 4 + 3 vertices. The slots lie end to end in one index list, hence the second starts at 6.
TEST_F(RenderGltf, PrimitivesBecomeSlotsAndMissingNormalsAreMade) {
    std::string error;
    MeshPtr m = load("Mixed", error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->submeshCount(), 2u);
    EXPECT_EQ(m->submesh(0).indexCount, 6u);
    EXPECT_EQ(m->submesh(1).firstIndex, 6u);
    EXPECT_EQ(m->submesh(1).indexCount, 3u);
    ASSERT_EQ(m->vertices.size(), 7u);
    for (std::size_t i = 4; i < 7; ++i) EXPECT_NEAR(m->normals[i].z, 1.0f, 1e-5f) << "made from the face, pointing out of its front";
}

// Each case must return null and give a message holding both the reason and the file name. The
// garbage .glb begins with the format's real magic word, so checking those four letters alone
// would not reject it.
TEST_F(RenderGltf, BrokenFilesAndMeshesAreReportedWithoutACrash) {
    write("models/notjson.gltf", "{ this is not json");
    write("models/garbage.glb", "glTF but not really");
    struct Case {
        const char* file;
        const char* mesh;
        const char* mentions;
    } cases[] = {
        {"parts.gltf", "Overrun", "outside its buffer"},
        {"parts.gltf", "NoPositions", "POSITION"},
        {"parts.gltf", "Wheel", "no mesh named \"Wheel\""},
        {"notjson.gltf", "", "not a readable glTF file"},
        {"garbage.glb", "", "not a readable glTF file"},
        {"missing.gltf", "", "not found"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message from one case can't satisfy the next.
        std::string error;
        MeshPtr m = loadGltfMesh(dir / "models" / c.file, c.mesh, error);
        EXPECT_FALSE(m) << c.file << " " << c.mesh;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.file << " " << c.mesh << ": " << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << "the message names the file: " << error;
    }
}

// One unreadable model costs only its own field: the scene still loads, "Bad" keeps its object and
// component with a null mesh, and "After" shows that later objects are read too.
TEST_F(RenderGltf, SceneFieldLoadsModelsAndSkipsBrokenOnes) {
    write("models/notjson.gltf", "{ nope");
    fs::create_directories(dir / "scenes");
    write("scenes/models.json", R"({"objects": [
        {"name": "Good", "components": [{"type": "MeshFilter", "fields": {"mesh": {"model": "parts.gltf", "mesh": "Quad"}}}]},
        {"name": "Bad", "components": [{"type": "MeshFilter", "fields": {"mesh": {"model": "notjson.gltf"}}}]},
        {"name": "After", "components": [{"type": "MeshFilter", "fields": {"mesh": {"generator": "box"}}}]}
    ]})");
    // Root, component type and log capture must all be in place before the scene loads. The scene
    // says just "parts.gltf", which is found in the models folder under this root.
    resources().setRoot(dir);
    typeRegistry().addComponent<MeshFilter>();
    Runtime runtime;
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow((dir / "scenes/models.json").string()));
    auto meshOf = [&](const char* name) { return runtime.scene().find(name)->getComponent<MeshFilter>()->sharedMesh(); };
    ASSERT_TRUE(meshOf("Good"));
    EXPECT_EQ(meshOf("Good")->vertices.size(), 4u);
    EXPECT_FALSE(meshOf("Bad"));
    EXPECT_TRUE(meshOf("After")) << "loading goes on after the bad piece";
    EXPECT_TRUE(log.contains(LogLevel::Error, "notjson.gltf"));
    EXPECT_TRUE(log.contains("/objects/1/components/0/fields/mesh")) << "the log names the place in the scene file";
}

}  // namespace
