// The dashboard bound to a car in a scene: wheel schematic, part colours,
// gauges shown or hidden, the engine-speed colour fade and split-screen placement.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "damage/damageable_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/foundation_types.h"
#include "foundation/settings.h"
#include "game/game_controller.h"
#include "ui/car_state_ui.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

using ui::CarStateUI;

namespace {

// Four distinct part colours. Half health lies midway between kLow and kHigh, which cannot be
// mistaken for kFull or kDead.
const engine::Color kFull = engine::Color::green();
const engine::Color kHigh(1, 1, 0);
const engine::Color kLow = engine::Color::red();
const engine::Color kDead = engine::Color::black();

// Each test builds a car and a dashboard in a fresh scene, binds them with Initialize and then
// either checks at once or advances time with frames(). Checks made without a frame in between
// prove that the change comes from binding or from an event, not from the per-frame update.
class Dashboard : public ::testing::Test {
protected:
    void SetUp() override {
        // Game time is global to the process, so it is put back to zero before any object of this
        // test is created.
        engine::Time::reset();
        // Registered so that wheels come to life; kept from choosing cars and rigs.
        controller = runtime.scene().createObject("GameController")->addComponent<game::GameController>();
        controller->setEnabled(false);
    }

    // The car is assembled while staged and brought to life last, so its components already find
    // the wheels and the engine part when they start. Wheels keep the order of wheelPositions,
    // which the tests rely on to match Wheels[j] with WheelImages[j]. Without enginePart the
    // engine handle stays empty.
    vehicle::CarController* car(const std::vector<glm::vec3>& wheelPositions, bool enginePart = true) {
        engine::SceneObject* root = runtime.scene().createStaged("Car");
        auto* c = root->addComponent<vehicle::CarController>();
        for (const glm::vec3& at : wheelPositions) {
            engine::SceneObject* w = runtime.scene().createStaged("Wheel", root);
            w->transform().setLocalPosition(at);
            c->Wheels.emplace_back(w->addComponent<vehicle::Wheel>());
        }
        if (enginePart)
            c->EngineDamageableObject = runtime.scene().createStaged("Engine", root)->addComponent<damage::DamageableObject>();
        runtime.scene().bringToLife({root});
        return c;
    }

    // Makes a staged child with a rect and one widget of type T. It is not brought to life here:
    // dashboard() does that once for the whole tree, after the references are set.
    template <class T>
    T* widget(const char* name, engine::SceneObject* parent) {
        engine::SceneObject* o = runtime.scene().createStaged(name, parent);
        o->addComponent<engine::RectTransform>();
        return o->addComponent<T>();
    }

    // Builds a new dashboard with every widget wired by hand, not yet bound to a car. The
    // references and colours are set before bringToLife because the dashboard already uses some of
    // them as it starts; the unit label, for one, is written without any call to Initialize.
    CarStateUI* dashboard() {
        engine::SceneObject* root = runtime.scene().createStaged("Dashboard");
        root->addComponent<engine::RectTransform>();
        auto* d = root->addComponent<CarStateUI>();
        d->CurrentSpeedText = widget<engine::Text>("Speed", root);
        d->CurrentGearText = widget<engine::Text>("Gear", root);
        d->MeasurementUnits = widget<engine::Text>("Units", root);
        d->GearCircleImage = widget<engine::Image>("Circle", root);
        d->ArrowImage = widget<engine::Image>("Arrow", root);
        // The needle turns the very object that carries its image, so its angle and its colour are
        // checked on one widget.
        d->ArrowRotateTransform = &d->ArrowImage->object();
        d->FillTachometrImage = widget<engine::Image>("Fill", root);
        auto* turbo = widget<engine::Image>("Turbo", root);
        d->TurboStateGO = &turbo->object();
        // The arrow hangs under the turbo gauge, so switching the gauge off hides the arrow with
        // it.
        d->TurboArrowTransform = &widget<engine::Image>("TurboArrow", &turbo->object())->object();
        auto* boost = widget<engine::Image>("Boost", root);
        d->BoostStateGO = &boost->object();
        d->BoostFillImage = widget<engine::Image>("BoostFill", &boost->object());
        // The schematic holds the wheel template and the engine symbol. Wheel images are created
        // beside the template, so the children of this object can be counted to find leftovers.
        auto* schematic = widget<engine::Image>("Schematic", root);
        d->WheelImageRef = widget<engine::Image>("W", &schematic->object());
        d->EngineImage = widget<engine::Image>("EngineSymbol", &schematic->object());
        d->FullHPPartColor = kFull;
        d->HightHPPartColor = kHigh;
        d->LowHPPartColor = kLow;
        d->DeadPartColor = kDead;
        d->LowRpmColor = engine::Color::white();
        d->MediumRpmColor = engine::Color::blue();
        d->HighRpmColor = engine::Color::red();
        // The same white as the low engine-speed colour, so a fade to red starts from a known
        // colour.
        d->CurrentGearText->color = engine::Color::white();
        runtime.scene().bringToLife({root});
        return d;
    }

    static glm::vec2 placeOf(const engine::Handle<engine::Image>& image) {
        return image->rectTransform()->anchoredPosition();
    }
    // The local angle in degrees, so the rotation of a parent does not enter into it.
    static float zAngle(const engine::Handle<engine::SceneObject>& object) {
        return object->transform().localEulerAngles().z;
    }
    // Each frame lasts 0.02 s, so five of them make 0.1 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(0.02f);
    }

    // Declared before the runtime, so it is destroyed after it and still captures what the runtime
    // logs while shutting down.
    engine::LogCapture log;
    engine::Runtime runtime;
    game::GameController* controller = nullptr;
};

// Two axles 1.3 ahead of and behind the origin, each wheel 0.8 to the side. All four are equally
// far from the origin, about 1.526, so any of them can set the scale.
const std::vector<glm::vec3> kFourWheels = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

// The wheel's local x becomes the image's x and its local z the image's y. The farthest wheel
// lands about 20 from the centre: 20 / 1.526 is about 13.1, which puts the wheels near 10.48 and
// 17.03, inside the tolerance of 0.05.
TEST_F(Dashboard, WheelSchematicIsATopViewScaledToTheFarthestWheel) {
    vehicle::CarController* c = car(kFourWheels);
    CarStateUI* d = dashboard();
    ASSERT_TRUE(d->Initialize(c));
    // A fatal check, since the loop below indexes four images.
    ASSERT_EQ(d->WheelImages.size(), 4u);
    const glm::vec2 expected[] = {{-10.46f, 17.0f}, {10.46f, 17.0f}, {-10.46f, -17.0f}, {10.46f, -17.0f}};
    for (std::size_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        ASSERT_TRUE(d->WheelImages[j]);
        EXPECT_EQ(d->WheelImages[j]->object().name(), "W_" + std::to_string(j));
        EXPECT_TRUE(d->WheelImages[j]->object().activeInHierarchy());
        // The copy must share the template's parent, or its anchored position would be measured
        // from another rectangle.
        EXPECT_EQ(d->WheelImages[j]->object().parent(), d->WheelImageRef->object().parent());
        EXPECT_NEAR(placeOf(d->WheelImages[j]).x, expected[j].x, 0.05f);
        EXPECT_NEAR(placeOf(d->WheelImages[j]).y, expected[j].y, 0.05f);
    }
    // The template only serves for copying and is hidden once the wheels have images of their own.
    EXPECT_FALSE(d->WheelImageRef->object().activeSelf());
}

// The largest distance is 0 here, so the scale must come out as 0. Dividing by it would give
// positions that are not numbers, which the check on the transform also looks for.
TEST_F(Dashboard, WheelsAllAtTheOriginShareTheCentre) {
    CarStateUI* d = dashboard();
    ASSERT_TRUE(d->Initialize(car({glm::vec3(0), glm::vec3(0)})));
    ASSERT_EQ(d->WheelImages.size(), 2u);
    for (const auto& image : d->WheelImages) {
        ASSERT_TRUE(image);
        EXPECT_EQ(placeOf(image), glm::vec2(0));
        EXPECT_TRUE(std::isfinite(image->transform().localPosition().x));
    }
}

// No frame runs between the damage and the checks: the health event itself must recolour the
// image. Half of the initial health gives the midpoint of low and high, and the neighbouring wheel
// keeps its colour because each handler serves one part.
TEST_F(Dashboard, PartsAreColouredByHealthAndFollowIt) {
    vehicle::CarController* c = car(kFourWheels);
    CarStateUI* d = dashboard();
    d->Initialize(c);
    EXPECT_EQ(d->WheelImages[0]->color, kFull);
    EXPECT_EQ(d->EngineImage->color, kFull);
    EXPECT_TRUE(d->EngineImage->object().activeSelf());

    c->Wheels[1]->SetDamage(c->Wheels[1]->InitHealth() / 2);
    EXPECT_EQ(d->WheelImages[1]->color, engine::lerp(kLow, kHigh, 0.5f));
    EXPECT_EQ(d->WheelImages[0]->color, kFull);

    c->EngineDamageableObject->SetDamage(c->EngineDamageableObject->InitHealth());
    EXPECT_EQ(d->EngineImage->color, kDead);
}

// A part can die without damage being dealt first, and the symbol must turn to the dead colour
// within the call to Kill.
TEST_F(Dashboard, KilledPartShowsDead) {
    vehicle::CarController* c = car(kFourWheels);
    CarStateUI* d = dashboard();
    d->Initialize(c);
    c->EngineDamageableObject->Kill();
    EXPECT_EQ(d->EngineImage->color, kDead);
}

// A missing engine part is no error: binding still succeeds and only the symbol goes away.
TEST_F(Dashboard, CarWithoutEnginePartHidesTheEngineSymbol) {
    CarStateUI* d = dashboard();
    ASSERT_TRUE(d->Initialize(car(kFourWheels, false)));
    EXPECT_FALSE(d->EngineImage->object().activeSelf());
}

TEST_F(Dashboard, GaugesShowOnlyForTheirEngineFeature) {
    struct Case {
        bool turbo, boost;
    };
    // Each pass makes its own car and dashboard, because the features are set before Initialize
    // reads them.
    for (const Case k : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "turbo " << k.turbo << " boost " << k.boost);
        vehicle::CarController* c = car(kFourWheels);
        c->Engine.EnableTurbo = k.turbo;
        c->Engine.EnableBoost = k.boost;
        CarStateUI* d = dashboard();
        d->ZeroTurboAngle = 30;
        d->ZeroBoostFillAmount = 0.25f;
        d->MaxBoostFillAmount = 0.75f;
        // Lies between the empty and the full fill, so a bar that should be left alone is told
        // apart from one that was updated to either end. With boost on, the untouched reserve is
        // full and the bar reads 0.75.
        d->BoostFillImage->fillAmount = 0.5f;
        d->Initialize(c);
        frames(2);
        EXPECT_EQ(d->TurboStateGO->activeSelf(), k.turbo);
        EXPECT_EQ(d->BoostStateGO->activeSelf(), k.boost);
        // A needle that is not shown is left alone; an idle turbo points at its zero.
        EXPECT_NEAR(zAngle(d->TurboArrowTransform), k.turbo ? 30.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(d->BoostFillImage->fillAmount, k.boost ? 0.75f : 0.5f, 1e-5f);
    }
}

TEST_F(Dashboard, BoostBarWithoutReserveStaysAtItsEmptyFill) {
    vehicle::CarController* c = car(kFourWheels);
    c->Engine.EnableBoost = true;
    // With no reserve there is no share to compute, so the bar must rest at its zero fill of 0.2.
    c->Engine.BoostAmount = 0;
    CarStateUI* d = dashboard();
    d->ZeroBoostFillAmount = 0.2f;
    d->Initialize(c);
    frames(2);
    EXPECT_FLOAT_EQ(d->BoostFillImage->fillAmount, 0.2f);
}

TEST_F(Dashboard, GearLabelFollowsTheCar) {
    vehicle::CarController* c = car(kFourWheels);
    // The gearbox needs ratios for every gear the steps select, reverse and second included.
    c->Gearbox.GearsRatio = {3.5f, 2.0f, 1.4f};
    c->Gearbox.MainRatio = 4;
    c->Gearbox.ReversGearRatio = 3;
    CarStateUI* d = dashboard();
    // A placeholder that no gear produces, so a label that is never written fails the test.
    d->CurrentGearText->text = "?";
    d->Initialize(c);
    struct Step {
        int gear;
        float changeTimer;
        const char* label;
    };
    // The second and third steps hold the same gear; only the running timer turns 2 into N. The
    // label returns when the timer is back at 0.
    const Step steps[] = {{1, 0, "1"}, {2, 0.3f, "N"}, {2, 0, "2"}, {-1, 0, "R"}, {0, 0, "N"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        c->SetCurrentGear(s.gear);
        c->ChangeGearTimer = s.changeTimer;
        c->onFrame();  // keep the car's own steps from moving the gear between frames
        d->onFrame();
        EXPECT_EQ(d->CurrentGearText->text, s.label);
    }
}

TEST_F(Dashboard, EngineSpeedColourFadesInATenthOfASecond) {
    vehicle::CarController* c = car(kFourWheels);
    CarStateUI* d = dashboard();
    d->Initialize(c);
    c->Engine.CutOffRPM = -1000;  // any engine speed, idle included, is then above the red line
    runtime.frame(0.02f);
    EXPECT_EQ(d->CurrentRpmState, CarStateUI::RpmState::High);
    EXPECT_NE(d->SetColorCoroutine, 0u);
    // The first frame both starts the fade and takes its first step: 0.02 s of 0.1 s is a share of
    // 0.2. The text, the circle and the needle must all move together.
    const engine::Color partWay = engine::lerp(engine::Color::white(), engine::Color::red(), 0.2f);
    EXPECT_EQ(d->CurrentGearText->color, partWay);
    EXPECT_EQ(d->GearCircleImage->color, partWay);
    EXPECT_EQ(d->ArrowImage->color, partWay);
    frames(5);  // 0.12 s in all
    EXPECT_EQ(d->CurrentGearText->color, engine::Color::red());
    EXPECT_EQ(d->ArrowImage->color, engine::Color::red());
    frames(2);  // the fade ends one frame after its last step, give or take rounding
    // A handle of 0 means that no fade is running.
    EXPECT_EQ(d->SetColorCoroutine, 0u);
    EXPECT_EQ(d->GearCircleImage->color, engine::Color::red());
}

TEST_F(Dashboard, TachometerFollowsEngineSpeedAndSurvivesAnEmptyRevRange) {
    struct Case {
        float maxRpm;
        bool moves;
    };
    for (const Case k : {Case{7000, true}, Case{0, false}}) {
        SCOPED_TRACE(k.maxRpm);
        vehicle::CarController* c = car(kFourWheels);
        c->Engine.MaxRPM = k.maxRpm;
        CarStateUI* d = dashboard();
        d->ZeroRpmArrowAngle = 100;
        d->MaxRpmArrowAnle = -100;
        d->ZeroRpmFill = 0.1f;
        d->MaxRpmFill = 0.9f;
        d->Initialize(c);
        frames(3);
        const float share = k.moves ? c->EngineRPM() / k.maxRpm : 0.0f;
        EXPECT_NEAR(zAngle(d->ArrowRotateTransform), engine::lerp(100.0f, -100.0f, share), 1e-2f);
        EXPECT_NEAR(d->FillTachometrImage->fillAmount, engine::lerp(0.1f, 0.9f, share), 1e-5f);
        if (k.moves) {
            EXPECT_GT(share, 0.0f);  // the idle engine turns the needle off its zero
        }
    }
}

TEST_F(Dashboard, UnitLabelFollowsTheMeasurementSystem) {
    engine::registerEngineTypes();
    foundation::registerFoundationTypes();
    engine::resources().clear();  // an earlier test may have asked for the settings before their types existed
    foundation::B::Reset();
    foundation::GameSettings* settings = foundation::B::GameSettings();
    ASSERT_NE(settings, nullptr);
    // The settings are reached through a static accessor and not through this fixture, so the test
    // keeps the old unit and puts it back at the end for whatever runs later in the process.
    const foundation::MeasurementSystem before = settings->EnumMeasurementSystem;
    for (auto [system, label] : {std::pair{foundation::MeasurementSystem::KM, "kmh"},
                                 std::pair{foundation::MeasurementSystem::Mile, "mph"}}) {
        settings->EnumMeasurementSystem = system;
        // A new dashboard is made for each unit, after the setting has changed, because the label
        // is written as the dashboard comes to life.
        EXPECT_EQ(dashboard()->MeasurementUnits->text, label);
    }
    settings->EnumMeasurementSystem = before;
}

TEST_F(Dashboard, NothingIsShownBeforeBinding) {
    CarStateUI* d = dashboard();
    d->CurrentSpeedText->text = "-";
    // Setting the target is not binding. The frames that follow must leave the placeholder text
    // alone and create no wheel images.
    d->TargetVehicle = car(kFourWheels);  // the dashboard is bound only by its rig
    frames(2);
    EXPECT_FALSE(d->IsInitialized());
    EXPECT_EQ(d->CurrentSpeedText->text, "-");
    EXPECT_TRUE(d->WheelImages.empty());
}

// The car is at rest, and the label must read 0 without decimals.
TEST_F(Dashboard, SpeedLabelShowsTheWholeSpeed) {
    CarStateUI* d = dashboard();
    d->Initialize(car(kFourWheels));
    frames(1);
    EXPECT_EQ(d->CurrentSpeedText->text, "0");
}

// The controller must know the mode and both cars before Initialize, which places the dashboard by
// the player its car belongs to. The first sits at the right edge at half height, the lower right
// corner of the upper view, and the second in the lower right corner of the screen. Both keep a
// margin of 20 and shrink to 0.7.
TEST_F(Dashboard, SplitScreenMovesAndShrinksEachPlayersDashboard) {
    vehicle::CarController* first = car(kFourWheels);
    vehicle::CarController* second = car(kFourWheels);
    controller->SplitScreen = true;
    controller->PlayerCar1 = first;
    controller->PlayerCar2 = second;
    CarStateUI* one = dashboard();
    CarStateUI* two = dashboard();
    one->Initialize(first);
    two->Initialize(second);
    auto* r1 = one->getComponent<engine::RectTransform>();
    auto* r2 = two->getComponent<engine::RectTransform>();
    EXPECT_EQ(r1->anchorMin, glm::vec2(1, 0.5f));
    EXPECT_EQ(r1->anchorMax, glm::vec2(1, 0.5f));
    EXPECT_EQ(r1->anchoredPosition(), glm::vec2(-20, 20));
    EXPECT_EQ(r2->anchorMin, glm::vec2(1, 0));
    EXPECT_EQ(r2->anchorMax, glm::vec2(1, 0));
    EXPECT_EQ(r2->anchoredPosition(), glm::vec2(-20, 20));
    EXPECT_EQ(one->transform().localScale(), glm::vec3(0.7f));
    EXPECT_EQ(two->transform().localScale(), glm::vec3(0.7f));
}

// Without split screen, binding must leave the centred anchor and the full scale as they were.
TEST_F(Dashboard, SingleScreenKeepsTheScenePlacement) {
    CarStateUI* d = dashboard();
    d->Initialize(car(kFourWheels));
    EXPECT_EQ(d->getComponent<engine::RectTransform>()->anchorMin, glm::vec2(0.5f));
    EXPECT_EQ(d->transform().localScale(), glm::vec3(1));
}

// The second call has to drop the images and handlers of the first. The five actions are four
// wheels and one engine, and a wheel with two listeners would mean that the old handler stayed
// behind.
TEST_F(Dashboard, BindingAgainRebuildsInsteadOfDoubling) {
    vehicle::CarController* c = car(kFourWheels);
    CarStateUI* d = dashboard();
    d->Initialize(c);
    d->Initialize(c);
    frames(1);
    EXPECT_EQ(d->WheelImages.size(), 4u);
    EXPECT_EQ(d->ActionsDict.size(), 5u);
    EXPECT_EQ(c->Wheels[0]->OnChangeHealthAction.listenerCount(), 1u);
    EXPECT_EQ(d->WheelImageRef->object().parent()->transform().children().size(), 6u);  // template, engine, 4 wheels
    // The template was already hidden when the second set was copied from it, so the copies have
    // to be switched on explicitly.
    EXPECT_TRUE(d->WheelImages[3]->object().activeInHierarchy());
}

// The car outlives its dashboard here, so handlers left on its parts would call into a destroyed
// object. Both the health and the death events must be empty after the frame that follows the
// destruction.
TEST_F(Dashboard, DestroyingTheDashboardDropsItsHealthHandlers) {
    vehicle::CarController* c = car(kFourWheels);
    CarStateUI* d = dashboard();
    d->Initialize(c);
    EXPECT_EQ(c->EngineDamageableObject->OnChangeHealthAction.listenerCount(), 1u);
    runtime.scene().destroy(d->object());
    frames(1);
    EXPECT_EQ(c->EngineDamageableObject->OnChangeHealthAction.listenerCount(), 0u);
    EXPECT_EQ(c->EngineDamageableObject->OnDeathAction.listenerCount(), 0u);
    EXPECT_EQ(c->Wheels[2]->OnChangeHealthAction.listenerCount(), 0u);
    c->Wheels[2]->SetDamage(10);  // must not reach the destroyed dashboard
}

// Binding to no car returns false and logs an error. The unbound dashboard must then still get
// through a frame.
TEST_F(Dashboard, BindingToNothingFailsQuietly) {
    CarStateUI* d = dashboard();
    EXPECT_FALSE(d->Initialize(nullptr));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Error initialize player: Car is null"));
    frames(1);
    EXPECT_TRUE(d->WheelImages.empty());
}

}  // namespace
