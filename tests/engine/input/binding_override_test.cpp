// A binding's path replaced at run time: the new control drives the action from
// the next update, a part of a composite keeps its side, "nothing" leaves the
// binding without controls, and removing the override brings the document's back.

#include <gtest/gtest.h>

#include "engine/input/control_path.h"
#include "input_fixture.h"

using namespace engine::input;
using input_test::singleAction;

namespace {

class BindingOverride : public input_test::InputWorld {
protected:
    // Reads the action while the key is held, then releases it and updates again so that the key
    // cannot influence the next call. A key the action is not bound to therefore gives 0.
    float withKey(InputAction& a, const char* key) {
        keyboard.queueKey(key, true);
        update();
        const float v = a.readFloat();
        keyboard.queueKey(key, false);
        update();
        return v;
    }
};

TEST_F(BindingOverride, APlainBindingTakesItsNewKeyUntilTheOverrideGoes) {
    InputAction& a = action(load(singleAction("value", "axis", R"J([{"path": "<Keyboard>/w"}, {"path": "<Keyboard>/upArrow"}])J")));
    // The first number picks the binding and the second the part of a composite; -1 means the
    // binding itself.
    ASSERT_TRUE(a.applyBindingOverride(0, -1, parseControlPath("<Keyboard>/i")));
    EXPECT_EQ(a.bindings()[0].path.text, "<Keyboard>/w") << "the document's path stays in the record";
    // Binding 0 answers to its new key and no longer to W, while binding 1 is not touched and
    // still answers to the up arrow.
    struct Step {
        const char* key;
        float value;
    } steps[] = {{"i", 1}, {"w", 0}, {"upArrow", 1}};
    for (const Step& s : steps) EXPECT_FLOAT_EQ(withKey(a, s.key), s.value) << s.key;

    // An empty path is an override too: it silences the binding and does not restore the
    // document's path. Only removeBindingOverride does that, which is why W reads 0 until then.
    ASSERT_TRUE(a.applyBindingOverride(0, -1, std::nullopt));
    EXPECT_FLOAT_EQ(withKey(a, "i"), 0.0f) << "bound to nothing";
    EXPECT_FLOAT_EQ(withKey(a, "w"), 0.0f);
    ASSERT_TRUE(a.removeBindingOverride(0, -1));
    EXPECT_FLOAT_EQ(withKey(a, "w"), 1.0f);

    EXPECT_FALSE(a.applyBindingOverride(2, -1, parseControlPath("<Keyboard>/k"))) << "no third binding";
    EXPECT_FALSE(a.applyBindingOverride(0, 0, parseControlPath("<Keyboard>/k"))) << "a plain binding has no parts";
}

TEST_F(BindingOverride, ACompositePartKeepsItsSide) {
    InputAction& a = action(load(singleAction("value", "axis", R"J([{"composite": "axis", "parts": [
        {"name": "negative", "path": "<Keyboard>/a"}, {"name": "positive", "path": "<Keyboard>/d"}]}])J")));
    // Part 0 is the negative side, so the replacement key J must read -1, not 1. D belongs to part
    // 1 and keeps working.
    ASSERT_TRUE(a.applyBindingOverride(0, 0, parseControlPath("<Keyboard>/j")));
    EXPECT_FLOAT_EQ(withKey(a, "j"), -1.0f);
    EXPECT_FLOAT_EQ(withKey(a, "a"), 0.0f);
    EXPECT_FLOAT_EQ(withKey(a, "d"), 1.0f);
    EXPECT_FALSE(a.applyBindingOverride(0, 2, parseControlPath("<Keyboard>/k"))) << "two parts only";
    EXPECT_FALSE(a.applyBindingOverride(0, -1, parseControlPath("<Keyboard>/k"))) << "a composite's head has no path of its own";
}

}  // namespace
