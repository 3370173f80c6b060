// Animation parameters: named booleans that other parts read.

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/animation_controller.h"
#include "engine/render/property_id.h"

using namespace engine;

namespace {

// Each test gets a fresh scene with one controller that has two declared parameters, and a log of
// every change it raises, written as "name=on" or "name=off".
class RenderAnimator : public ::testing::Test {
protected:
    void SetUp() override {
        animator = scene.createObject("Lamp")->addComponent<AnimationController>();
        // Declared as a data file would.
        Json j = {{"parameters", {{{"name", "LightIsOn"}}, {{"name", "IsBroken"}, {"value", false}}}}};
        ReadContext ctx("test");
        readFields(reflector(*animator), j, ctx);
        ASSERT_EQ(ctx.problems(), 0);
        // Subscribing after the read keeps anything raised while loading out of seen, so the tests
        // start from an empty log.
        changes = animator->onParameterChanged.subscribe([this](const std::string& n, bool v) { seen.push_back(n + (v ? "=on" : "=off")); });
    }
    Scene scene;
    AnimationController* animator = nullptr;
    std::vector<std::string> seen;
    // Declared after scene and seen, so it is destroyed before them; the handler writes to seen
    // through this.
    Subscription changes;
};

TEST_F(RenderAnimator, DeclaredParametersAreSetByNameOrId) {
    animator->setBool("LightIsOn", true);
    EXPECT_TRUE(animator->getBool("LightIsOn"));
    EXPECT_TRUE(animator->getBool(propertyId("LightIsOn")));
    animator->setBool(propertyId("IsBroken"), true);
    // Name and id reach the same parameter, so this repeats the value just set and adds no entry:
    // four calls, three changes. The handler gets the name even when the id was used.
    animator->setBool("IsBroken", true);
    animator->setBool("LightIsOn", false);
    EXPECT_EQ(seen, (std::vector<std::string>{"LightIsOn=on", "IsBroken=on", "LightIsOn=off"})) << "only changes are raised";
}

TEST_F(RenderAnimator, UnknownParametersAreIgnored) {
    animator->setBool("Wobble", true);
    EXPECT_FALSE(animator->getBool("Wobble"));
    EXPECT_FALSE(animator->hasParameter("Wobble"));
    EXPECT_TRUE(animator->hasParameter("IsBroken"));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(animator->parameters().size(), 2u) << "setting one does not declare it";
}

}  // namespace
