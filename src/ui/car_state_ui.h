#pragma once
// One player's dashboard: speed with its unit, gear, a tachometer whose colours
// follow engine speed, a turbo gauge, a boost bar, and a top-view schematic of
// the car whose wheels and engine are coloured by their health. In split screen
// it moves to its player's half of the screen and shrinks.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "damage/damageable_object.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "input/initialize_player.h"

namespace ui {

class CarStateUI : public input::InitializePlayer {
    SANDBOX_COMPONENT(CarStateUI)
public:
    enum class RpmState { Low = 0, Medium = 1, High = 2 };

    static constexpr const char* NeutralGear = "N";
    static constexpr const char* RearGear = "R";

    float UpdateSpeedTime = 0;  // seconds between speed refreshes; 0 refreshes every frame
    engine::Handle<engine::Text> CurrentSpeedText;
    engine::Handle<engine::Text> CurrentGearText;
    engine::Handle<engine::Text> MeasurementUnits;
    engine::Handle<engine::Image> GearCircleImage;  // takes the engine-speed colour
    engine::Handle<engine::Image> ArrowImage;       // takes the engine-speed colour
    engine::Handle<engine::SceneObject> ArrowRotateTransform;
    float ZeroRpmArrowAngle = 0;  // degrees about local z at 0 rpm
    float MaxRpmArrowAnle = 0;    // degrees about local z at MaxRPM
    engine::Handle<engine::Image> FillTachometrImage;
    float ZeroRpmFill = 0;  // 0..1
    float MaxRpmFill = 0;   // 0..1
    engine::Color LowRpmColor;
    engine::Color MediumRpmColor;
    engine::Color HighRpmColor;
    float ChangeColorSpeed = 10;  // per second: a fade lasts 1 / ChangeColorSpeed seconds
    engine::Handle<engine::SceneObject> TurboStateGO;
    engine::Handle<engine::SceneObject> TurboArrowTransform;
    float ZeroTurboAngle = 0;   // degrees
    float MaxTurboAngle = -90;  // degrees
    engine::Handle<engine::SceneObject> BoostStateGO;
    engine::Handle<engine::Image> BoostFillImage;
    float ZeroBoostFillAmount = 0;  // with an empty reserve
    float MaxBoostFillAmount = 1;   // with a full reserve
    engine::Color FullHPPartColor;
    engine::Color HightHPPartColor;  // upper end of the damaged blend
    engine::Color LowHPPartColor;    // lower end of the damaged blend
    engine::Color DeadPartColor;
    float MaxLocalDistanceBetweenWheels = 20;  // schematic units of the wheel farthest from the origin
    engine::Handle<engine::Image> WheelImageRef;  // template, cloned per wheel and then hidden
    engine::Handle<engine::Image> EngineImage;
    glm::vec2 AnchorMinP1{1.0f, 0.5f};
    glm::vec2 AnchorMaxP1{1.0f, 0.5f};
    glm::vec2 AnchorPosP1{-20.0f, 20.0f};
    glm::vec2 AnchorMinP2{1.0f, 0.0f};
    glm::vec2 AnchorMaxP2{1.0f, 0.0f};
    glm::vec2 AnchorPosP2{-20.0f, 20.0f};
    float SplitScreenLocalScaleMultiplier = 0.7f;

    int CurrentGear = 0;  // gear last shown
    float UpdateSpeedTimer = 0;  // seconds until the next speed refresh
    RpmState CurrentRpmState = RpmState::Low;
    engine::RoutineId SetColorCoroutine = 0;  // 0: no fade running
    std::vector<engine::Handle<engine::Image>> WheelImages;  // in the vehicle's wheel order

    // The health subscriptions of each part, dropped on destruction.
    struct HealthHandler {
        engine::Handle<damage::DamageableObject> Part;
        engine::Subscription Subscription;
        engine::Subscription DeathSubscription;
    };
    std::vector<HealthHandler> ActionsDict;

    // ---- Rules, kept apart so they can be checked without a scene --------------------
    // "R" below zero, "N" at zero, else the number.
    static std::string GearText(int gear);
    // A gear change in progress reads as neutral.
    static int ShownGear(bool inChangeGear, int currentGear);
    static RpmState RpmStateFor(float engineRpm, float cutOffRpm);
    const engine::Color& RpmStateColor(RpmState state) const;
    engine::Color PartColor(float healthPercent) const;
    // Schematic units per metre; 0 when every wheel sits at the origin.
    static float WheelLayoutScale(float maxLocalDistance, float largestLength);
    // Boost bar fill; an engine without reserve shows ZeroBoostFillAmount.
    float BoostFill(float boostAmount, float boostReserve) const;

    bool Initialize(vehicle::VehicleController* vehicle) override;
    void OnChangeHealthPart(damage::DamageableObject* part, engine::Image* image) const;
    engine::Routine DoSetColor(engine::Color targetColor);

    void reflect(engine::Fields& f) override;
    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;

private:
    void ClearSchematic();
    void BuildWheelSchematic(vehicle::VehicleController& vehicle);
    void Subscribe(damage::DamageableObject* part, engine::Image* image);
    void PlaceForSplitScreen();
    void UpdateSpeed();
    void UpdateCarReadouts(const vehicle::CarController& car);
    void ApplyRpmColor(const engine::Color& color);
};

}  // namespace ui
