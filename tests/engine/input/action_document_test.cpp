// Action documents: what a good one builds, and how bad ones are reported.

#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace engine::input;
using engine::LogLevel;

namespace {

class InputDocuments : public input_test::InputWorld {};

TEST_F(InputDocuments, BuildsMapsActionsBindingsAndSchemesInDocumentOrder) {
    // The false passed at the end leaves the collection disabled, which the enabled() check
    // further down relies on. The map's "id" is accepted without a warning, unlike a field name
    // the loader does not know.
    ActionCollection& c = load(R"J({"name": "Driver", "maps": [{"name": "Input", "id": "ignored", "actions": [
        {"name": "Acceleration", "type": "value", "expectedControlType": "axis",
         "bindings": [{"path": "<Keyboard>/w", "groups": "Keyboard"}, {"path": "<Gamepad>/rightTrigger", "groups": "Gamepad"}]},
        {"name": "HandBrake", "type": "button", "expectedControlType": "button",
         "bindings": [{"path": "<Keyboard>/space"}]},
        {"name": "ViewDelta", "type": "value", "expectedControlType": "vector2",
         "bindings": [{"path": "<Mouse>/delta", "processors": "scale(factor=0.5)"}]}]}],
        "controlSchemes": [{"name": "Gamepad", "bindingGroup": "Gamepad", "devices": [{"path": "<Gamepad>", "optional": false}]}]})J",
                               false);
    EXPECT_EQ(c.name(), "Driver");
    ASSERT_EQ(c.mapCount(), 1u);
    // Names are gathered in the order the collection hands out its actions, so one comparison
    // covers both the set and the document order.
    std::vector<std::string> names;
    for (InputAction* a : c.actions()) names.push_back(a->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Acceleration", "HandBrake", "ViewDelta"}));
    // An action is found by "Map/Action" or by its bare name, without regard to case. A wrong map
    // prefix gives null and does not fall back to the bare name.
    InputAction* hb = c.findAction("Input/HandBrake");
    ASSERT_NE(hb, nullptr);
    EXPECT_EQ(hb->type(), ActionType::Button);
    EXPECT_EQ(c.findAction("handbrake"), hb);
    EXPECT_EQ(c.findAction("Other/HandBrake"), nullptr);
    EXPECT_TRUE(c.contains(*hb));
    // Groups are stored in lower case: "Gamepad" in the document is read back as "gamepad".
    EXPECT_EQ(c.findAction("Acceleration")->bindings()[1].groups, std::vector<std::string>{"gamepad"});
    ASSERT_EQ(c.controlSchemes().size(), 1u);
    EXPECT_EQ(c.controlSchemes()[0].devices.size(), 1u);
    EXPECT_FALSE(c.enabled());
    EXPECT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warning), 0u);
}

struct BadDocument {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    const char* json;
    // The closing colon pins the end of the path: "/maps/0:" does not match a message about
    // "/maps/0/actions/0:".
    const char* where;    // JSON path in the message
    const char* problem;  // part of the message
};

// Some entries show a rule that is easy to miss. Map names "M" and "m" count as duplicates because
// lookup ignores case. A slash is refused in an action name because it separates map from action
// in findAction. normalize(min=1, max=1) fails for every zero point, which would have to be at
// least 1 and below 1 at once.
const BadDocument kBad[] = {
    {"NotAnObject", R"J([1, 2])J", "test.json: /:", "an action document is an object"},
    {"NoMaps", R"J({"name": "X"})J", "test.json: /:", "needs an array \"maps\""},
    {"MapWithoutName", R"J({"maps": [{"actions": []}]})J", "/maps/0:", "needs a non-empty \"name\""},
    {"DuplicateMap", R"J({"maps": [{"name": "M", "actions": []}, {"name": "m", "actions": []}]})J", "/maps/1/name:",
     "a second map called \"m\""},
    {"ActionsNotAnArray", R"J({"maps": [{"name": "M", "actions": {}}]})J", "/maps/0:", "needs an array \"actions\""},
    {"DuplicateAction", R"J({"maps": [{"name": "M", "actions": [{"name": "A"}, {"name": "A"}]}]})J",
     "/maps/0/actions/1/name:", "a second action called \"A\""},
    {"SlashInName", R"J({"maps": [{"name": "M", "actions": [{"name": "A/B"}]}]})J", "/maps/0/actions/0/name:",
     "must not contain '/'"},
    {"UnknownActionType", R"J({"maps": [{"name": "M", "actions": [{"name": "A", "type": "trigger"}]}]})J",
     "/maps/0/actions/0/type:", "unknown action type \"trigger\""},
    {"UnknownControlType",
     R"J({"maps": [{"name": "M", "actions": [{"name": "A", "expectedControlType": "quaternion"}]}]})J",
     "/maps/0/actions/0/expectedControlType:", "unknown control type \"quaternion\""},
    {"TypeNotAString", R"J({"maps": [{"name": "M", "actions": [{"name": "A", "type": 3}]}]})J", "/maps/0/actions/0/type:",
     "expected a string"},
    {"BindingsNotAnArray", R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": "w"}]}]})J",
     "/maps/0/actions/0/bindings:", "expected an array of bindings"},
    {"BindingWithoutPath", R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [{"groups": "K"}]}]}]})J",
     "/maps/0/actions/0/bindings/0:", "needs a \"path\""},
    {"UnknownProcessor",
     R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [{"path": "<Keyboard>/w", "processors": "squash"}]}]}]})J",
     "/maps/0/actions/0/bindings/0/processors:", "unknown processor \"squash\""},
    {"BadProcessorParameter",
     R"J({"maps": [{"name": "M", "actions": [{"name": "A", "processors": "scale(factor=lots)"}]}]})J",
     "/maps/0/actions/0/processors:", "bad parameter \"factor=lots\""},
    {"UnbalancedProcessor", R"J({"maps": [{"name": "M", "actions": [{"name": "A", "processors": "scale(factor=2"}]}]})J",
     "/maps/0/actions/0/processors:", "unbalanced parentheses"},
    {"NormalizeWithEmptyRange",
     R"J({"maps": [{"name": "M", "actions": [{"name": "A", "processors": "normalize(min=1, max=1)"}]}]})J",
     "/maps/0/actions/0/processors:", "normalize needs min <= zero < max"},
    {"UnknownComposite",
     R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [{"composite": "3DCube", "parts": []}]}]}]})J",
     "/maps/0/actions/0/bindings/0/composite:", "unknown composite \"3DCube\""},
    {"CompositeWithoutParts",
     R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [{"composite": "axis"}]}]}]})J",
     "/maps/0/actions/0/bindings/0:", "needs an array \"parts\""},
    {"WrongPartName",
     R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [{"composite": "axis", "parts": [{"name": "up", "path": "<Keyboard>/w"}]}]}]}]})J",
     "/maps/0/actions/0/bindings/0/parts/0/name:", "\"up\" is not a part of this composite"},
    {"BadGroups",
     R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [{"path": "<Keyboard>/w", "groups": 5}]}]}]})J",
     "/maps/0/actions/0/bindings/0/groups:", "expected a string of ';'-separated groups"},
    {"SchemeWithoutName", R"J({"maps": [], "controlSchemes": [{"bindingGroup": "G"}]})J", "/controlSchemes/0:",
     "a control scheme needs a non-empty \"name\""},
};

// InputWorld is already a test fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class BadDocuments : public input_test::InputWorld, public ::testing::WithParamInterface<BadDocument> {};

TEST_P(BadDocuments, AreRejectedWithThePlaceOfTheProblem) {
    const BadDocument& d = GetParam();
    // One bad entry rejects the whole document: the caller gets null and no partly built
    // collection.
    EXPECT_EQ(ActionCollection::fromJson(d.json, "test.json", &system), nullptr);
    // Place and problem must stand in the same error entry. Two separate searches would also
    // accept the right place in one message and the right text in another.
    bool found = false;
    for (const auto& e : log.entries())
        found = found || (e.level == LogLevel::Error && e.text.find(d.where) != std::string::npos &&
                          e.text.find(d.problem) != std::string::npos);
    EXPECT_TRUE(found) << "no error at " << d.where << " saying " << d.problem;
    // The specific error is followed up by a general one saying that the document was rejected, so
    // both have to be in the log.
    EXPECT_TRUE(log.contains(LogLevel::Error, "test.json: action document rejected"));
}

INSTANTIATE_TEST_SUITE_P(InputDocuments, BadDocuments, ::testing::ValuesIn(kBad),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(InputDocuments, TextThatIsNotJsonIsRejectedWithItsLineAndColumn) {
    EXPECT_EQ(ActionCollection::fromJson("{\"maps\": [\n  {\"name\": }]}", "broken.json", &system), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "broken.json:2:"));
}

TEST_F(InputDocuments, UnknownControlPathsAreReportedWithTheirPlaceAndSkipped) {
    // A control path that cannot be resolved is milder than a malformed document: it costs its own
    // binding and a warning, and the collection is still built. The third path lacks the angle
    // brackets around the device, so it is not even read as a path.
    ActionCollection& c = load(R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [
        {"path": "<Keyboard>/notAKey"},
        {"path": "<Joystick>/trigger"},
        {"path": "Keyboard/w"},
        {"composite": "axis", "parts": [{"name": "negative", "path": "<Keyboard>/qq"}]},
        {"path": "<Keyboard>/w"}]}]}]})J");
    struct Expect {
        const char* where;
        const char* problem;
    };
    // The composite is reported twice: first for its bad part, at parts/0/path, then for itself,
    // because losing its only part leaves it nothing to read.
    for (const Expect& e : {Expect{"/maps/0/actions/0/bindings/0/path:", "<Keyboard> has no control \"notAKey\""},
                            Expect{"/maps/0/actions/0/bindings/1/path:", "unknown device \"<Joystick>\""},
                            Expect{"/maps/0/actions/0/bindings/2/path:", "is not a control path"},
                            Expect{"/maps/0/actions/0/bindings/3/parts/0/path:", "part skipped"},
                            Expect{"/maps/0/actions/0/bindings/3:", "no usable part"}}) {
        bool found = false;
        for (const auto& entry : log.entries())
            found = found || (entry.level == LogLevel::Warning && entry.text.find(e.where) != std::string::npos &&
                              entry.text.find(e.problem) != std::string::npos);
        EXPECT_TRUE(found) << e.where << " " << e.problem;
    }
    InputAction& a = action(c);
    // Skipped bindings leave no gap. The good binding was number 4 in the document and is number 0
    // here, so indices into bindings() need not match those in the messages.
    ASSERT_EQ(a.bindings().size(), 1u);  // only the good binding is left, and it works
    keyboard.queueKey("w", true);
    update();
    EXPECT_EQ(a.readFloat(), 1.0f);
}

TEST_F(InputDocuments, BindingsOfTheWrongShapeAndUnknownFieldsAreWarnedAbout) {
    // A binding must give as many values as its action expects. The whole stick gives two to an
    // axis action and the axis composite gives one to a vector2 action, so both are dropped, while
    // leftStick/x gives one and stays.
    ActionCollection& c = load(R"J({"maps": [{"name": "M", "actions": [
        {"name": "Steer", "expectedControlType": "axis", "interactions": "hold", "procesors": "invert",
         "bindings": [{"path": "<Gamepad>/leftStick"}, {"path": "<Gamepad>/leftStick/x"}]},
        {"name": "Look", "expectedControlType": "vector2", "bindings": [
            {"composite": "axis", "parts": [{"name": "positive", "path": "<Keyboard>/d"}]}]}]}]})J");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "bindings/0/path: \"<Gamepad>/leftStick\" gives 2 value(s)"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "actions/1/bindings/0: the composite gives 1 value(s)"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "actions/0/interactions: interactions are not supported"));
    // A misspelled field is named in a warning instead of vanishing silently, and the action is
    // still built without it.
    EXPECT_TRUE(log.contains(LogLevel::Warning, "actions/0: unknown field \"procesors\" ignored"));
    EXPECT_EQ(c.findAction("Steer")->bindings().size(), 1u);
    // An action that lost its last binding stays in the collection and can be found by name.
    EXPECT_EQ(c.findAction("Look")->bindings().size(), 0u);
}

}  // namespace

namespace {

// Uses no fixture, because InputWorld brings an input system and this test needs there to be none.
TEST(InputDocumentsAlone, CollectionWithoutAnInputSystemIsReportedAndHarmless) {
    engine::LogCapture log;
    // A precondition of the test: with no system passed to fromJson, a current one left behind by
    // another test would make the following checks meaningless.
    ASSERT_EQ(InputSystem::current(), nullptr);
    auto c = ActionCollection::fromJson(R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [{"path": "<Keyboard>/w"}]}]}]})J",
                                        "lonely.json");
    // Unlike a rejected document, this one still yields a collection, although an error is logged.
    // Code that holds it can go on calling it.
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "\"lonely.json\" has no input system"));
    // Enabling, reading and disabling must all work with nothing to deliver input; the action
    // simply reads as at rest.
    c->enable();
    EXPECT_EQ(c->findAction("A")->readFloat(), 0.0f);
    EXPECT_FALSE(c->findAction("A")->wasPerformedThisUpdate());
    c->disable();
}

class InputMaps : public input_test::InputWorld {};

TEST_F(InputMaps, MapsOfOneCollectionEnableOnTheirOwn) {
    // Both maps bind the same key, so the different results below can only come from which map is
    // enabled.
    ActionCollection& c = load(R"J({"maps": [
        {"name": "Driving", "actions": [{"name": "Throttle", "bindings": [{"path": "<Keyboard>/w"}]}]},
        {"name": "Menu", "actions": [{"name": "Up", "bindings": [{"path": "<Keyboard>/w"}]}]}]})J",
                               false);
    // Map lookup ignores case as well. The collection counts as enabled as soon as one of its maps
    // is, even though the other stays disabled.
    c.findMap("driving")->enable();
    EXPECT_TRUE(c.enabled());
    keyboard.queueKey("w", true);
    update();
    EXPECT_EQ(c.findAction("Driving/Throttle")->readFloat(), 1.0f);
    // The key is held at this moment, yet the action of the map that was not enabled neither
    // leaves Disabled nor shows a value.
    EXPECT_EQ(c.findAction("Menu/Up")->phase(), ActionPhase::Disabled);
    EXPECT_EQ(c.findAction("Menu/Up")->readFloat(), 0.0f);
}

}  // namespace
