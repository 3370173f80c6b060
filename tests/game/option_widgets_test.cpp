// The option widgets: the quality switch (wrapping, stored), the frame-rate cap
// switch (platform default, not stored) and the frames-per-second counter.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/platform/window_settings.h"
#include "engine/render/quality.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/fps_counter.h"
#include "game/quality_switch.h"
#include "game/sound_options.h"
#include "game/target_frame_switch.h"
#include "menu_options_fixture.h"

using game::FPSCounter;
using game::QualitySwitch;
using game::SoundOptions;
using game::TargetFrameSwitch;

namespace {

// Stages an option widget with its label, runs frames and compares the text on screen with the
// setting the engine really uses. The quality level and the frame-rate cap belong to the process,
// so the values found at the start are put back afterwards. The frame counter and sound fixtures
// below build on this one and add their own helpers. Where a value has to be stored, it is read
// back through a new Preferences object on the same folder, so that it comes from the file.
class OptionWidgets : public menu_test::MenuOptions {
protected:
    void SetUp() override {
        MenuOptions::SetUp();
        levelBefore = engine::quality::level();
        rateBefore = engine::platform::targetFrameRate();
    }
    void TearDown() override {
        engine::quality::setLevel(levelBefore);
        engine::platform::setTargetFrameRate(rateBefore);
        engine::platform::setForceMobile(false);
        MenuOptions::TearDown();
    }
    // Works for a component with a CurrentFpsText handle, which both switches have, the quality
    // switch included. The handle is set before activation and one frame is run, so on return the
    // start value is applied and the label written. The label parameter is an output.
    template <class T>
    T* widget(engine::Text*& label) {
        label = text("Label");
        engine::SceneObject* o = staged("Switch");
        T* w = o->addComponent<T>();
        w->CurrentFpsText = engine::Handle<engine::Text>(label);
        o->setActive(true);
        runtime.frame(0.02f);
        return w;
    }
    int levelBefore = 0;
    int rateBefore = 0;
};

// Indexes the names directly, so level must lie from 0 to count() - 1.
std::string qualityText(int level) { return "Quality: " + engine::quality::names()[static_cast<std::size_t>(level)]; }

TEST_F(OptionWidgets, QualityStartsFromTheStoredLevelOrTheCurrentOne) {
    // A stored level wins over the current one: stored 1 with current 4 gives 1. With nothing
    // stored the current level stays. The case of stored 0 with current 3 shows that 0 counts as a
    // choice and not as a missing value.
    struct Case {
        std::optional<int> stored;
        int current;
        int expected;
    } cases[] = {{{}, 2, 2}, {{}, 4, 4}, {1, 4, 1}, {0, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored.value_or(-1) << ", current " << c.current);
        // Cases share one preferences folder, so a level stored by an earlier case would otherwise
        // pass for this one's.
        prefs().deleteAll();
        if (c.stored) prefs().setInt("Quality", *c.stored);
        engine::quality::setLevel(c.current);
        engine::Text* label = nullptr;
        widget<QualitySwitch>(label);
        EXPECT_EQ(engine::quality::level(), c.expected);
        EXPECT_EQ(label->text, qualityText(c.expected));
        EXPECT_EQ(QualitySwitch::QualityIndex(), c.expected);
    }
}

TEST_F(OptionWidgets, QualityClicksWrapAfterTheLastLevelAndAreStored) {
    const int count = engine::quality::count();
    // The sequence below ends on level 2, which exists only with three levels or more.
    ASSERT_GE(count, 3);
    prefs().setInt("Quality", count - 2);
    engine::Text* label = nullptr;
    QualitySwitch* q = widget<QualitySwitch>(label);
    // Starting from count - 2, the first click reaches the last level and the second wraps to 0.
    // With three levels the run is 1, then 2, 0, 1, 2.
    const std::vector<int> expected{count - 1, 0, 1, 2};
    for (int level : expected) {
        q->onPointerClick(engine::PointerEvent{});
        EXPECT_EQ(engine::quality::level(), level);
        EXPECT_EQ(label->text, qualityText(level));
        EXPECT_EQ(engine::Preferences(prefsFolder).getInt("Quality", -1), level) << "stored in the file at once";
    }
}

TEST_F(OptionWidgets, AStoredLevelBeyondTheRendererIsShownAsTheLevelInUse) {
    // Far above the range on purpose: the label has to show the last level, since 99 has no name
    // of its own.
    prefs().setInt("Quality", 99);
    engine::Text* label = nullptr;
    QualitySwitch* q = widget<QualitySwitch>(label);
    EXPECT_EQ(label->text, qualityText(engine::quality::count() - 1));
    q->Next();
    EXPECT_EQ(label->text, qualityText(engine::quality::level())) << "a click goes on from there";
}

TEST_F(OptionWidgets, FrameCapStartsAtThePlatformDefaultAndClicksSwitchIt) {
    // The cap left over is the opposite of the platform's default, so a switch that merely kept it
    // would fail: a desktop left at 30 starts at 60, a phone left at 60 starts at 30.
    struct Case {
        bool mobile;
        int before;  // a cap left by an earlier scene, not stored
        std::vector<std::string> texts;  // at start, then after each click
        std::vector<int> rates;
    } cases[] = {
        {false, 30, {"Max FPS: 60", "Max FPS: 30", "Max FPS: 60"}, {60, 30, 60}},
        {true, 60, {"Max FPS: 30", "Max FPS: 60", "Max FPS: 30"}, {30, 60, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobile ? "phone" : "desktop");
        engine::platform::setForceMobile(c.mobile);
        engine::platform::setTargetFrameRate(c.before);
        engine::Text* label = nullptr;
        TargetFrameSwitch* t = widget<TargetFrameSwitch>(label);
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            // The first pass checks the state at the start, before a click; later passes click
            // once and then check.
            if (i > 0) t->onPointerClick(engine::PointerEvent{});
            EXPECT_EQ(label->text, c.texts[i]);
            EXPECT_EQ(engine::platform::targetFrameRate(), c.rates[i]);
        }
    }
    EXPECT_FALSE(prefs().hasKey("TargetFrameRate"));
}

// Unlike widget(), counter() runs no frame, so a test can watch the counting from the first frame
// on. The text sits on the counter's own object and is added before the object is activated.
class FpsCounting : public OptionWidgets {
protected:
    FPSCounter* counter(float updateTime) {
        engine::SceneObject* o = staged("Fps");
        label = o->addComponent<engine::Text>();
        FPSCounter* c = o->addComponent<FPSCounter>();
        c->UpdateTime = updateTime;
        o->setActive(true);
        return c;
    }
    engine::Text* label = nullptr;
};

TEST_F(FpsCounting, ShowsTheRateOfEachIntervalAsARoundedInteger) {
    // The frame that closes an interval is not counted itself. At 0.04 s a frame, eight frames
    // pass 0.3 s and the ninth shows 8 / 0.32 = 25, so 30 frames give three texts. With an
    // interval of zero one frame counts and the next one shows, so four frames give two texts.
    struct Case {
        const char* what;
        float updateTime;
        float frameSeconds;
        float timeScale;
        int frames;
        std::vector<std::string> shown;  // each new text, in order
    } cases[] = {
        {"a steady 60 shows 60 about every 0.3 s", 0.3f, 1.0f / 60.0f, 1.0f, 60, {"60", "60", "60"}},
        {"a steady 25", 0.3f, 0.04f, 1.0f, 30, {"25", "25", "25"}},
        {"measured in real time, whatever the time scale", 0.3f, 1.0f / 60.0f, 0.5f, 40, {"60", "60"}},
        {"a paused game still counts", 0.3f, 1.0f / 30.0f, 0.0f, 24, {"30", "30"}},
        {"a zero interval never divides by zero", 0.0f, 0.02f, 1.0f, 4, {"50", "50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Time::setTimeScale(c.timeScale);
        FPSCounter* fps = counter(c.updateTime);
        std::vector<std::string> shown;
        for (int i = 0; i < c.frames; ++i) {
            runtime.frame(c.frameSeconds);
            // A counting frame leaves FpsCount at 1 or more, so 0 after a frame means that the
            // text has just been renewed. Collecting on that, and not on a changed text, also
            // catches equal rates in a row.
            if (fps->FpsCount == 0) shown.push_back(label->text);  // an interval just closed
        }
        engine::Time::setTimeScale(1.0f);
        EXPECT_EQ(shown, c.shown);
        // Removed so that the next case runs with its own counter alone.
        runtime.scene().destroy(fps->object());
    }
}

TEST_F(FpsCounting, HalfwayRatesGoToTheEvenNeighbour) {
    // 5 / 2 = 2.5 gives 2 and 7 / 2 = 3.5 gives 4, while 9 / 2 = 4.5 also gives 4. The last case,
    // 10 / 3, is no tie and rounds to 3 as usual.
    struct Case {
        int frames;
        float timer;
        const char* expected;
    } cases[] = {{5, 2.0f, "2"}, {7, 2.0f, "4"}, {9, 2.0f, "4"}, {11, 2.0f, "6"}, {10, 3.0f, "3"}};
    FPSCounter* fps = counter(1.0f);
    runtime.frame(0.02f);
    for (const Case& c : cases) {
        // Both fields are overwritten to get an exact quotient. Each timer here is past the
        // interval of 1 s, so the next frame shows the rate without adding itself to it.
        fps->FpsCount = c.frames;
        fps->Timer = c.timer;
        runtime.frame(0.02f);
        EXPECT_EQ(label->text, c.expected) << c.frames << " / " << c.timer;
        EXPECT_EQ(fps->FpsCount, 0);
        EXPECT_EQ(fps->Timer, 0.0f);
    }
}

// make() builds a full set of slider, button and labels and points the members at it. A second
// call leaves the earlier set in the scene, so the members refer to the newest one.
class SoundOptionsTest : public OptionWidgets {
protected:
    SoundOptions* make() {
        slider = runtime.scene().createObject("Volume")->addComponent<engine::Slider>();
        mute = runtime.scene().createObject("Mute")->addComponent<engine::Button>();
        volumeText = text("VolumeText");
        muteText = text("MuteText");
        engine::SceneObject* o = staged("Sound");
        SoundOptions* s = o->addComponent<SoundOptions>();
        s->VolumeSlider = engine::Handle<engine::Slider>(slider);
        s->MuteButton = engine::Handle<engine::Button>(mute);
        s->VolumeText = engine::Handle<engine::Text>(volumeText);
        s->MuteText = engine::Handle<engine::Text>(muteText);
        o->setActive(true);
        runtime.frame(0.02f);
        return s;
    }
    engine::Slider* slider = nullptr;
    engine::Button* mute = nullptr;
    engine::Text* volumeText = nullptr;
    engine::Text* muteText = nullptr;
};

TEST_F(SoundOptionsTest, StoredVolumeAndMuteAreShownLimitedToTheirRange) {
    // Volume is a percentage and limited: 250 becomes 100 and -5 becomes 0. A mute value other
    // than 0 counts as muted, as 7 does. Muting leaves the shown volume at 40 while the effective
    // one drops from 0.4 to 0.
    struct Case {
        std::optional<int> volume, mute;
        int shown;
        const char* muteShown;
        float effective;
    } cases[] = {
        {{}, {}, 100, "Sound: on", 1.0f},
        {40, 0, 40, "Sound: on", 0.4f},
        {40, 1, 40, "Sound: off", 0.0f},
        {250, {}, 100, "Sound: on", 1.0f},
        {-5, 7, 0, "Sound: off", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume.value_or(-999) << ", mute " << c.mute.value_or(-999));
        prefs().deleteAll();
        if (c.volume) prefs().setInt("MasterVolume", *c.volume);
        if (c.mute) prefs().setInt("Mute", *c.mute);
        make();
        EXPECT_EQ(slider->value(), static_cast<float>(c.shown));
        EXPECT_EQ(volumeText->text, "Volume: " + std::to_string(c.shown));
        EXPECT_EQ(muteText->text, c.muteShown);
        EXPECT_FLOAT_EQ(SoundOptions::EffectiveVolume(), c.effective);
        // With no volume stored beforehand the case makes no claim about what the file holds.
        if (c.volume) {
            EXPECT_EQ(engine::Preferences(prefsFolder).getInt("MasterVolume", -1), c.shown) << "stored again within range";
        }
    }
}

TEST_F(SoundOptionsTest, SliderAndMuteButtonAreStoredAtOnce) {
    make();
    // The steps share one widget. 62.4 is stored as 62; moving the slider while muted does not
    // unmute; unmuting brings back the stored volume, here 0; and 180 is limited to 100.
    struct Step {
        float slide;  // NaN: click mute instead
        int volume, mute;
        const char* volumeShown;
        const char* muteShown;
    } steps[] = {
        {62.4f, 62, 0, "Volume: 62", "Sound: on"},
        {NAN, 62, 1, "Volume: 62", "Sound: off"},
        {0.0f, 0, 1, "Volume: 0", "Sound: off"},
        {NAN, 0, 0, "Volume: 0", "Sound: on"},
        {180.0f, 100, 0, "Volume: 100", "Sound: on"},
    };
    for (const Step& s : steps) {
        // NaN compares unequal even to itself, so it has to be recognised with isnan.
        if (std::isnan(s.slide)) mute->click();
        else slider->setValue(s.slide);
        // Opened anew in each step, after the change, so that it reads what that step wrote.
        const engine::Preferences onDisk(prefsFolder);
        EXPECT_EQ(onDisk.getInt("MasterVolume", -1), s.volume) << s.volumeShown;
        EXPECT_EQ(onDisk.getInt("Mute", 0), s.mute) << s.muteShown;  // absent: not muted
        EXPECT_EQ(volumeText->text, s.volumeShown);
        EXPECT_EQ(muteText->text, s.muteShown);
    }
}

}  // namespace
