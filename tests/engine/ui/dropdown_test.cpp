// Dropdown selection rules and the open list.

#include <gtest/gtest.h>

#include "engine/ui/dropdown.h"
#include "engine/ui/pointer_dispatcher.h"
#include "engine/ui/text.h"
#include "ui_scene.h"

using namespace engine;

namespace {

class UiDropdown : public ui_test::UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        c = canvas();
        Image* box = image(c->object(), "Gamepad", {0, 100}, {200, 30});  // x 300 .. 500, y 385 .. 415
        dropdown = box->object().addComponent<Dropdown>();
        dropdown->itemHeight = 20.0f;
        caption = rect(box->object(), "Caption", {0, 0}, {0, 0}, {0, 0}, {1, 1})->object().addComponent<Text>();
        dropdown->label = Handle<Text>(caption);
        changes = dropdown->onValueChanged.subscribe([this](int v) { raised.push_back(v); });
    }
    void click(glm::vec2 p) {
        input.press(kMousePointer, p);
        input.release(kMousePointer, p);
        scene.system<PointerDispatcher>().process(input);
        scene.processDestroyed();
    }

    Canvas* c = nullptr;
    Dropdown* dropdown = nullptr;
    Text* caption = nullptr;
    std::vector<int> raised;
    Subscription changes;
    PointerInput input;
};

TEST_F(UiDropdown, ValueIsLimitedToTheOptions) {
    struct Case {
        int set;
        int expected;
    } cases[] = {{1, 1}, {2, 2}, {7, 2}, {-3, 0}, {2, 2}};
    dropdown->setOptions({"None", "Pad A", "Pad B"});
    for (const auto& k : cases) {
        dropdown->setValue(k.set);
        EXPECT_EQ(dropdown->value(), k.expected) << k.set;
        EXPECT_EQ(caption->text, dropdown->options()[static_cast<std::size_t>(k.expected)]);
    }
    EXPECT_EQ(raised, (std::vector<int>{1, 2, 0, 2})) << "only actual changes are raised";
}

TEST_F(UiDropdown, WithoutOptionsTheValueStaysZero) {
    dropdown->setValue(3);
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(caption->text, "");
    click({400, 400});
    EXPECT_FALSE(dropdown->isExpanded()) << "nothing to choose from";
}

TEST_F(UiDropdown, ShrinkingTheOptionsMovesTheValue) {
    dropdown->setOptions({"None", "Pad A", "Pad B"});
    dropdown->setValueSilently(2);
    EXPECT_TRUE(raised.empty());
    dropdown->setOptions({"None", "Pad A"});
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(caption->text, "Pad A");
    dropdown->clearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(raised, (std::vector<int>{1, 0}));
}

TEST_F(UiDropdown, ClickingOpensTheListAndAnEntryChoosesIt) {
    dropdown->setOptions({"None", "Pad A", "Pad B"});
    click({400, 400});
    ASSERT_TRUE(dropdown->isExpanded());
    // Entries hang below the box, 20 units each: "Pad B" is the third.
    click({400, 385 - 20 * 2 - 10});
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text, "Pad B");
    EXPECT_EQ(raised, (std::vector<int>{2}));
}

TEST_F(UiDropdown, ClickingBesideTheListOnlyClosesIt) {
    Image* behind = image(c->object(), "Behind", {-300, -200}, {100, 100});
    (void)behind;
    dropdown->setOptions({"None", "Pad A"});
    click({400, 400});
    ASSERT_TRUE(dropdown->isExpanded());
    click({100, 100});
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_TRUE(raised.empty());
}

TEST_F(UiDropdown, ListGoesAwayWithTheDropdown) {
    dropdown->setOptions({"None", "Pad A"});
    click({400, 400});
    ASSERT_TRUE(dropdown->isExpanded());
    dropdown->object().setActive(false);
    EXPECT_FALSE(dropdown->isExpanded());
    scene.processDestroyed();
    EXPECT_EQ(scene.find("Dropdown List"), nullptr);
    EXPECT_EQ(scene.find("Dropdown Blocker"), nullptr);
}

TEST_F(UiDropdown, NotInteractableDoesNotOpen) {
    dropdown->setOptions({"None", "Pad A"});
    dropdown->interactable = false;
    click({400, 400});
    EXPECT_FALSE(dropdown->isExpanded());
}

}  // namespace
