/*
 * Turns a signed pedal demand into the separate throttle and brake values the car reads, and
 * handles boost zones and stuck cars for the drivers derived from it. onStart binds the car first,
 * since the recovery steps work through _Car. A derived driver ends a forward step with
 * StuckTestAndReverse; once that sets Reverse, ReverseMove has to run each fixed step to count the
 * manoeuvre down.
 */
#include "ai/base_ai_control.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "vehicle/car_controller.h"

namespace ai {

void BaseAIControl::reflect(engine::Fields& f) { f("AIConfigAsset", AIConfigAsset); }

void BaseAIControl::SetVertical(float v) {
    // At most one of the two is above 0: 0.5 gives throttle 0.5 and brake 0, -0.3 gives throttle 0
    // and brake 0.3. Vertical() relies on this when it adds them.
    _Acceleration = std::max(0.0f, v);
    _BrakeReverse = std::max(0.0f, -v);
}

void BaseAIControl::LogError(const std::string& text) const {
    engine::log::error(engine::str("[", object().name(), "] ", text));
}

bool BaseAIControl::BindCar() {
    _Car = engine::Handle<vehicle::CarController>(object().getComponent<vehicle::CarController>());
    if (!_Car) {
        LogError(engine::str(typeName(), " without CarController"));
        return false;
    }
    _Car->SetCarControl(this);
    return true;
}

void BaseAIControl::HoldStill() {
    SetVertical(0);
    _Horizontal = 0;
    _HandBrake = true;
}

void BaseAIControl::onStart() {
    if (!BindCar()) {
        setEnabled(false);
        return;
    }
    if (AIConfigAsset) {
        BaseAIConfig = AIConfigAsset->AIConfig;
    } else {
        LogError("AIConfig not found");
        BaseAIConfig = ai::BaseAIConfig{};
    }
}

void BaseAIControl::onTriggerEnter(engine::Collider& other) {
    AITrigger* trigger = other.object().getComponent<AITrigger>();
    if (trigger && trigger != ActiveTrigger.get()) SetActiveTrigger(trigger);
}

void BaseAIControl::onTriggerExit(engine::Collider& other) {
    if (ActiveTrigger && &other.object() == &ActiveTrigger->object()) SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
    // This looks at the zone being left, so it must run before ActiveTrigger is replaced. Moving
    // straight into another zone therefore drops the boost and draws again.
    if (ActiveTrigger && _Boost && ActiveTrigger->BoostProbability > 0) _Boost = false;
    ActiveTrigger = engine::Handle<AITrigger>(trigger);
    if (trigger && trigger->BoostProbability > 0) {
        // The draw may come out exactly 1, so a certain zone is certain by itself.
        const float draw = engine::globalRandom().value01();
        if (draw < trigger->BoostProbability || trigger->BoostProbability >= 1) _Boost = true;
    }
}

float BaseAIControl::PedalSpeed() const {
    if (!_Car) return 0;
    return _Car->VehicleDirection() < 0 ? 0.0f : _Car->CurrentSpeed();
}

void BaseAIControl::ReverseMove() {
    if (ReverseTimer < ReverceTime()) {
        ReverseTimer += engine::Time::fixedDeltaTime();
    } else {
        LastReverceTime = engine::Time::time();
        ReverseTimer = 0;
        Reverse = false;
    }
}

void BaseAIControl::StuckTestAndReverse() {
    const bool stuck = Vertical() > 0.1f && _Car && _Car->CurrentSpeed() < 1.0f;
    if (!stuck) {
        ReverseTimer = 0;
        return;
    }
    if (ReverseTimer < ReverceWaitTime()) {
        ReverseTimer += engine::Time::fixedDeltaTime();
        return;
    }
    if (engine::Time::time() - LastReverceTime > BetweenReverceTimeForReset()) {
        _Horizontal = -_Horizontal;
        // ReversePedal may read the current demand, so it is evaluated before SetVertical
        // overwrites it: a throttle of 0.8 becomes a brake of 0.8. ReverseTimer has just counted
        // the wait and is cleared to count the manoeuvre itself.
        SetVertical(ReversePedal());
        ReverseTimer = 0;
        Reverse = true;
    } else if (ResetsInPlace() >= kResetsBeforeGivingUp) {
        GiveUp();
    } else {
        // Noted before ResetVehicle, so that the place recorded is the one where the car got
        // stuck.
        NoteReset();
        _Horizontal = 0;
        SetVertical(0);
        _Car->ResetVehicle();
        ReverseTimer = 0;
    }
}

int BaseAIControl::ResetsInPlace() const {
    if (_ResetsInPlace == 0 || !_Car) return 0;
    // Measured from the first reset of the series, not the latest. Two resets within 10 m count as
    // 2 and the next one becomes GiveUp, while a car 12 m away counts as 0 and NoteReset starts a
    // new series there.
    return glm::distance(_Car->transform().position(), _ResetPlace) <= kGiveUpReach ? _ResetsInPlace : 0;
}

void BaseAIControl::NoteReset() {
    if (ResetsInPlace() == 0) {
        _ResetPlace = _Car->transform().position();
        _ResetsInPlace = 0;
    }
    ++_ResetsInPlace;
}

void BaseAIControl::GiveUp() {
    HoldStill();
    Reverse = false;
    ReverseTimer = 0;
    _GaveUp = true;
    engine::log::info(engine::str("[", object().name(), "] gives up: ", _ResetsInPlace,
                                  " resets did not free the car, it stands with the hand brake on"));
    setEnabled(false);
}

}  // namespace ai
