#pragma once
// What every AI driver shares: it takes the player's place as the car's driver
// (ICarControl), reads its tuning from a configuration asset, switches boost in
// boost zones, and carries the stuck-and-reverse manoeuvre: a car that wants to
// go but stands still for ReverceWaitTime backs out for ReverceTime with its
// steering mirrored, and one stuck again soon after is reset instead.

#include <glm/glm.hpp>

#include "ai/ai_config.h"
#include "ai/ai_trigger.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "vehicle/car_control.h"

namespace vehicle {
class CarController;
}

namespace ai {

class BaseAIControl : public engine::Component, public vehicle::ICarControl {
    SANDBOX_COMPONENT(BaseAIControl)
public:
    engine::Handle<BaseAIConfigAsset> AIConfigAsset;
    ai::BaseAIConfig BaseAIConfig;

    float Acceleration() const override { return _Acceleration; }
    float BrakeReverse() const override { return _BrakeReverse; }
    float Horizontal() const override { return _Horizontal; }
    bool HandBrake() const override { return _HandBrake; }
    bool Boost() const override { return _Boost; }

    // Positive: throttle; negative: brake and reverse. Reads back the pedal
    // demand's magnitude (Acceleration + BrakeReverse).
    float Vertical() const { return _Acceleration + _BrakeReverse; }
    void SetVertical(float v);
    void SetHorizontal(float h) { _Horizontal = h; }
    void SetHandBrake(bool on) { _HandBrake = on; }

    vehicle::CarController* Car() const { return _Car.get(); }
    engine::Handle<AITrigger> ActiveTrigger;
    void SetActiveTrigger(AITrigger* trigger);

    float MaxSpeed() const { return BaseAIConfig.MaxSpeed; }
    float MinSpeed() const { return BaseAIConfig.MinSpeed; }
    float ReverceWaitTime() const { return BaseAIConfig.ReverceWaitTime; }
    float ReverceTime() const { return BaseAIConfig.ReverceTime; }
    float BetweenReverceTimeForReset() const { return BaseAIConfig.BetweenReverceTimeForReset; }
    float OffsetToTargetPoint() const { return BaseAIConfig.OffsetToTargetPoint; }
    float SpeedFactorToTargetPoint() const { return BaseAIConfig.SpeedFactorToTargetPoint; }
    float OffsetTurnPrediction() const { return BaseAIConfig.OffsetTurnPrediction; }
    float SpeedFactorToTurnPrediction() const { return BaseAIConfig.SpeedFactorToTurnPrediction; }
    float LookAngleSppedFactor() const { return BaseAIConfig.LookAngleSppedFactor; }
    float SetSteerAngleMultiplayer() const { return BaseAIConfig.SetSteerAngleMultiplayer; }

    // Reverse-manoeuvre state.
    bool Reverse = false;
    float ReverseTimer = 0;
    float LastReverceTime = 0;  // game time at which the last manoeuvre ended

    // A car that stays stuck where it was reset (a wreck that cannot drive, a car
    // wedged in) would otherwise be reset again and again for ever: after
    // kResetsBeforeGivingUp resets that left it within kGiveUpReach metres of
    // the first of them, the driver gives up instead of resetting it once more.
    // The car then stands with the hand brake on and the driver switches itself off.
    static constexpr int kResetsBeforeGivingUp = 2;
    static constexpr float kGiveUpReach = 10.0f;
    bool GaveUp() const { return _GaveUp; }

    void onStart() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void reflect(engine::Fields& f) override;

protected:
    // Binds to the CarController on this object and becomes its driver; false
    // (with a message) when there is none.
    bool BindCar();
    // Controls zero and the hand brake on: what a driver does when it cannot drive.
    void HoldStill();
    // Logs "[object] <text>" at error level.
    void LogError(const std::string& text) const;

    // While reversing, the only work of a fixed step: count the manoeuvre down.
    void ReverseMove();
    // At the end of a forward step: the stuck test, then waiting, reversing or a reset.
    void StuckTestAndReverse();
    // The speed the pedal works against: the car's speed while it moves forward,
    // 0 while it rolls backward. Backing out of a manoeuvre faster than its
    // target, a car would otherwise "brake" with the reverse pedal and, in the
    // automatic gearbox's reverse, keep accelerating backward.
    float PedalSpeed() const;
    // The pedal while backing out; the race and pursuit drivers brake and reverse
    // with their current demand.
    virtual float ReversePedal() const { return -Vertical(); }

    // The resets so far that left the car within kGiveUpReach of `_ResetPlace`;
    // 0 once it has got farther.
    int ResetsInPlace() const;
    void NoteReset();
    void GiveUp();

    engine::Handle<vehicle::CarController> _Car;
    float _Acceleration = 0;
    float _BrakeReverse = 0;
    float _Horizontal = 0;
    bool _HandBrake = false;
    bool _Boost = false;
    bool _GaveUp = false;
    int _ResetsInPlace = 0;
    glm::vec3 _ResetPlace{0.0f};
};

}  // namespace ai
