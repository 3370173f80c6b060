/*
 * Feeds a car's engine state into the parameters of one engine audio event. onStart first lets
 * VehicleSFX find the vehicle and set up the shared sounds, then narrows that vehicle to a car,
 * looks up the parameter ids and hangs the update methods on UpdateAction, which the base class
 * invokes each frame. Backfires come in from the car's own action instead. The ids are looked up
 * once, so the updates rely on EngineEmitter staying the one onStart saw.
 */
#include "effects/car_sfx.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace effects {

void CarSFX::reflect(engine::Fields& f) {
    VehicleSFX::reflect(f);
    f("EngineEmitter", EngineEmitter);
    f("MinTimeBetweenBlowOffSounds", MinTimeBetweenBlowOffSounds);
}

void CarSFX::onStart() {
    // Has to come first: it fills _Vehicle, which the cast below reads.
    StartVehicleSounds();
    auto* car = dynamic_cast<vehicle::CarController*>(_Vehicle.get());
    if (!car) {
        engine::log::error(engine::str("[", object().name(), "] CarSFX without CarController in parent"));
        setEnabled(false);
        return;
    }
    _Car = engine::Handle<vehicle::CarController>(car);
    engine::AudioEventEmitter* engineEmitter = EngineEmitter.get();
    if (engineEmitter) {
        RPMID = engineEmitter->FindParameterId("RPM");
        LoadID = engineEmitter->FindParameterId("Load");
        TurboID = engineEmitter->FindParameterId("Turbo");
        TurboBlowOffID = engineEmitter->FindParameterId("TurboBlowOff");
        BackFireID = engineEmitter->FindParameterId("BackFire");
        Boost = engineEmitter->FindParameterId("Boost");
        engineEmitter->SetParameter(RPMID, car->Engine.MinRPM);
        engineEmitter->SetParameter(LoadID, 1);
    }
    // An id of 0 is taken as a parameter that was not found. It is also what remains when there is
    // no emitter, so neither case hooks up the backfire handler.
    if (BackFireID != 0) _Subscriptions.push_back(car->BackFireAction.subscribe([this] { OnBackFire(); }));
    _Subscriptions.push_back(UpdateAction.subscribe([this] { UpdateEngine(); }));
    if (car->Engine.EnableTurbo) {
        if (TurboID != 0) _Subscriptions.push_back(UpdateAction.subscribe([this] { UpdateTurbo(); }));
        else engine::log::error("EngineEmitter has no parameter 'Turbo' for Car: " + car->object().name());
    }
    if (car->Engine.EnableBoost) {
        if (Boost != 0) _Subscriptions.push_back(UpdateAction.subscribe([this] { UpdateBoost(); }));
        else engine::log::error("EngineEmitter has no parameter 'Boost' for Car: " + car->object().name());
    }
}

void CarSFX::UpdateEngine() {
    auto* e = EngineEmitter.get();
    auto* car = _Car.get();
    if (!e || !car) return;
    e->SetParameter(RPMID, car->EngineRPM());
    e->SetParameter(LoadID, std::clamp(car->EngineLoad(), -1.0f, 1.0f));
}

void CarSFX::UpdateTurbo() {
    auto* e = EngineEmitter.get();
    auto* car = _Car.get();
    if (!e || !car) return;
    const float turbo = car->CurrentTurbo();
    e->SetParameter(TurboID, turbo);
    const float now = engine::Time::realtimeSinceStartup();
    const bool released = car->CurrentAcceleration() < 0.2f || car->ChangeGearTimer > 0;
    // Easing off or changing gear with pressure above 0.2 sets off the blow-off. With the default
    // gap of 1 second, a release 1.5 seconds after the last one sounds and one after 0.5 does not.
    if (turbo > 0.2f && released && now - LastBlowOffTime > MinTimeBetweenBlowOffSounds) {
        // The event listens for the rise: from 0 to the pressure in one frame.
        e->SetParameter(TurboBlowOffID, 0);
        e->SetParameter(TurboBlowOffID, turbo);
        LastBlowOffTime = now;
    }
}

void CarSFX::UpdateBoost() {
    auto* e = EngineEmitter.get();
    auto* car = _Car.get();
    if (e && car) e->SetParameter(Boost, car->InBoost() ? 1.0f : 0.0f);
}

void CarSFX::OnBackFire() {
    auto* e = EngineEmitter.get();
    if (!e) return;
    // The level returns to 0 straight away, so the next backfire rises from 0 again.
    e->SetParameter(BackFireID, engine::globalRandom().range(0.1f, 1.0f));
    e->SetParameter(BackFireID, 0);
}

}  // namespace effects
