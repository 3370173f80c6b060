// The lighting of a vehicle: main lights on command, brake lights with the
// brake, reverse lights with the gear, indicators blinking, and a hitched
// trailer's lighting that repeats every command.

#include <cmath>

#include "lamp_scene.h"
#include "vehicle/car_control.h"
#include "vehicle/car_controller.h"

using namespace damage;
using breakable_testing::LampScene;
using Strings = std::vector<std::string>;

namespace {

// Drives CarLighting through its commands, the brake input and the gear, and compares the lamps
// and the raised events with what is expected. Pedals stands in for the driver and only its brake
// can be changed. build() assembles a vehicle whose lamps are left for the lighting's own start to
// find, so a frame has to run before commands reach them. A vehicle built without a car serves as
// a trailer, which is lit only through the lighting it is hitched to. Events are recorded as text
// in the order they were raised.
class Pedals : public engine::Component, public vehicle::ICarControl {
    SANDBOX_COMPONENT(Pedals)
public:
    float brake = 0;
    float Acceleration() const override { return 0; }
    float BrakeReverse() const override { return brake; }
    float Horizontal() const override { return 0; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
};

// The names are indexed by the enum's numeric value, so they must stay in the order of
// CarLightType.
std::string describe(CarLightType type, bool on) {
    static const char* const names[] = {"Main", "Brake", "TurnLeft", "TurnRight", "Reverse"};
    return std::string(names[static_cast<int>(type)]) + (on ? " on" : " off");
}

// One vehicle: its lighting, a lamp of each kind (two indicators a side) and
// what the lighting raised.
struct Vehicle {
    // car and pedals stay null for a vehicle without a car, and main stays null when it is built
    // without main lights.
    CarLighting* lighting = nullptr;
    vehicle::CarController* car = nullptr;
    Pedals* pedals = nullptr;
    LightObject *main = nullptr, *brake = nullptr, *reverse = nullptr;
    std::vector<LightObject*> left, right;
    Strings events;
    engine::Subscription listening;
};

class Lighting : public LampScene {
protected:
    void build(Vehicle& v, const std::string& name, bool withCar, bool withMainLights = true) {
        engine::SceneObject* root = scene().createStaged(name);
        if (withCar) {
            v.pedals = root->addComponent<Pedals>();
            v.car = root->addComponent<vehicle::CarController>();
            v.car->Gearbox.AutomaticGearBox = false;  // braking must not select reverse here
        }
        v.lighting = root->addComponent<CarLighting>();
        if (withMainLights) v.main = addLamp(root, name + "Head", {.type = CarLightType::Main});
        v.brake = addLamp(root, name + "Brake", {.type = CarLightType::Brake});
        v.reverse = addLamp(root, name + "Reverse", {.type = CarLightType::Reverse});
        // Two lamps a side, so that toggles() can check that they change together.
        for (int i = 0; i < 2; ++i) {
            v.left.push_back(addLamp(root, name + "Left" + std::to_string(i), {.type = CarLightType::TurnLeft}));
            v.right.push_back(addLamp(root, name + "Right" + std::to_string(i), {.type = CarLightType::TurnRight}));
        }
        scene().bringToLife({root});
        // The callback keeps a reference to v, so the Vehicle must not move or be copied elsewhere
        // while it listens. It is subscribed before the first frame, so events raised during start
        // would be recorded too.
        v.listening = v.lighting->OnSetActiveLight.subscribe([&v](CarLightType t, bool on) { v.events.push_back(describe(t, on)); });
    }
    void SetUp() override {
        LampScene::SetUp();
        build(car, "Car", true);
        // Runs start, which fills the lamp groups.
        frames(1);
    }
    static bool allLit(const std::vector<LightObject*>& lamps, bool lit) {
        for (auto* l : lamps)
            if (l->LightIsOn() != lit) return false;
        return true;
    }
    // Frames in which the lamps changed state over `seconds`.
    int toggles(const std::vector<LightObject*>& lamps, float seconds) {
        // Compares the first lamp at the end of each 20 ms frame with the frame before and counts
        // the differences. The number of frames is rounded, not cut off, so 2.1 s gives 105 frames
        // even if the division lands slightly below. The list must not be empty.
        int n = 0;
        bool was = lamps.front()->LightIsOn();
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) {
            frames(1);
            EXPECT_TRUE(allLit(lamps, lamps.front()->LightIsOn())) << "the lamps of one side blink together";
            if (lamps.front()->LightIsOn() != was) ++n;
            was = lamps.front()->LightIsOn();
        }
        return n;
    }

    Vehicle car;
};

TEST_F(Lighting, StartSortsTheLampsItFindsIntoTheirGroups) {
    EXPECT_EQ(car.lighting->Car(), car.car);
    ASSERT_EQ(car.lighting->LeftTurnLights.size(), 2u);
    // Left and right lamps were added alternately, yet each group keeps the order in which its own
    // lamps were added.
    EXPECT_EQ(car.lighting->LeftTurnLights[0].get(), car.left[0]);
    EXPECT_EQ(car.lighting->LeftTurnLights[1].get(), car.left[1]);
    EXPECT_EQ(car.lighting->RightTurnLights.size(), 2u);
    ASSERT_EQ(car.lighting->MainLights.size(), 1u);
    EXPECT_EQ(car.lighting->MainLights[0].get(), car.main);
    ASSERT_EQ(car.lighting->BrakeLights.size(), 1u);
    EXPECT_EQ(car.lighting->BrakeLights[0].get(), car.brake);
    ASSERT_EQ(car.lighting->ReverseLights.size(), 1u);
    EXPECT_EQ(car.lighting->ReverseLights[0].get(), car.reverse);
}

TEST_F(Lighting, LampsOfInactiveChildrenAreNotCollected) {
    engine::SceneObject* root = scene().createStaged("Van");
    auto* lighting = root->addComponent<CarLighting>();
    engine::SceneObject* folded = scene().createStaged("Folded", root);
    // The lamp itself is active; it is left out because its parent is not.
    folded->setActive(false);
    addLamp(folded, "Hidden", {.type = CarLightType::Main});
    addLamp(root, "Shown", {.type = CarLightType::Main});
    scene().bringToLife({root});
    frames(1);
    ASSERT_EQ(lighting->MainLights.size(), 1u);
    EXPECT_EQ(lighting->MainLights[0]->object().name(), "Shown");
    // This root has no car component, and the lighting works without one.
    EXPECT_FALSE(lighting->Car());
}

TEST_F(Lighting, MainLightsToggleOnCommand) {
    car.lighting->SwitchMainLights();
    EXPECT_TRUE(car.lighting->MainLightsIsOn);
    EXPECT_TRUE(car.main->LightIsOn());
    car.lighting->SwitchMainLights();
    EXPECT_FALSE(car.main->LightIsOn());
    EXPECT_EQ(car.events, (Strings{"Main on", "Main off"}));
}

TEST_F(Lighting, SwitchMainLightsWithoutMainLightsDoesNothing) {
    Vehicle van;
    build(van, "Van", true, false);
    frames(1);
    van.lighting->SwitchMainLights();
    // Neither the switch position nor the events change, so there is no hidden "on" state left
    // behind.
    EXPECT_FALSE(van.lighting->MainLightsIsOn);
    EXPECT_TRUE(van.events.empty());
}

TEST_F(Lighting, IndicatorCommands) {
    using TS = TurnsStates;
    struct Case {
        const char* what;
        std::vector<TS> before;
        TS press;
        TS state;
        bool leftBlinks, rightBlinks;
        Strings events;  // raised by the last press
    };
    // Events name one side only: the alarm lights both but reports TurnRight, for on and for off.
    // Changing from one state to another reports only the new side, even though the old one goes
    // dark, and choosing Off directly reports nothing.
    const Case cases[] = {
        {"left", {}, TS::Left, TS::Left, true, false, {"TurnLeft on"}},
        {"left twice", {TS::Left}, TS::Left, TS::Off, false, false, {"TurnLeft off"}},
        {"right twice", {TS::Right}, TS::Right, TS::Off, false, false, {"TurnRight off"}},
        {"left then right", {TS::Left}, TS::Right, TS::Right, false, true, {"TurnRight on"}},
        {"alarm", {}, TS::Alarm, TS::Alarm, true, true, {"TurnRight on"}},
        {"alarm twice", {TS::Alarm}, TS::Alarm, TS::Off, false, false, {"TurnRight off"}},
        {"alarm then left", {TS::Alarm}, TS::Left, TS::Left, true, false, {"TurnLeft on"}},
        {"off while left blinks", {TS::Left}, TS::Off, TS::Off, false, false, {}},
        {"off while off", {}, TS::Off, TS::Off, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one car, so each has to begin with the indicators off.
        car.lighting->TurnsEnable(TS::Off);
        ASSERT_EQ(car.lighting->CurrentTurnsState(), TS::Off);
        for (TS s : c.before) car.lighting->TurnsEnable(s);
        // Lets the earlier state blink for a few frames before the press that is under test.
        frames(3);
        // Drops the events of the preparation, so that only those of the last press are compared.
        car.events.clear();

        car.lighting->TurnsEnable(c.press);
        EXPECT_EQ(car.lighting->CurrentTurnsState(), c.state);
        EXPECT_EQ(car.events, c.events);
        // A blinking side is lit at once and then blinks; the other stays dark.
        EXPECT_TRUE(allLit(car.left, c.leftBlinks));
        EXPECT_TRUE(allLit(car.right, c.rightBlinks));
        // Comparing with the flag tests both directions: a blinking side needs at least four
        // changes in 2.1 s, and a dark one must have fewer.
        EXPECT_EQ(toggles(car.left, 2.1f) >= 4, c.leftBlinks);
        EXPECT_EQ(toggles(car.right, 2.1f) >= 4, c.rightBlinks);
        // A dark side could still pass the count with up to three changes, so its final state is
        // checked as well.
        if (!c.leftBlinks) {
            EXPECT_TRUE(allLit(car.left, false));
        }
        if (!c.rightBlinks) {
            EXPECT_TRUE(allLit(car.right, false));
        }
    }
}

TEST_F(Lighting, BlinkHalfPeriodIsTheOnTimeAndTheOffTime) {
    car.lighting->TurnsSwitchHalfRepeatTime = 0.2f;
    car.lighting->TurnsEnable(TurnsStates::Left);
    int litFrames = 0;
    for (int i = 0; i < 100; ++i) {  // 2 s
        frames(1);
        if (car.left[0]->LightIsOn()) ++litFrames;
    }
    // A half period of 0.2 s is 10 frames lit and 10 dark. In 100 frames that makes 5 full cycles,
    // hence 50 lit frames and about 10 changes; the tolerance allows for a switch landing a frame
    // early or late.
    EXPECT_NEAR(litFrames, 50, 5);
    EXPECT_NEAR(toggles(car.left, 2.0f), 10, 1);
}

TEST_F(Lighting, HalfPeriodOfZeroOrBelowBlinksOncePerFrame) {
    // NaN is included because it fails ordinary comparisons, so a plain test for values below zero
    // would let it through.
    for (float half : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(half);
        car.lighting->TurnsSwitchHalfRepeatTime = half;
        car.lighting->TurnsEnable(TurnsStates::Left);
        EXPECT_TRUE(allLit(car.left, true));
        frames(1);
        EXPECT_TRUE(allLit(car.left, false));
        frames(1);
        EXPECT_TRUE(allLit(car.left, true));
        // A second press of the same side switches it off. Without it the next round's press would
        // end the blinking instead of starting it.
        car.lighting->TurnsEnable(TurnsStates::Left);
        EXPECT_TRUE(allLit(car.left, false));
    }
}

TEST_F(Lighting, AllOffWhileBlinkingDarkensEverythingAndRaisesNoTurnEvent) {
    car.lighting->SwitchMainLights();
    // Sets the reverse lights directly, without a gear change.
    car.lighting->SetActiveReverse(true);
    car.lighting->TurnsEnable(TurnsStates::Left);
    car.events.clear();
    car.lighting->SwithOffAllLights();
    // Brake off is reported although the brake lights were never on, while the indicators go dark
    // without an event.
    EXPECT_EQ(car.events, (Strings{"Main off", "Brake off", "Reverse off"}));
    EXPECT_TRUE(allLit(car.left, false));
    EXPECT_FALSE(car.main->LightIsOn());
    EXPECT_FALSE(car.reverse->LightIsOn());
    EXPECT_TRUE(car.lighting->MainLightsIsOn) << "the switch position is kept";
    EXPECT_EQ(car.lighting->CurrentTurnsState(), TurnsStates::Off);
    // Watches for another 1.5 s, since a blink left running would light the lamps again.
    EXPECT_EQ(toggles(car.left, 1.5f), 0);
}

TEST_F(Lighting, BrakeLightsFollowTheBrakeOnTheCarAndItsTrailer) {
    Vehicle trailer;
    build(trailer, "Trailer", false);
    // The trailer's start has to run before it is hitched, otherwise its groups are still empty
    // when commands arrive.
    frames(1);
    car.lighting->SetAdditionalLighting(trailer.lighting);

    car.pedals->brake = 0.3f;
    // The brake is read while frames run, not when it is set, so the change gets two frames to
    // reach the lamps.
    frames(2);
    EXPECT_TRUE(car.brake->LightIsOn());
    EXPECT_TRUE(trailer.brake->LightIsOn());
    EXPECT_EQ(car.events, (Strings{"Brake on"}));
    EXPECT_EQ(trailer.events, (Strings{"Brake on"}));
    frames(5);
    // With the brake held for five more frames, there must be no further event.
    EXPECT_EQ(car.events.size(), 1u) << "only changes of the brake switch the lights";

    car.pedals->brake = 0;
    frames(2);
    EXPECT_FALSE(car.brake->LightIsOn());
    EXPECT_FALSE(trailer.brake->LightIsOn());
    EXPECT_EQ(trailer.events, (Strings{"Brake on", "Brake off"}));
}

TEST_F(Lighting, TrailerRepeatsCommandsOnlyWhileHitched) {
    Vehicle trailer;
    build(trailer, "Trailer", false);
    frames(1);
    car.lighting->SwitchMainLights();
    car.lighting->SetAdditionalLighting(trailer.lighting);
    // Hitching passes on later commands only, so the trailer's main lights stay dark while the
    // car's are on.
    EXPECT_FALSE(trailer.main->LightIsOn()) << "states set before hitching are not replayed";
    car.lighting->TurnsEnable(TurnsStates::Right);
    EXPECT_TRUE(allLit(trailer.right, true));
    EXPECT_EQ(trailer.events, (Strings{"TurnRight on"}));

    car.lighting->SetAdditionalLighting(nullptr);
    trailer.lighting->SwithOffAllLights();
    // The car's main lights are on, so the first press sends off and the second on. One press
    // alone would prove nothing, because an off command leaves a dark trailer dark.
    car.lighting->SwitchMainLights();
    car.lighting->SwitchMainLights();
    EXPECT_FALSE(trailer.main->LightIsOn());
    EXPECT_TRUE(allLit(trailer.right, false));
}

TEST_F(Lighting, ReverseLightsFollowTheGear) {
    struct Case {
        int gear;
        bool lit;
    };
    // Only gear -1 lights them. Going from 1 to 2 leaves them dark but still raises "Reverse off",
    // so a gear change is reported even when the lamps do not change.
    const Case cases[] = {{-1, true}, {0, false}, {-1, true}, {1, false}, {2, false}, {-1, true}};
    for (const auto& c : cases) {
        car.events.clear();
        car.car->SetCurrentGear(c.gear);
        EXPECT_EQ(car.reverse->LightIsOn(), c.lit) << "gear " << c.gear;
        EXPECT_EQ(car.events, (Strings{describe(CarLightType::Reverse, c.lit)})) << "gear " << c.gear;
    }
}

TEST_F(Lighting, ChangingTheCarSwitchesReverseOffAndStopsFollowingTheOldOne) {
    car.car->SetCurrentGear(-1);
    ASSERT_TRUE(car.reverse->LightIsOn());
    car.lighting->SetCar(nullptr);
    EXPECT_FALSE(car.reverse->LightIsOn());
    // Goes through 0 first, so that selecting -1 is a real change of gear that a remaining
    // subscription would react to.
    car.car->SetCurrentGear(0);
    car.car->SetCurrentGear(-1);
    EXPECT_FALSE(car.reverse->LightIsOn());
}

TEST_F(Lighting, BrokenBrakeLampStaysDarkWhenBraking) {
    car.brake->Kill();
    car.pedals->brake = 1;
    frames(2);
    EXPECT_FALSE(car.brake->LightIsOn());
    EXPECT_FALSE(beamShown(car.brake));
    EXPECT_EQ(glassShown(car.brake), "broken");
    // The event reports the command to the group, so it is raised even though its only lamp is
    // broken.
    EXPECT_EQ(car.events, (Strings{"Brake on"}));
}

TEST_F(Lighting, AdditionalLightingThatLeadsBackIsRefused) {
    Vehicle trailer;
    build(trailer, "Trailer", false);
    frames(1);
    // The shortest loop, a lighting that repeats to itself; the link stays empty.
    car.lighting->SetAdditionalLighting(car.lighting);
    EXPECT_FALSE(car.lighting->AdditionalLighting());
    car.lighting->SetAdditionalLighting(trailer.lighting);
    // The car already repeats to the trailer, so a link back would pass a command round without
    // end. Only the new link is refused.
    trailer.lighting->SetAdditionalLighting(car.lighting);
    EXPECT_FALSE(trailer.lighting->AdditionalLighting());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[Trailer] CarLighting: AdditionalLighting would lead back to this lighting; ignored"));
    car.lighting->SwitchMainLights();
    // A single event shows that the link from car to trailer survived the refusal and that the
    // command arrived once.
    EXPECT_EQ(trailer.events, (Strings{"Main on"}));
}

}  // namespace
