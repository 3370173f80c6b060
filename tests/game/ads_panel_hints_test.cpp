// The small scene pieces of the game around the car: the interstitial ad on every
// second start, the traffic density panel, and the hints that fade when a car
// passes them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ad_service.h"
#include "game/density_controller.h"
#include "game/disappearing_text.h"
#include "game/interstitial_ads.h"
#include "game/interstitial_card.h"
#include "game/traffic_density.h"

namespace {

// Runs the small scene pieces through engine frames: the ad counted over scene starts, the card
// with its delayed close button, the density panel and the fading hints. Test doubles take the
// place of the ad service and the traffic manager, so the tests can set what the game reads and
// see what it asks for. The panel and hint fixtures wire their components by hand and run one
// frame to start them; the tests then step frames of 0.02 seconds and read texts, slider and
// colours. Engine time is global, so it is reset before each Runtime is created.
struct AdLog {
    std::vector<std::string> initialized, shown;
    bool ready = true;
};

// The service is handed over by unique_ptr, so the fixture cannot rely on reaching it afterwards.
// It therefore writes to an AdLog shared with the fixture, which can change ready between starts
// and read the calls at the end.
class RecordingAdService : public game::IAdService {
public:
    explicit RecordingAdService(std::shared_ptr<AdLog> log) : log_(std::move(log)) {}
    void Initialize(const std::string& id) override { log_->initialized.push_back(id); }
    bool IsReady(const std::string&) const override { return log_->ready; }
    void Show(const std::string& placement) override { log_->shown.push_back(placement); }

private:
    std::shared_ptr<AdLog> log_;
};

class InterstitialAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The count is static and outlives the scenes; a start left over from an earlier test
        // would shift which start shows the ad.
        game::InterstitialAds::reklamsayisi = 0;
        game::setAdService(std::make_unique<RecordingAdService>(ads));
    }
    void TearDown() override {
        game::setAdService(nullptr);
        game::InterstitialAds::reklamsayisi = 0;
    }
    // One scene start: a fresh runtime whose scene carries the ad component.
    void startScene() {
        engine::Time::reset();
        // The runtime ends with this function, so its scene is gone before the next start, and
        // only the static count and the installed service carry over.
        engine::Runtime runtime;
        runtime.scene().createObject("Ads")->addComponent<game::InterstitialAds>()->andraidID = "42";
        runtime.frame(0.02f);
    }
    std::shared_ptr<AdLog> ads = std::make_shared<AdLog>();
};

TEST_F(InterstitialAdsTest, AdOnEverySecondStartAcrossSceneLoads) {
    struct Start {
        bool ready;
        // The total shown up to and including this start, not the number shown by it.
        std::size_t shownAfter;
    };
    // The second start asks for the ad; a start whose ad is not ready skips it
    // and the count restarts anyway, so the next request is two starts later.
    const Start starts[] = {{true, 0}, {true, 1}, {true, 1}, {true, 2}, {true, 2}, {false, 2}, {true, 2}, {true, 3}};
    int n = 0;
    for (const Start& s : starts) {
        ++n;
        ads->ready = s.ready;
        startScene();
        EXPECT_EQ(ads->shown.size(), s.shownAfter) << "after start " << n;
    }
    ASSERT_FALSE(ads->shown.empty());
    EXPECT_EQ(ads->shown.front(), "Interstitial_Android");
    // The service is initialized on each start, whether or not that start asks for an ad.
    EXPECT_EQ(ads->initialized.size(), std::size(starts));
    EXPECT_EQ(ads->initialized.front(), "42");
}

TEST(InterstitialCard, ClosesOnlyAfterThreeRealSeconds) {
    // The wait must not follow game time. At scale 2 the 2.8 real seconds are 5.6 game seconds,
    // and the early Close would work; at 0.5 the 3.12 seconds are only 1.56, and the button would
    // still be hidden.
    for (float timeScale : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(timeScale);
        engine::Time::reset();
        engine::Time::setTimeScale(timeScale);
        engine::Runtime runtime;
        game::LocalAdService service;
        service.Initialize("42");
        ASSERT_TRUE(service.IsReady(game::InterstitialAds::kPlacement));
        // Show is not told about a scene; the card turns up in the scene of the current runtime,
        // which therefore has to exist by now.
        service.Show(game::InterstitialAds::kPlacement);
        auto* card = runtime.scene().findComponent<game::InterstitialCard>();
        ASSERT_NE(card, nullptr);
        engine::SceneObject* close = runtime.scene().find("CloseButton");
        // find answers null while the button is hidden, so it is looked up again once the time has
        // passed.
        EXPECT_EQ(close, nullptr) << "the close button is hidden at first";
        for (int i = 0; i < 140; ++i) runtime.frame(0.02f);  // 2.8 real seconds
        card->Close();
        // A removal may wait for the end of a frame, so one is run before checking that the early
        // Close did nothing.
        runtime.frame(0.02f);
        ASSERT_NE(runtime.scene().findComponent<game::InterstitialCard>(), nullptr) << "closed before three seconds";
        EXPECT_FALSE(card->CanClose());
        // With the 141 frames before, this makes 156 frames, or 3.12 seconds.
        for (int i = 0; i < 15; ++i) runtime.frame(0.02f);  // past 3.1 s
        close = runtime.scene().find("CloseButton");
        ASSERT_NE(close, nullptr);
        close->getComponent<engine::Button>()->click();
        runtime.frame(0.02f);
        EXPECT_EQ(runtime.scene().findComponent<game::InterstitialCard>(), nullptr);
        EXPECT_EQ(runtime.scene().find("Interstitial_Interstitial_Android"), nullptr);
    }
    // The time scale is global and would otherwise stay at 2 for the tests that follow.
    engine::Time::setTimeScale(1.0f);
}

// Registers itself while it is alive, so the panel finds it without being given a pointer. The
// numbers are public for the tests to set and read directly.
class FakeTraffic : public game::ITrafficDensity {
public:
    FakeTraffic() { Register(); }
    ~FakeTraffic() override { Unregister(); }
    int CarsInPool() const override { return pool; }
    int Density() const override { return density; }
    void SetDensity(int d) override { density = d; }
    int CurrentDensity() const override { return active; }
    int pool = 20, density = 12, active = 3;
};

class DensityPanel : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        runtime = std::make_unique<engine::Runtime>();
        engine::Scene& s = runtime->scene();
        auto text = [&](const char* name) { return s.createObject(name)->addComponent<engine::Text>(); };
        engine::SceneObject* panel = s.createObject("Panel");
        controller = panel->addComponent<game::DensityController>();
        controller->poolSizeText = text("Pool");
        controller->densityText = text("Density");
        controller->activeText = text("Active");
        slider = s.createObject("Slider")->addComponent<engine::Slider>();
        slider->setMinValue(0.0f);
        controller->densitySlider = slider;
        // The controller starts in this frame, so its texts and slider have to be connected before
        // it.
        runtime->frame(0.02f);
    }
    std::string textOf(const engine::Handle<engine::Text>& t) { return t.get()->text; }

    // Declared before runtime: members are destroyed in reverse order, so the manager is still
    // there while the scene is taken down.
    FakeTraffic traffic;
    std::unique_ptr<engine::Runtime> runtime;
    game::DensityController* controller = nullptr;
    engine::Slider* slider = nullptr;
};

TEST_F(DensityPanel, StartsFromThePoolAndTheManagersDensity) {
    EXPECT_EQ(textOf(controller->poolSizeText), "Cars In Pool: 20");
    EXPECT_FLOAT_EQ(slider->minValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->maxValue(), 20.0f);
    EXPECT_FLOAT_EQ(slider->value(), 12.0f);
    // Setting up the slider can raise value changes; none of them may leave the manager with a
    // density other than its own 12.
    EXPECT_EQ(traffic.density, 12);
    EXPECT_EQ(textOf(controller->densityText), "Target Density: 12");
}

TEST_F(DensityPanel, SliderSetsTheDensityTruncated) {
    struct Case {
        float value;
        int density;
        const char* text;
    };
    // The manager gets the whole part while the text shows the slider's own value: 19.99 sets 19,
    // not 20, and is shown as 19.99.
    const Case cases[] = {{7.6f, 7, "Target Density: 7.6"}, {0.0f, 0, "Target Density: 0"},
                          {19.99f, 19, "Target Density: 19.99"}, {20.0f, 20, "Target Density: 20"},
                          {35.0f, 20, "Target Density: 20"}};  // the slider stops at the pool size
    for (const Case& c : cases) {
        slider->setValue(c.value);
        EXPECT_EQ(traffic.density, c.density) << c.value;
        EXPECT_EQ(textOf(controller->densityText), c.text) << c.value;
    }
}

TEST_F(DensityPanel, ActiveCountIsShownEverySecondFromOneSecondOn) {
    EXPECT_EQ(textOf(controller->activeText), "");
    for (int i = 0; i < 45; ++i) runtime->frame(0.02f);  // 0.92 s
    EXPECT_EQ(textOf(controller->activeText), "") << "shown before the first second";
    // 56 frames with the one in SetUp, or 1.12 seconds: just past the first update.
    for (int i = 0; i < 10; ++i) runtime->frame(0.02f);
    EXPECT_EQ(textOf(controller->activeText), "Cars Active: 3");
    traffic.active = 9;
    // Now at 1.62 seconds, before the second update is due, so the new count must not show yet.
    for (int i = 0; i < 25; ++i) runtime->frame(0.02f);
    EXPECT_EQ(textOf(controller->activeText), "Cars Active: 3") << "refreshed within the second";
    // 2.22 seconds in all, past the second update.
    for (int i = 0; i < 30; ++i) runtime->frame(0.02f);
    EXPECT_EQ(textOf(controller->activeText), "Cars Active: 9");
}

class HintFade : public ::testing::Test {
protected:
    // A function of its own instead of SetUp, because each test picks the action and the time, and
    // one builds the scene twice.
    void make(game::DisappearAction action, float time) {
        engine::Time::reset();
        runtime = std::make_unique<engine::Runtime>();
        engine::Scene& s = runtime->scene();
        engine::SceneObject* hint = s.createObject("Hint");
        trigger = hint->addComponent<engine::BoxCollider>();
        trigger->setTrigger(true);
        // The text sits on a child object, so it can be removed while the hint stays.
        text = s.createObject("HintText", hint)->addComponent<engine::Text>();
        text->color = engine::Color(0.2f, 0.4f, 0.6f, 1.0f);
        fade = hint->addComponent<game::DisappearingText>();
        fade->Text = text;
        fade->Action = action;
        fade->DisappearTime = time;
        car = s.createObject("Car")->addComponent<engine::BoxCollider>();
        runtime->frame(0.02f);
    }
    // Looks the object up by name, as the text pointer must not be followed once its object is
    // destroyed.
    bool textGone() { return runtime->scene().find("HintText") == nullptr; }

    std::unique_ptr<engine::Runtime> runtime;
    engine::BoxCollider* trigger = nullptr;
    engine::BoxCollider* car = nullptr;
    engine::Text* text = nullptr;
    game::DisappearingText* fade = nullptr;
};

TEST_F(HintFade, OnlyTheChosenContactStartsTheFadeAndOnlyOnce) {
    struct Case {
        game::DisappearAction action;
        bool enterStarts;
    };
    for (const Case c : {Case{game::DisappearAction::OnTriggerEnter, true}, Case{game::DisappearAction::OnTriggerExit, false}}) {
        SCOPED_TRACE(static_cast<int>(c.action));
        make(c.action, 1.0f);
        // The contacts are called directly, so the outcome does not depend on where the physics
        // places the car.
        fade->onTriggerEnter(*car);
        EXPECT_EQ(fade->FadeStarted(), c.enterStarts);
        for (int i = 0; i < 10; ++i) runtime->frame(0.02f);
        fade->onTriggerExit(*car);
        EXPECT_TRUE(fade->FadeStarted());
        for (int i = 0; i < 10; ++i) runtime->frame(0.02f);
        const float alpha = text->color.a;
        EXPECT_LT(alpha, 1.0f);
        fade->onTriggerEnter(*car);  // later contacts neither restart nor speed it up
        fade->onTriggerExit(*car);
        runtime->frame(0.02f);
        // The fade lasts one second, so a frame takes 0.02 / 1 off the opacity. A fade running
        // twice would take 0.04, and a restarted one would jump back towards 1.
        EXPECT_NEAR(text->color.a, alpha - 0.02f, 1e-4f);
        EXPECT_FLOAT_EQ(text->color.r, 0.2f);
        EXPECT_FLOAT_EQ(text->color.b, 0.6f);
    }
}

TEST_F(HintFade, OpacityFallsLinearlyThenTheTextGoes) {
    make(game::DisappearAction::OnTriggerEnter, 0.5f);
    fade->onTriggerEnter(*car);
    float last = 1.0f;
    int frames = 0;
    // The limit of 100 frames ends the loop if the text never goes.
    while (!textGone() && frames < 100) {
        runtime->frame(0.02f);
        ++frames;
        // Leaves before the next line reads a colour from a text that no longer exists.
        if (textGone()) break;
        EXPECT_LE(text->color.a, last);
        last = text->color.a;
    }
    EXPECT_TRUE(textGone());
    // 25 frames bring the timer to 0, the next one removes the text (at the end of that frame).
    EXPECT_GE(frames, 25);
    // The upper limit leaves room for a rounding remainder in the timer, which can cost a frame
    // more.
    EXPECT_LE(frames, 27);
    EXPECT_NE(runtime->scene().find("Hint"), nullptr) << "only the text's object goes";
}

TEST_F(HintFade, ZeroTimeRemovesTheTextAtOnceWithItsColour) {
    make(game::DisappearAction::OnTriggerEnter, 0.0f);
    fade->onTriggerEnter(*car);
    // With a time of 0 the opacity cannot be the remaining share of the time, as that would be 0 /
    // 0; it stays at 1 until the text is removed.
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    runtime->frame(0.02f);
    EXPECT_TRUE(textGone());
}

}  // namespace
