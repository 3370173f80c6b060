// Scenes, prefabs and data assets read from JSON: every kind of bad input is
// reported with the file and the place in it, and the rest still loads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "recorder.h"

using namespace engine;
using testing_support::Recorder;

namespace {

// A component with one field of each kind the loader reads.
class Sampler : public Component {
    // The macro's argument is the type name that the documents below give as "type", and the
    // failures for this class's fields are expected under that entry's path.
    SANDBOX_COMPONENT(Sampler)
public:
    enum class Mode { Off, Slow, Fast };
    // Found by the enumeration's type, as a friend of the class. The names are indexed by
    // enumerator value, so their order must match Mode: "Fast" is index 2 and reads as Mode::Fast.
    // The array is static because the returned span only points at it.
    friend std::span<const char* const> enumNames(Mode) {
        static const char* const names[] = {"Off", "Slow", "Fast"};
        return names;
    }
    // A nested value needs no base class, just its own reflect(), and its JSON form is an object
    // with these two keys.
    struct Spring {
        float strength = 1;
        float damper = 0;
        void reflect(Fields& f) {
            f("strength", strength);
            f("damper", damper);
        }
    };
    // These initial values are part of the tests. A field that is absent or refused must keep
    // them, so a changed default for Health breaks the checks for 100 further down.
    float Health = 100;
    int Count = 0;
    bool Flag = false;
    std::string Name;
    glm::vec3 Offset{0.0f};
    // glm takes w first here, so this is the identity rotation.
    glm::quat Turn{1, 0, 0, 0};
    Color Tint = Color::white();
    Mode Speed = Mode::Off;
    AnimationCurve Curve;
    Spring Suspension;
    std::vector<float> Ratios;
    // In JSON a handle is an object id, or an id with a path below that object. A handle to a
    // component names the object that carries it.
    Handle<SceneObject> Other;
    std::vector<Handle<Recorder>> Recorders;

    // Reading and writing both go through this one list. The strings are the JSON keys and also
    // the last part of the place in an error message, so renaming one means changing the documents
    // and the expected messages.
    void reflect(Fields& f) override {
        f("Health", Health);
        f("Count", Count);
        f("Flag", Flag);
        f("Name", Name);
        f("Offset", Offset);
        f("Turn", Turn);
        f("Tint", Tint);
        f("Speed", Speed);
        f("Curve", Curve);
        f("Suspension", Suspension);
        f("Ratios", Ratios);
        f("Other", Other);
        f("Recorders", Recorders);
    }
};

class DataFiles : public ::testing::Test {
protected:
    // Runs before each test, after the fixture's members are built. The types must be registered
    // before a scene is loaded, or their names would be reported as unknown.
    void SetUp() override {
        Time::reset();
        typeRegistry().addComponent<Sampler>();
        testing_support::registerRecorder();
        // A parameterised test's name holds a '/', which would nest the folder and leave its
        // parent behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test processes that run side by side out of each other's folders.
        dir = std::filesystem::temp_directory_path() / ("data_files_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes a file in the test's own folder and returns its full path. The stream is a temporary,
    // so it is flushed and closed before the path is handed to a loader.
    std::string write(const std::string& name, const std::string& text) {
        const auto p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Gives the first living object of that name in scene order, or null. Objects that are no
    // longer alive are passed over, and the scene keeps ownership of the result.
    SceneObject* named(const std::string& n) {
        for (const auto& o : runtime.scene().objects())
            if (o->name() == n && o->isAlive()) return o.get();
        return nullptr;
    }

    std::filesystem::path dir;
    Runtime runtime;
};

TEST_F(DataFiles, EveryFieldKindReadsFromItsJsonForm) {
    // S comes first but refers to ids 2 and 3, which are defined after it, so references can be
    // settled only once the later entries are known. Leaf has no id and is reached by a path from
    // Branch.
    const auto file = write("kinds.json", R"({"objects": [
      {"id": 1, "name": "S", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": 9, "tag": "Player",
       "components": [{"type": "Sampler", "fields": {
          "Health": 42.5, "Count": 7, "Flag": true, "Name": "hatch", "Offset": {"x": 1, "z": -2},
          "Turn": [0, 0, 0, 1], "Tint": "#ff800080", "Speed": "Fast",
          "Curve": [[0, 0, 1, 1], [1, 1, 1, 1]], "Suspension": {"strength": 35000, "damper": 4500},
          "Ratios": [3.5, 2.1, 1.4], "Other": 2, "Recorders": [{"id": 2}, {"id": 3, "path": "Leaf"}]}}]},
      {"id": 2, "name": "R", "components": [{"type": "Recorder"}]},
      {"id": 3, "name": "Branch", "children": [{"name": "Leaf", "components": [{"type": "Recorder"}]}]}
    ]})");
    // Must exist before the load, as it is what collects the messages counted below.
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow(file));
    EXPECT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warning), 0u);
    SceneObject* s = named("S");
    ASSERT_NE(s, nullptr);
    auto* c = s->getComponent<Sampler>();
    EXPECT_FLOAT_EQ(c->Health, 42.5f);
    EXPECT_EQ(c->Count, 7);
    EXPECT_TRUE(c->Flag);
    EXPECT_EQ(c->Name, "hatch");
    // The document gives x and z only, so y keeps its default of 0.
    EXPECT_EQ(c->Offset, glm::vec3(1, 0, -2));
    // The digits are read in pairs as red, green, blue and alpha: 80 in hexadecimal is 128, and
    // 128 / 255 is about 0.502.
    EXPECT_NEAR(c->Tint.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(c->Tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(c->Speed, Sampler::Mode::Fast);
    // The curve rises in a straight line from 0 at time 0 to 1 at time 1, so halfway it gives 0.5.
    EXPECT_NEAR(c->Curve.evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(c->Suspension.strength, 35000.0f);
    EXPECT_EQ(c->Ratios.size(), 3u);
    EXPECT_EQ(c->Other.get(), named("R"));
    ASSERT_EQ(c->Recorders.size(), 2u);
    EXPECT_EQ(c->Recorders[0]->object().name(), "R");
    // The path "Leaf" starts from object 3, Branch, and the handle ends at the Recorder on that
    // child.
    EXPECT_EQ(c->Recorders[1]->object().name(), "Leaf");
    EXPECT_EQ(s->layer(), 9);
    EXPECT_EQ(s->tag(), "Player");
    // Rotations in the file are in degrees: 90 about y turns the forward direction to +x. The
    // distance is compared with a tolerance because the turn goes through floating point.
    EXPECT_NEAR(glm::distance(s->transform().forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(named("Leaf")->parent(), named("Branch"));
}

// One row of the table below. The pointers refer to string literals, so rows can be copied freely.
struct BadInput {
    const char* what;
    const char* document;
    const char* expectedMessage;  // part of the logged error, with its place
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from DataFiles.
class DataFilesBadInput : public DataFiles, public ::testing::WithParamInterface<BadInput> {};

TEST_P(DataFilesBadInput, IsReportedWithItsPlaceAndTheRestLoads) {
    const BadInput& p = GetParam();
    const auto file = write("bad.json", p.document);
    LogCapture log;
    // A fault inside one entry does not fail the load: it still returns true, and the log is the
    // only sign of the fault.
    ASSERT_TRUE(runtime.loadSceneNow(file)) << p.what;
    EXPECT_TRUE(log.contains(LogLevel::Error, p.expectedMessage)) << p.what << ": " << (log.entries().empty() ? "" : log.entries().front().text);
    // Looked up apart from the message, so the two checks do not prove that path and message stand
    // in the same log entry.
    EXPECT_TRUE(log.contains(LogLevel::Error, file)) << p.what << " names the file";
    // Each document in the table must therefore hold an object named Survivor, placed so that it
    // can load despite the fault.
    EXPECT_NE(named("Survivor"), nullptr) << p.what << ": the rest of the scene loads";
}

// Places count from zero: in "Ratios": [1, "x", 3] the bad element is /Ratios/1. For the parent
// cycle, A names B and B names A, and the report falls on the later entry, /objects/2. The
// survivor stands before the fault in some rows, after it in others, and often carries the faulty
// field itself.
INSTANTIATE_TEST_SUITE_P(
    Table, DataFilesBadInput,
    ::testing::Values(
        BadInput{"field of the wrong type",
                 R"({"objects": [{"name": "Survivor", "components": [{"type": "Sampler", "fields": {"Health": "lots"}}]}]})",
                 "/objects/0/components/0/fields/Health: expected a number, got a string"},
        BadInput{"unknown component type",
                 R"({"objects": [{"name": "Survivor", "components": [{"type": "Hovercraft"}, {"type": "Sampler"}]}]})",
                 "/objects/0/components/0/type: unknown component type \"Hovercraft\""},
        BadInput{"reference to a missing id",
                 R"({"objects": [{"name": "Survivor", "components": [{"type": "Sampler", "fields": {"Other": 99}}]}]})",
                 "/objects/0/components/0/fields/Other: reference to object id 99, which does not exist"},
        BadInput{"duplicate id",
                 R"({"objects": [{"id": 1, "name": "Survivor"}, {"id": 1, "name": "Second"}]})",
                 "/objects/1/id: duplicate id 1 (first used by /objects/0)"},
        BadInput{"parent cycle",
                 R"({"objects": [{"name": "Survivor"}, {"id": 1, "name": "A", "parent": 2}, {"id": 2, "name": "B", "parent": 1}]})",
                 "/objects/2/parent"},
        BadInput{"element of an array of the wrong type",
                 R"({"objects": [{"name": "Survivor", "components": [{"type": "Sampler", "fields": {"Ratios": [1, "x", 3]}}]}]})",
                 "/objects/0/components/0/fields/Ratios/1: expected a number"},
        BadInput{"vector of the wrong length",
                 R"({"objects": [{"name": "Survivor", "position": [1, 2]}]})", "/objects/0/position: expected 3 numbers, got 2"},
        BadInput{"unknown enumeration name",
                 R"({"objects": [{"name": "Survivor", "components": [{"type": "Sampler", "fields": {"Speed": "Warp"}}]}]})",
                 "/objects/0/components/0/fields/Speed: unknown value \"Warp\""},
        BadInput{"object entry that is not an object",
                 R"({"objects": [42, {"name": "Survivor"}]})", "object entry /objects/0 is not an object"},
        BadInput{"unknown prefab", R"({"objects": [{"name": "Survivor"}, {"prefab": "no_such_thing"}]})",
                 "unknown prefab \"no_such_thing\""}));

TEST_F(DataFiles, BadValuesKeepTheirDefaultsAndGoodNeighboursLoad) {
    // Good and bad fields alternate, so a reader that stopped at the first bad one would lose
    // Count and Name. The number 1 is not taken as a boolean.
    const auto file = write("mixed.json", R"({"objects": [{"name": "Survivor", "components": [
        {"type": "Sampler", "fields": {"Health": "lots", "Count": 3, "Flag": 1, "Name": "kept"}}]}]})");
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow(file));
    auto* c = named("Survivor")->getComponent<Sampler>();
    // 100 is the initial value in Sampler, left alone because "lots" is not a number.
    EXPECT_FLOAT_EQ(c->Health, 100.0f);
    EXPECT_FALSE(c->Flag);
    EXPECT_EQ(c->Count, 3);
    EXPECT_EQ(c->Name, "kept");
}

TEST_F(DataFiles, TruncatedOrMissingSceneFailsWithLineAndColumnAndKeepsTheOldScene) {
    ASSERT_TRUE(runtime.loadSceneNow(write("good.json", R"({"objects": [{"name": "Old"}]})")));
    const auto truncated = write("truncated.json", "{\"objects\": [\n  {\"name\": \"A\",\n");
    LogCapture log;
    std::string error;
    EXPECT_FALSE(runtime.loadSceneNow(truncated, &error));
    EXPECT_NE(error.find(truncated + ":3:1:"), std::string::npos) << error;
    EXPECT_FALSE(runtime.loadSceneNow((dir / "missing.json").string(), &error));
    // Both failed loads must leave the running scene alone, so the object from the first load is
    // still found.
    EXPECT_NE(named("Old"), nullptr);
}

TEST_F(DataFiles, PrefabInstancesTakeOverridesAndPrefabsLoadOnce) {
    const auto root = dir / "assets";
    std::filesystem::create_directories(root / "prefabs");
    // The entry "prefab": "crate" is looked up as prefabs/crate.json below the asset root. Health
    // is set on the crate but not on its lid, which keeps 100.
    std::ofstream(root / "prefabs" / "crate.json") << R"({"objects": [{"name": "Crate", "components": [
        {"type": "Sampler", "fields": {"Health": 50}}],
        "children": [{"name": "Lid", "components": [{"type": "Sampler"}]}]}]})";
    resources().setRoot(root);
    const auto file = write("with_prefab.json", R"({"objects": [
        {"id": 1, "prefab": "crate", "name": "Crate A", "position": [5, 0, 0],
         "components": [{"type": "Sampler", "fields": {"Count": 2}}],
         "overrides": [{"path": "Lid", "type": "Sampler", "fields": {"Health": 5}}]},
        {"prefab": "crate", "name": "Survivor"},
        {"name": "Pointer", "components": [{"type": "Sampler", "fields": {"Other": {"id": 1, "path": "Lid"}}}]}]})");
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow(file));
    // The asset root is not part of the fixture, so it is put back once the load has read the
    // prefab.
    resources().setRoot(defaultAssetRoot());
    SceneObject* a = named("Crate A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->components().size(), 1u);  // the entry set fields on the instance's own component
    EXPECT_FLOAT_EQ(a->getComponent<Sampler>()->Health, 50.0f);
    // Prefab and entry are merged field by field: Health 50 comes from the prefab, Count 2 from
    // the entry.
    EXPECT_EQ(a->getComponent<Sampler>()->Count, 2);
    SceneObject* lid = &a->transform().find("Lid")->object();
    EXPECT_FLOAT_EQ(lid->getComponent<Sampler>()->Health, 5.0f);
    // The second crate's lid still has the default, so the override of 5 touched one instance and
    // not the prefab.
    EXPECT_FLOAT_EQ(named("Survivor")->transform().find("Lid")->object().getComponent<Sampler>()->Health, 100.0f);
    // A reference may go through an instance: id 1 is Crate A, and the path leads to its own lid,
    // not the other crate's.
    EXPECT_EQ(named("Pointer")->getComponent<Sampler>()->Other.get(), lid);
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << (log.entries().empty() ? "" : log.entries().front().text);
}

TEST_F(DataFiles, FieldsWrittenOutReadBackTheSame) {
    // The object stays staged in a template scene, as only its fields matter here.
    Scene templates(Scene::Kind::Templates);
    SceneObject* o = templates.createStaged("O");
    auto* c = o->addComponent<Sampler>();
    c->Health = 12;
    c->Speed = Sampler::Mode::Slow;
    c->Curve = AnimationCurve::linear(0, 1, 2, 5);
    c->Ratios = {1, 2};
    c->Suspension.damper = 7;
    const Json written = writeFields([c](Fields& f) { c->reflect(f); });
    // A fresh Sampler with default values, so whatever matches afterwards must have come from the
    // JSON.
    auto* d = o->addComponent<Sampler>();
    // The name stands where a file name would be in messages, as there is no file.
    ReadContext ctx("memory");
    readFields([d](Fields& f) { d->reflect(f); }, written, ctx);
    EXPECT_EQ(ctx.problems(), 0);
    // Comparing the two JSON forms covers the reflected fields without an equality operator on
    // Sampler or its curve.
    EXPECT_EQ(writeFields([d](Fields& f) { d->reflect(f); }), written);
    // Enumerations are written by name, not by number.
    EXPECT_EQ(written["Speed"], "Slow");
}

}  // namespace
