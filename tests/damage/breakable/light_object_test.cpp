// Lamps: hard lamps swap the glass material, soft lamps fade their emission
// from the full opposite colour, and a broken lamp only goes dark.

#include <cmath>

#include "lamp_scene.h"

using namespace damage;
using breakable_testing::LampScene;
using breakable_testing::LampSetup;
using engine::Color;

namespace {

// Each test builds its lamp through lampOnCar, and the table tests build a fresh one per case in
// the same scene, so no fade or broken state carries over.
class Lamp : public LampScene {
protected:
    // One lamp on a vehicle root that has a lighting component (which prepares soft lamps).
    LightObject* lampOnCar(const LampSetup& setup) {
        // The lighting component must be there before the car comes to life. The single frame
        // afterwards lets the start state settle, so tests can read it straight away.
        engine::SceneObject* car = scene().createStaged("Car");
        car->addComponent<CarLighting>();
        LightObject* lamp = addLamp(car, "Lamp", setup);
        scene().bringToLife({car});
        frames(1);
        return lamp;
    }
    static bool animatorLit(const LightObject* lamp) { return lamp->LightsAnimator()->getBool("LightIsOn"); }
};

// Red runs from 0 (dark) to 2 (lit), which is why the partial fades below are checked on the red
// channel alone.
const Color kLit = Color::white() * 2.0f;
const Color kDark = Color::black();

TEST_F(Lamp, SoftFadeEndsAfterOneOverItsRate) {
    struct Case {
        const char* what;
        bool on;
        int frames;  // 0.02 s each
        Color from, to;
    };
    const Case cases[] = {
        {"fade-in at 10 per second: 0.1 s", true, 5, kDark, kLit},
        {"fade-out at 2 per second: 0.5 s", false, 25, kLit, kDark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lamp starts in the opposite state, so each switch is a real change and the fade
        // covers its full range.
        LightObject* lamp = lampOnCar({.soft = true, .enableOnStart = !c.on});
        EXPECT_EQ(glassShown(lamp), "lit") << "a soft lamp always shows the lit material";
        EXPECT_EQ(emission(lamp), c.from) << "the start state is applied at once";

        lamp->Switch(c.on, false);
        EXPECT_EQ(lamp->LightIsOn(), c.on);
        EXPECT_EQ(emission(lamp), c.from) << "the fade starts at the opposite colour";
        // Stopping one frame short catches a fade that ends early: the fade-in stands at 4/5 (red
        // 1.6), the fade-out at 24/25 (red 0.08), and the routine must still be running.
        frames(c.frames - 1);
        const float share = static_cast<float>(c.frames - 1) / static_cast<float>(c.frames);
        EXPECT_NEAR(emission(lamp).r, c.from.r + (c.to.r - c.from.r) * share, 1e-4f);
        EXPECT_NE(lamp->SoftSwitchCoroutine(), 0u);
        // The last step has to land exactly on the end colour, not merely near it, and clear the
        // routine's handle to 0.
        frames(1);
        EXPECT_EQ(emission(lamp), c.to);
        EXPECT_EQ(lamp->SoftSwitchCoroutine(), 0u);
        frames(3);
        EXPECT_EQ(emission(lamp), c.to);
    }
}

TEST_F(Lamp, SwitchingOffHalfwayFadesOutFromFullWhiteTimesIntensity) {
    LightObject* lamp = lampOnCar({.soft = true});
    lamp->Switch(true, false);
    frames(2);
    EXPECT_NEAR(emission(lamp).r, 0.8f, 1e-4f);  // 40 % of the way to 2
    // Red jumps from 0.8 back up to 2 here, because a new fade takes its start from the opposite
    // colour, not from the colour shown.
    lamp->Switch(false, false);
    EXPECT_EQ(emission(lamp), kLit);
    frames(1);
    EXPECT_NEAR(emission(lamp).r, 1.92f, 1e-4f);  // 4 % of the way down
}

TEST_F(Lamp, ForcedSwitchAndToggleJumpToTheEnd) {
    LightObject* lamp = lampOnCar({.soft = true});
    lamp->Switch(true, true);
    EXPECT_EQ(emission(lamp), kLit);
    EXPECT_EQ(lamp->SoftSwitchCoroutine(), 0u);
    // Without arguments Switch inverts the state, and a soft lamp takes the end colour at once.
    lamp->Switch();
    EXPECT_FALSE(lamp->LightIsOn());
    EXPECT_EQ(emission(lamp), kDark);
}

TEST_F(Lamp, SoftLampOnAnInactiveObjectTakesItsEndColourAtOnce) {
    LightObject* lamp = lampOnCar({.soft = true});
    lamp->object().setActive(false);  // a folded-away lamp runs no routine
    lamp->Switch(true, false);
    EXPECT_EQ(emission(lamp), kLit);
    EXPECT_EQ(lamp->SoftSwitchCoroutine(), 0u);
}

TEST_F(Lamp, SwitchSpeedOfZeroOrBelowSwitchesAtOnce) {
    // NaN is listed because every ordered comparison with it is false: a check written as speed <=
    // 0 would let it through to the fade.
    for (float speed : {0.0f, -3.0f, std::nanf("")}) {
        SCOPED_TRACE(speed);
        LightObject* lamp = lampOnCar({.soft = true});
        lamp->OnSwitchSpeed = speed;
        lamp->OffSwitchSpeed = speed;
        lamp->Switch(true, false);
        EXPECT_EQ(emission(lamp), kLit);
        EXPECT_EQ(lamp->SoftSwitchCoroutine(), 0u);
        lamp->Switch(false, false);
        EXPECT_EQ(emission(lamp), kDark);
        EXPECT_EQ(lamp->SoftSwitchCoroutine(), 0u);
    }
}

TEST_F(Lamp, StartStateIsAppliedToMaterialLightAndAnimator) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        LightObject* lamp = lampOnCar({.enableOnStart = on});
        EXPECT_EQ(lamp->LightIsOn(), on);
        EXPECT_EQ(glassShown(lamp), on ? "lit" : "glass");
        EXPECT_EQ(beamShown(lamp), on);
        EXPECT_EQ(animatorLit(lamp), on);
    }
}

TEST_F(Lamp, HardLampSwapsOnlyTheGlassSlot) {
    LightObject* lamp = lampOnCar({});
    lamp->Switch(true, false);
    EXPECT_EQ(glassShown(lamp), "lit");
    // The renderer has several material slots; slot 0 holds the body and must survive the swap.
    EXPECT_EQ(lamp->Renderer()->sharedMaterials()[0]->name, "body");
    EXPECT_FALSE(lamp->MaterialBlock().color(lamp->EmissionColorPropertyID())) << "hard lamps never fade";
    lamp->Switch(false, false);
    EXPECT_EQ(glassShown(lamp), "glass");
}

TEST_F(Lamp, BrokenLampGoesDarkOnceAndIgnoresSwitchingOn) {
    LightObject* lamp = lampOnCar({.enableOnStart = true});
    lamp->Kill();
    EXPECT_EQ(glassShown(lamp), "broken");
    EXPECT_FALSE(beamShown(lamp));
    EXPECT_TRUE(lamp->LightsAnimator()->getBool("IsBroken"));

    // Switching off is still accepted after the break, but it must not bring the plain glass back.
    lamp->Switch(false, false);
    EXPECT_FALSE(lamp->LightIsOn());
    EXPECT_EQ(glassShown(lamp), "broken") << "a broken lamp never shows an intact material again";
    lamp->Switch(true, false);
    // The state is off at this point, so the toggle is a second attempt to switch on and is
    // refused like the first.
    lamp->Switch();
    EXPECT_FALSE(lamp->LightIsOn());
    EXPECT_FALSE(beamShown(lamp));
    EXPECT_EQ(glassShown(lamp), "broken");
}

TEST_F(Lamp, WithoutRendererTheLightAndAnimatorStillSwitch) {
    for (bool soft : {false, true}) {
        SCOPED_TRACE(soft);
        LightObject* lamp = lampOnCar({.soft = soft, .renderer = false});
        // The soft flag alone is not enough to fade: without a renderer there is no material for
        // it, so both rounds must switch the beam and the animator immediately.
        EXPECT_FALSE(lamp->MaterialForSoftSwitch());
        lamp->Switch(true, false);
        EXPECT_TRUE(lamp->LightIsOn());
        EXPECT_TRUE(beamShown(lamp));
        EXPECT_TRUE(animatorLit(lamp));
        lamp->Switch(false, false);
        EXPECT_FALSE(beamShown(lamp));
        EXPECT_FALSE(animatorLit(lamp));
    }
}

}  // namespace
