// Values a data file holds that no object could use (past the float range, absurd places and
// angles, colours outside 0..1, a field's own range) are reported at their place and the object
// keeps its value, instead of turning into infinities, NaN or noise.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/field_rules.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/physics/wheel_friction_curve.h"

using namespace engine;

namespace {

// The three fields stand for three ways a value can be refused: Weight has no rule of its own and
// is held only to what a float can store, Tint gets a rule named at the call, and Grip is a nested
// curve whose members bring their own ranges. Weight and Tint start away from zero, so a field
// wiped to zero instead of kept would fail the comparison.
class RangeSampler : public Component {
    SANDBOX_COMPONENT(RangeSampler)
public:
    float Weight = 5;
    Color Tint = Color::white();
    WheelFrictionCurve Grip;
    void reflect(Fields& f) override {
        f("Weight", Weight);
        // The rule judges the colour after it has been completed from the current value: [2, 0, 0]
        // is reported as [2, 0, 0, 1] and {"a": -0.5} as [1, 1, 1, -0.5]. The colour is refused as
        // a whole, so good channels are not taken over alone.
        f.checked<UnitColor>("Tint", Tint);
        f("Grip", Grip);
    }
};

struct RangeCase {
    const char* what;
    const char* objectJson;  // the entry of object "Survivor"
    // Searched for as a substring, so an entry may stop before wording or limits it does not want
    // to pin down.
    const char* reported;    // part of the error, with its place
};

class FieldRanges : public ::testing::TestWithParam<RangeCase> {
protected:
    void SetUp() override {
        Time::reset();
        // The registration has to come before the load, because the scene names the component only
        // by its type string.
        typeRegistry().addComponent<RangeSampler>();
        // The process id keeps test programs running at the same time out of each other's
        // directory. Cases within one process share the name, which works because TearDown removes
        // the directory after each of them.
        dir_ = std::filesystem::temp_directory_path() / ("field_ranges_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    Runtime runtime_;
};

TEST_P(FieldRanges, AreReportedAtTheirPlaceAndTheValueIsKept) {
    const RangeCase& c = GetParam();
    const auto file = (dir_ / "ranges.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the load opens it.
    std::ofstream(file) << R"({"objects": [)" << c.objectJson << "]}";
    LogCapture log;
    // An unusable value is logged as an error but does not fail the load; the scene and the object
    // must still come out.
    ASSERT_TRUE(runtime_.loadSceneNow(file));
    EXPECT_TRUE(log.contains(LogLevel::Error, c.reported)) << (log.entries().empty() ? "no message" : log.entries().front().text);
    EXPECT_TRUE(log.contains(LogLevel::Error, file)) << "the message names the file";

    SceneObject* survivor = nullptr;
    for (const auto& o : runtime_.scene().objects())
        if (o->name() == "Survivor") survivor = o.get();
    ASSERT_NE(survivor, nullptr) << "the object still loads";
    const Transform& t = survivor->transform();
    // Each case spoils one value, yet the whole object is compared. What the case left out must be
    // at its default, and so must the refused value, so damage spreading to a neighbour shows up
    // too.
    EXPECT_EQ(t.localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(t.localScale(), glm::vec3(1.0f));
    EXPECT_EQ(t.localRotation(), glm::quat(1, 0, 0, 0));
    const auto* s = survivor->getComponent<RangeSampler>();
    ASSERT_NE(s, nullptr);
    // Expected values come from a newly built component, so changing a default in RangeSampler
    // needs no change here.
    const RangeSampler fresh;
    EXPECT_EQ(s->Weight, fresh.Weight);
    EXPECT_EQ(s->Tint, fresh.Tint);
    EXPECT_EQ(s->Grip.stiffness, fresh.Grip.stiffness);
    EXPECT_EQ(s->Grip.extremumValue, fresh.Grip.extremumValue);
}

// Two kinds of limit differ in the place they report. A number that fits a double but not a float,
// such as -1e308 against a float maximum of about 3.4e38, is refused while that element is read,
// at /position/0. A number that fits a float but is absurd, such as 2e6, is refused by the rule
// for the finished vector, at /position.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldRanges,
    ::testing::Values(
        RangeCase{"position past the float range",
                  R"({"name": "Survivor", "position": [-1e308, 0, 0], "components": [{"type": "RangeSampler"}]})",
                  "/objects/0/position/0: number -1e+308 is outside the range of a float"},
        RangeCase{"position past a thousand kilometres",
                  R"({"name": "Survivor", "position": [0, 2e6, 0], "components": [{"type": "RangeSampler"}]})",
                  "/objects/0/position: every component must be finite and within"},
        RangeCase{"scale past the limit",
                  R"({"name": "Survivor", "scale": [1, 1, 1e30], "components": [{"type": "RangeSampler"}]})",
                  "/objects/0/scale: every component must be finite"},
        RangeCase{"Euler angle of 9.2e18 degrees",
                  R"({"name": "Survivor", "rotation": [0, 9.2e18, 0], "components": [{"type": "RangeSampler"}]})",
                  "/objects/0/rotation/1: angle"},
        RangeCase{"float field past the float range",
                  R"({"name": "Survivor", "components": [{"type": "RangeSampler", "fields": {"Weight": 1e39}}]})",
                  "/objects/0/components/0/fields/Weight: number 1e+39 is outside the range"},
        RangeCase{"colour channel above 1",
                  R"({"name": "Survivor", "components": [{"type": "RangeSampler", "fields": {"Tint": [2, 0, 0]}}]})",
                  "/objects/0/components/0/fields/Tint: every channel must be from 0 to 1, got [2, 0, 0, 1]"},
        RangeCase{"negative colour channel by name",
                  R"({"name": "Survivor", "components": [{"type": "RangeSampler", "fields": {"Tint": {"a": -0.5}}}]})",
                  "/objects/0/components/0/fields/Tint: every channel must be from 0 to 1, got [1, 1, 1, -0.5]"},
        RangeCase{"negative tyre stiffness",
                  R"({"name": "Survivor", "components": [{"type": "RangeSampler", "fields": {"Grip": {"stiffness": -1}}}]})",
                  "/objects/0/components/0/fields/Grip/stiffness: must be from 0 to 100, got -1"},
        RangeCase{"absurd tyre grip",
                  R"({"name": "Survivor", "components": [{"type": "RangeSampler", "fields": {"Grip": {"extremumValue": 1e20}}}]})",
                  "/objects/0/components/0/fields/Grip/extremumValue: must be from 0 to 100"}));

}  // namespace
