// A mesh field as scene files write it: a generator, a model or vertex data.
// What names none of them, or a generator nobody registered, is reported with
// the file and the place, and leaves the field empty.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/mesh/mesh.h"

using namespace engine;

namespace {

// Reads one mesh field per row and checks two results together: whether a mesh came out and what
// went to the error log. Each row is parsed as if it came from scene.json and then read inside
// nested scopes that supply the place in the message. Rows with an empty message must give a mesh
// and log no error.
TEST(MeshField, WhatNamesNoKnownGeneratorIsReportedWithFileAndPlace) {
    registerMeshGenerator("test_box", [](const Json&, ReadContext&) { return makeBoxMesh(glm::vec3(1.0f)); });
    struct Case {
        const char* json;
        const char* message;  // "" for none
        bool mesh;
    };
    const Case cases[] = {
        {R"({"generator": "test_box"})", "", true},
        {R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]})", "", true},
        {R"({"size": [1, 2, 3]})", "scene.json: /objects/0/mesh: a mesh names a \"generator\"", false},
        {R"({"generater": "test_box"})", "scene.json: /objects/0/mesh: a mesh names a \"generator\"", false},
        {R"({})", "scene.json: /objects/0/mesh: a mesh names a \"generator\"", false},
        {R"({"generator": "pyramid"})", "scene.json: /objects/0/mesh: unknown mesh generator \"pyramid\"", false},
        {R"({"generator": 7})", "scene.json: /objects/0/mesh/generator: expected a generator name", false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // One capture serves all rows, so it is emptied first; otherwise the count of exactly one
        // error would include earlier rows.
        log.clear();
        std::string error;
        const auto doc = parseJsonText(c.json, "scene.json", error);
        ASSERT_TRUE(doc) << error;
        ReadContext ctx("scene.json");
        MeshPtr mesh;
        {
            // The scopes nest in order and last until the closing brace, which builds
            // /objects/0/mesh. A generator of the wrong type is reported one step deeper, at
            // /objects/0/mesh/generator.
            ReadContext::Scope objects(ctx, "objects");
            ReadContext::Scope first(ctx, std::size_t{0});
            ReadContext::Scope field(ctx, "mesh");
            FieldTraits<MeshPtr>::read(mesh, *doc, ctx);
        }
        EXPECT_EQ(static_cast<bool>(mesh), c.mesh);
        if (mesh) EXPECT_FALSE(mesh->vertices.empty());
        if (std::string(c.message).empty()) {
            EXPECT_EQ(log.count(LogLevel::Error), 0u);
        } else {
            // Exactly one, so the same mistake must not be reported twice.
            EXPECT_EQ(log.count(LogLevel::Error), 1u);
            EXPECT_TRUE(log.contains(LogLevel::Error, c.message)) << (log.entries().empty() ? "" : log.entries()[0].text);
        }
    }
}

}  // namespace
