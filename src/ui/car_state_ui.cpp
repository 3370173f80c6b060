/*
 * Drives a car's dashboard: speed, gear, rev counter, turbo, boost and a top-view schematic
 * coloured by the health of the wheels and engine. Initialize() binds a vehicle, builds the
 * schematic and subscribes to damage events. After that, part colours change by event, while
 * onFrame() refreshes speed on a timer and the car's other readouts every frame. CurrentGear and
 * CurrentRpmState cache what is shown, so gear text and rev colour are redone only on a change.
 * ActionsDict owns the subscriptions, whose handlers capture `this`, so it is emptied before a
 * rebinding and on destruction.
 */
#include "ui/car_state_ui.h"

#include <cmath>
#include <string>

#include "engine/core/field_rules.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "foundation/extensions.h"
#include "foundation/settings.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace ui {

namespace {

// Like turnAboutZ(), this skips an empty handle, so a rig may leave these objects out.
void setShown(const engine::Handle<engine::SceneObject>& object, bool shown) {
    if (object) object->setActive(shown);
}

void turnAboutZ(const engine::Handle<engine::SceneObject>& object, float degrees) {
    if (object) object->transform().setLocalRotation(engine::angleAxis(degrees, glm::vec3(0, 0, 1)));
}

}  // namespace

std::string CarStateUI::GearText(int gear) {
    if (gear < 0) return RearGear;
    if (gear == 0) return NeutralGear;
    return std::to_string(gear);
}

// During a gear change the display reads neutral, whatever gear is being left or entered.
int CarStateUI::ShownGear(bool inChangeGear, int currentGear) { return inChangeGear ? 0 : currentGear; }

// Tested from the top down with strict comparisons: for a cut-off of 7000, above 6700 is High,
// above 5500 is Medium, and exactly 6700 is still Medium.
CarStateUI::RpmState CarStateUI::RpmStateFor(float engineRpm, float cutOffRpm) {
    if (engineRpm > cutOffRpm - 300) return RpmState::High;
    if (engineRpm > cutOffRpm - 1500) return RpmState::Medium;
    return RpmState::Low;
}

const engine::Color& CarStateUI::RpmStateColor(RpmState state) const {
    switch (state) {
        case RpmState::High: return HighRpmColor;
        case RpmState::Medium: return MediumRpmColor;
        // Low leaves the switch for the final return, which also gives any value outside the enum
        // a colour.
        case RpmState::Low: break;
    }
    return LowRpmColor;
}

// Despite its name, healthPercent is a share from 0 to 1. Full and dead parts have colours of
// their own, and only values strictly between blend: 0.5 gives the midpoint of the low and high
// colours.
engine::Color CarStateUI::PartColor(float healthPercent) const {
    if (healthPercent >= 1) return FullHPPartColor;
    if (healthPercent <= 0) return DeadPartColor;
    return engine::lerp(LowHPPartColor, HightHPPartColor, healthPercent);
}

// Scales the layout so that no wheel lands further than maxLocalDistance from the centre: 80 over
// a largest length of 1.6 gives 50. The negated comparison also turns away NaN.
float CarStateUI::WheelLayoutScale(float maxLocalDistance, float largestLength) {
    // Wheels all at the vehicle's origin would divide by zero; they then share the centre.
    if (!(largestLength > 0) || !std::isfinite(largestLength)) return 0;
    return maxLocalDistance / largestLength;
}

// A reserve of 120 with 30 left fills a quarter of the way from the zero amount to the maximum,
// since the image's empty and full marks need not be 0 and 1.
float CarStateUI::BoostFill(float boostAmount, float boostReserve) const {
    // An engine without reserve would divide by zero; it reads as empty.
    if (!(boostReserve > 0)) return ZeroBoostFillAmount;
    return engine::lerp(ZeroBoostFillAmount, MaxBoostFillAmount, boostAmount / boostReserve);
}

void CarStateUI::onCreate() {
    // Replaces the base's creation step on purpose: the dashboard is bound only by its rig.
    const auto* settings = foundation::B::GameSettings();
    // Without settings the label falls back to kmh.
    const bool miles = settings && settings->EnumMeasurementSystem == foundation::MeasurementSystem::Mile;
    if (MeasurementUnits) MeasurementUnits->text = miles ? "mph" : "kmh";
}

bool CarStateUI::Initialize(vehicle::VehicleController* vehicle) {
    InitializePlayer::Initialize(vehicle);
    // A second binding rebuilds the schematic instead of stacking a second set of images and handlers.
    ClearSchematic();
    // Continues with what the base reports as bound, not with the argument. If that is nothing,
    // the old schematic is already gone and no new one is built.
    vehicle::VehicleController* bound = Vehicle();
    if (!bound) return IsInitialized();

    // When Car() gives null, the turbo, boost and engine displays are all hidden, but the wheels
    // are still drawn.
    const vehicle::CarController* car = Car();
    setShown(TurboStateGO, car && car->Engine.EnableTurbo);
    setShown(BoostStateGO, car && car->Engine.EnableBoost);

    BuildWheelSchematic(*bound);

    damage::DamageableObject* enginePart = car ? car->EngineDamageableObject.get() : nullptr;
    if (enginePart && EngineImage) {
        Subscribe(enginePart, EngineImage.get());
    } else if (EngineImage) {
        EngineImage->object().setActive(false);
    }

    PlaceForSplitScreen();
    return IsInitialized();
}

// Handlers go before their images, so no health change arrives for an image that is being
// destroyed. On a first binding both lists are empty and this does nothing.
void CarStateUI::ClearSchematic() {
    ActionsDict.clear();  // each Subscription removes its handler
    for (auto& image : WheelImages)
        if (image) scene().destroy(image->object());
    WheelImages.clear();
}

void CarStateUI::BuildWheelSchematic(vehicle::VehicleController& vehicle) {
    // One slot per wheel at the wheel's own index, empty until filled; the placing loop below
    // looks images up by that index.
    WheelImages.assign(vehicle.Wheels.size(), {});
    if (!WheelImageRef) {
        if (!vehicle.Wheels.empty())
            engine::log::warning(engine::str("[", object().name(), "] CarStateUI without WheelImageRef: no wheel schematic"));
        return;
    }
    engine::SceneObject& templateObject = WheelImageRef->object();
    float largestLength = 0;
    // The scale depends on the furthest wheel, so this pass only creates the images and measures,
    // and a second pass places them.
    for (std::size_t j = 0; j < vehicle.Wheels.size(); ++j) {
        vehicle::Wheel* wheel = vehicle.Wheels[j].get();
        if (!wheel) continue;  // a wheel that already fell off leaves its slot empty
        engine::SceneObject* copy = scene().clone(templateObject, templateObject.parent());
        engine::Image* image = copy ? copy->getComponent<engine::Image>() : nullptr;
        if (!image) continue;
        copy->setActive(true);  // the template is hidden after a first binding
        copy->setName(engine::str(templateObject.name(), "_", j));
        WheelImages[j] = image;
        Subscribe(wheel, image);
        largestLength = std::max(largestLength, glm::length(wheel->LocalPositionOnAwake()));
    }
    // Hidden only after the copies are made; it stays in the scene as the source for the next
    // binding.
    templateObject.setActive(false);

    const float scale = WheelLayoutScale(MaxLocalDistanceBetweenWheels, largestLength);
    for (std::size_t j = 0; j < vehicle.Wheels.size(); ++j) {
        vehicle::Wheel* wheel = vehicle.Wheels[j].get();
        engine::Image* image = WheelImages[j].get();
        if (!wheel || !image) continue;
        // With a scale of 50, a wheel at x 0.8 and z 1.4 goes to (40, 70); its height is dropped.
        const glm::vec3& at = wheel->LocalPositionOnAwake();
        // A top view: the car's forward axis points up the screen.
        const glm::vec3 place(at.x * scale, at.z * scale, 0.0f);
        image->transform().setLocalPosition(place);
        // Widgets are placed by their anchored position, which is their local position here.
        if (auto* rect = image->rectTransform()) rect->anchoredPosition3D = place;
    }
}

void CarStateUI::Subscribe(damage::DamageableObject* part, engine::Image* image) {
    engine::Handle<damage::DamageableObject> partHandle(part);
    engine::Handle<engine::Image> imageHandle(image);
    // The handler holds handles instead of raw pointers, so it can find the part or image gone and
    // do nothing. Its float argument is ignored because the health is read from the part itself.
    auto handler = [this, partHandle, imageHandle](float) {
        OnChangeHealthPart(partHandle.get(), imageHandle.get());
    };
    // Run once by hand so the image has the right colour before the first change.
    handler(0);
    // Kill raises the change before the health drops to 0, so the death event recolours too.
    ActionsDict.push_back({partHandle, part->OnChangeHealthAction.subscribe(handler),
                           part->OnDeathAction.subscribe([handler] { handler(0); })});
}

void CarStateUI::OnChangeHealthPart(damage::DamageableObject* part, engine::Image* image) const {
    if (!part || !image) return;
    image->color = PartColor(part->HealthPercent());
}

void CarStateUI::PlaceForSplitScreen() {
    const input::IPlayerGameFlow* flow = GameFlow();
    if (!flow || !flow->IsSplitScreen()) return;
    // Car() is tested first so that two null cars do not count as a match; a panel without a car
    // takes the second player's place.
    const bool firstPlayer = Car() && flow->FirstPlayerCar() == Car();
    if (auto* rect = getComponent<engine::RectTransform>()) {
        rect->anchorMin = firstPlayer ? AnchorMinP1 : AnchorMinP2;
        rect->anchorMax = firstPlayer ? AnchorMaxP1 : AnchorMaxP2;
        rect->setAnchoredPosition(firstPlayer ? AnchorPosP1 : AnchorPosP2);
    } else {
        engine::log::warning(engine::str("[", object().name(), "] CarStateUI without RectTransform: not moved for split screen"));
    }
    // Applied even when there is no RectTransform to move.
    transform().setLocalScale(glm::vec3(SplitScreenLocalScaleMultiplier));
}

void CarStateUI::onFrame() {
    if (!IsInitialized()) return;
    UpdateSpeed();
    if (const vehicle::CarController* car = Car()) UpdateCarReadouts(*car);
}

void CarStateUI::UpdateSpeed() {
    // The frame that brings the timer to 0 or below still returns, and the text changes on the
    // next one: 0.1 s at 40 ms a frame leaves 0.06, 0.02 and -0.02, then refreshes.
    if (UpdateSpeedTimer > 0) {
        UpdateSpeedTimer -= engine::Time::deltaTime();
        return;
    }
    if (CurrentSpeedText && Vehicle())
        CurrentSpeedText->text = std::to_string(foundation::MathExtentions::ToInt(Vehicle()->SpeedInHour()));
    UpdateSpeedTimer = UpdateSpeedTime;
}

void CarStateUI::UpdateCarReadouts(const vehicle::CarController& car) {
    const int gear = ShownGear(car.InChangeGear(), car.CurrentGear());
    // Text is rebuilt only when the shown gear differs from the cached one, not every frame.
    if (gear != CurrentGear) {
        CurrentGear = gear;
        if (CurrentGearText) CurrentGearText->text = GearText(gear);
    }

    // A car without a rev range would divide by zero; it reads as idle.
    const float rpmShare = car.MaxRPM() > 0 ? car.EngineRPM() / car.MaxRPM() : 0.0f;
    // Needle and fill share one proportion: 3500 of 7000 revs puts both halfway between their zero
    // and maximum settings.
    turnAboutZ(ArrowRotateTransform, engine::lerp(ZeroRpmArrowAngle, MaxRpmArrowAnle, rpmShare));
    if (FillTachometrImage) FillTachometrImage->fillAmount = engine::lerp(ZeroRpmFill, MaxRpmFill, rpmShare);

    // The colour follows the engine's cut-off revs, while the needle's scale follows MaxRPM().
    const RpmState state = RpmStateFor(car.EngineRPM(), car.Engine.CutOffRPM);
    if (state != CurrentRpmState) {
        CurrentRpmState = state;
        // The running fade is stopped first, or two fades would write the same colours each frame.
        // The new one starts from whatever colour the old one had reached.
        stopRoutine(SetColorCoroutine);
        SetColorCoroutine = 0;
        const engine::RoutineId id = startRoutine(DoSetColor(RpmStateColor(state)));
        // A fade that ends inside its first step has already cleared the handle.
        if (routineRunning(id)) SetColorCoroutine = id;
    }

    if (car.Engine.EnableTurbo)
        turnAboutZ(TurboArrowTransform, engine::lerp(ZeroTurboAngle, MaxTurboAngle, car.CurrentTurbo()));
    if (car.Engine.EnableBoost && BoostFillImage)
        BoostFillImage->fillAmount = BoostFill(car.BoostAmount(), car.Engine.BoostAmount);
}

void CarStateUI::ApplyRpmColor(const engine::Color& color) {
    if (CurrentGearText) CurrentGearText->color = color;
    if (GearCircleImage) GearCircleImage->color = color;
    if (ArrowImage) ArrowImage->color = color;
}

engine::Routine CarStateUI::DoSetColor(engine::Color targetColor) {
    // The gear text stands for all three coloured widgets as the starting point. Without it there
    // is no colour to read, so the target appears at once.
    const engine::Color start = CurrentGearText ? CurrentGearText->color : targetColor;
    float t = 0;
    while (t < 1) {
        // ChangeColorSpeed is in fades per second: a value of 4 completes the change in about a
        // quarter of a second.
        t += engine::Time::deltaTime() * ChangeColorSpeed;
        ApplyRpmColor(engine::lerp(start, targetColor, t));
        co_await engine::waitFrame();
    }
    // The last step can take t past 1, so the exact target is written once more at the end.
    ApplyRpmColor(targetColor);
    // Zero stands for no fade running.
    SetColorCoroutine = 0;
}

// The handlers capture `this`, and the parts they listen to can outlive the panel, so they must be
// removed here.
void CarStateUI::onDestroy() { ActionsDict.clear(); }

// Registers the base's fields first, then this class's. The strings are the names by which the
// fields are known outside the class, so they keep the members' spelling, odd or not; changing one
// also affects the data that uses it.
void CarStateUI::reflect(engine::Fields& f) {
    InitializePlayer::reflect(f);
    f("UpdateSpeedTime", UpdateSpeedTime);
    f("CurrentSpeedText", CurrentSpeedText);
    f("CurrentGearText", CurrentGearText);
    f("MeasurementUnits", MeasurementUnits);
    f("GearCircleImage", GearCircleImage);
    f("ArrowImage", ArrowImage);
    f("ArrowRotateTransform", ArrowRotateTransform);
    f("ZeroRpmArrowAngle", ZeroRpmArrowAngle);
    f("MaxRpmArrowAnle", MaxRpmArrowAnle);
    f("FillTachometrImage", FillTachometrImage);
    f("ZeroRpmFill", ZeroRpmFill);
    f("MaxRpmFill", MaxRpmFill);
    f.checked<engine::UnitColor>("LowRpmColor", LowRpmColor);
    f.checked<engine::UnitColor>("MediumRpmColor", MediumRpmColor);
    f.checked<engine::UnitColor>("HighRpmColor", HighRpmColor);
    f("ChangeColorSpeed", ChangeColorSpeed);
    f("TurboStateGO", TurboStateGO);
    f("TurboArrowTransform", TurboArrowTransform);
    f("ZeroTurboAngle", ZeroTurboAngle);
    f("MaxTurboAngle", MaxTurboAngle);
    f("BoostStateGO", BoostStateGO);
    f("BoostFillImage", BoostFillImage);
    f("ZeroBoostFillAmount", ZeroBoostFillAmount);
    f("MaxBoostFillAmount", MaxBoostFillAmount);
    f.checked<engine::UnitColor>("FullHPPartColor", FullHPPartColor);
    f.checked<engine::UnitColor>("HightHPPartColor", HightHPPartColor);
    f.checked<engine::UnitColor>("LowHPPartColor", LowHPPartColor);
    f.checked<engine::UnitColor>("DeadPartColor", DeadPartColor);
    f("MaxLocalDistanceBetweenWheels", MaxLocalDistanceBetweenWheels);
    f("WheelImageRef", WheelImageRef);
    f("EngineImage", EngineImage);
    f("AnchorMinP1", AnchorMinP1);
    f("AnchorMaxP1", AnchorMaxP1);
    f("AnchorPosP1", AnchorPosP1);
    f("AnchorMinP2", AnchorMinP2);
    f("AnchorMaxP2", AnchorMaxP2);
    f("AnchorPosP2", AnchorPosP2);
    f("SplitScreenLocalScaleMultiplier", SplitScreenLocalScaleMultiplier);
}

}  // namespace ui
