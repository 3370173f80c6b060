/*
 * Plays a vehicle's tyre, scraping and impact sounds. StartVehicleSounds finds the vehicle,
 * prepares the two reference emitters and subscribes to collisions and to UpdateAction, which
 * onFrame invokes. Tyre and friction sounds are emitters kept in maps by event path and added when
 * a path first comes up, while impacts are one-shots. Collisions start a friction sound and stamp
 * its time, and UpdateFrictions stops it when the stamps cease. CarSFX adds its own steps to the
 * same UpdateAction.
 */
#include "effects/vehicle_sfx.h"

#include <algorithm>
#include <cmath>

#include "effects/auralo_extentions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "foundation/extensions.h"
#include "vehicle/ground_config.h"
#include "vehicle/wheel.h"

namespace effects {

void ColissionEvent::reflect(engine::Fields& f) {
    f("Event", Event);
    f("CollisionMask", CollisionMask);
    f("MinMagnitudeCollision", MinMagnitudeCollision);
    f("MaxMagnitudeCollision", MaxMagnitudeCollision);
}

void VehicleSFX::reflect(engine::Fields& f) {
    f("WheelsEffectEmitterRef", WheelsEffectEmitterRef);
    f("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
    f("DefaultMagnitudeDivider", DefaultMagnitudeDivider);
    f("DefaultCollisionEvent", DefaultCollisionEvent);
    f("CollisionEvents", CollisionEvents);
    f("FrictionEffectEmotterRef", FrictionEffectEmotterRef);
    f("PlayFrictionTime", PlayFrictionTime);
    f("DefaultFrictionEvent", DefaultFrictionEvent);
    f("FrictionEvents", FrictionEvents);
}

void VehicleSFX::onStart() { StartVehicleSounds(); }

// Separate from onStart because CarSFX overrides that and calls this for the shared set-up. False
// means no vehicle was found and nothing was subscribed.
bool VehicleSFX::StartVehicleSounds() {
    _Vehicle = engine::Handle<vehicle::VehicleController>(object().getComponentInParent<vehicle::VehicleController>());
    if (!_Vehicle) {
        engine::log::error(engine::str("[", object().name(), "] VehicleSFX without VehicleController in parent"));
        setEnabled(false);
        return false;
    }
    _Subscriptions.push_back(_Vehicle->CollisionAction.subscribe(
        [this](vehicle::VehicleController* v, const engine::Collision& c) { PlayCollisionSound(v, c); }));
    _Subscriptions.push_back(_Vehicle->CollisionStayAction.subscribe(
        [this](vehicle::VehicleController* v, const engine::Collision& c) { PlayCollisionStayAction(v, c); }));
    if (auto* tyres = WheelsEffectEmitterRef.get()) {
        SlipID = tyres->FindParameterId("Slip");
        SpeedID = tyres->FindParameterId("Speed");
        tyres->SetParameter(SlipID, 0);
        tyres->SetParameter(SpeedID, 0);
        // Filed under its own event path, so ground with the same event uses this emitter instead
        // of adding a second.
        WheelSounds[tyres->eventPath] = {WheelsEffectEmitterRef, 0, 0};
    }
    if (auto* friction = FrictionEffectEmotterRef.get()) {
        FrictionTimeID = friction->FindParameterId("Time");
        // SpeedID is filled by the tyre block above, so the two blocks cannot be swapped.
        friction->SetParameter(SpeedID, 0);
        friction->SetParameter(FrictionTimeID, 0);
        FrictionSounds[friction->eventPath] = {FrictionEffectEmotterRef, engine::Time::time()};
        friction->Stop();
    }
    _Subscriptions.push_back(UpdateAction.subscribe([this] { UpdateWheels(); }));
    _Subscriptions.push_back(UpdateAction.subscribe([this] { UpdateFrictions(); }));
    return true;
}

void VehicleSFX::onFrame() { UpdateAction.invoke(); }

void VehicleSFX::onDestroy() {
    for (auto& [path, data] : WheelSounds)
        if (auto* e = data.Emitter.get()) e->Stop();
    for (auto& [path, data] : FrictionSounds)
        if (auto* e = data.Emitter.get()) e->Stop();
    _Subscriptions.clear();
}

// Adds the emitter beside the reference, on the same object, and takes over only its playOnStart;
// the event path is the caller's.
engine::AudioEventEmitter* VehicleSFX::AddEmitter(engine::AudioEventEmitter& reference, const std::string& path) {
    auto* emitter = reference.object().addComponent<engine::AudioEventEmitter>();
    emitter->eventPath = path;
    emitter->playOnStart = reference.playOnStart;
    return emitter;
}

// Works in two passes: the wheels first add up their count and highest slip per event path, then
// each emitter is started, stopped and fed from those results.
void VehicleSFX::UpdateWheels() {
    if (!_Vehicle) return;
    for (const auto& handle : _Vehicle->Wheels) {
        const vehicle::Wheel* wheel = handle.get();
        if (!wheel || wheel->IsDead() || !wheel->CurrentGroundConfig()) continue;
        const std::string& path = wheel->CurrentGroundConfig()->Event;
        auto it = WheelSounds.find(path);
        if (it == WheelSounds.end()) {
            if (!WheelsEffectEmitterRef) continue;
            auto* emitter = AddEmitter(*WheelsEffectEmitterRef, path);
            it = WheelSounds.emplace(path, WheelSoundData{engine::Handle<engine::AudioEventEmitter>(emitter), 0, 0}).first;
        }
        // Two wheels on one surface with slips of 0.2 and 0.7 give a count of 2 and a slip of 0.7.
        it->second.WheelsCount += 1;
        it->second.Slip = std::max(it->second.Slip, wheel->SlipNormalized());
    }
    const float speed = _Vehicle->CurrentSpeed();
    for (auto& [path, data] : WheelSounds) {
        auto* emitter = data.Emitter.get();
        if (!emitter) continue;
        if (data.WheelsCount == 0) emitter->Stop();
        else if (!emitter->IsPlaying()) emitter->Play();
        emitter->SetParameter(SlipID, data.Slip);
        emitter->SetParameter(SpeedID, speed);
        // Cleared for the next frame; otherwise the count would not fall back to 0 and the sound
        // would not stop.
        data.Slip = 0;
        data.WheelsCount = 0;
    }
}

void VehicleSFX::UpdateFrictions() {
    if (!_Vehicle) return;
    const float now = engine::Time::time();
    for (auto& [path, data] : FrictionSounds) {
        auto* emitter = data.Emitter.get();
        if (!emitter || !emitter->IsPlaying()) continue;
        const float elapsed = now - data.LastFrictionTime;
        // With PlayFrictionTime at 0.5, for instance, a scrape last reported 0.2 seconds ago still
        // gets speed and elapsed time, and one reported 0.6 seconds ago is stopped. Lasting
        // contact keeps renewing the stamp.
        if (elapsed > PlayFrictionTime) {
            emitter->SetParameter(SpeedID, 0);
            emitter->SetParameter(FrictionTimeID, PlayFrictionTime);
            emitter->Stop();
        } else {
            emitter->SetParameter(SpeedID, _Vehicle->CurrentSpeed());
            emitter->SetParameter(FrictionTimeID, elapsed);
        }
    }
}

void VehicleSFX::PlayCollisionSound(vehicle::VehicleController* vehicle, const engine::Collision& collision) {
    if (!vehicle || !vehicle->VehicleIsVisible() || collision.contacts.empty()) return;
    const engine::SceneObject* other = collision.otherObject();
    const int layer = other ? other->layer() : 0;
    const float now = engine::Time::time();
    // The limit covers glancing hits too, since the friction branch lies below it. Staying
    // contacts arrive through PlayCollisionStayAction and are not limited.
    if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
    LastCollisionTime = now;
    const float magnitude = glm::length(collision.relativeVelocity);
    const glm::vec3 n = collision.contacts.front().normal;
    const glm::vec3 direction = magnitude > 0.0f ? collision.relativeVelocity / magnitude : glm::vec3(0.0f);
    // 0.2 is the cosine of about 78 degrees: a velocity further than that from the normal counts
    // as a scrape, not an impact. A zero velocity gives 0 and goes the same way.
    if (glm::dot(direction, n) < 0.2f) {
        PlayFrictionSound(collision, magnitude);
        return;
    }
    float divider = DefaultMagnitudeDivider;
    const std::string path = GetEventForCollision(layer, magnitude, divider);
    const float limited = std::clamp(divider, 0.0f, 40.0f);
    // At magnitude 10 a divider of 20 gives half volume, and one of 100 is first limited to 40 and
    // gives 0.25. A divider of 0 or less means full volume, which avoids dividing by zero.
    const float volume = limited > 0.0f ? std::clamp(magnitude / limited, 0.0f, 1.0f) : 1.0f;
    AuraloExtentions::PlayOneShot(path, volume, collision.contacts.front().point);
}

void VehicleSFX::PlayCollisionStayAction(vehicle::VehicleController*, const engine::Collision& collision) {
    PlayFrictionSound(collision, glm::length(collision.relativeVelocity));
}

void VehicleSFX::PlayFrictionSound(const engine::Collision& collision, float magnitude) {
    // Returning before the time stamp matters: once the vehicle is slower than 1, the stamps stop
    // and UpdateFrictions ends the sound.
    if (!_Vehicle || _Vehicle->CurrentSpeed() < 1.0f || collision.contacts.empty()) return;
    const engine::SceneObject* other = collision.collider ? &collision.collider->object() : collision.otherObject();
    CurrentFrictionEvent = GetEventForFriction(other ? other->layer() : 0, magnitude);
    auto it = FrictionSounds.find(CurrentFrictionEvent);
    if (it == FrictionSounds.end()) {
        if (!FrictionEffectEmotterRef) return;
        auto* emitter = AddEmitter(*FrictionEffectEmotterRef, CurrentFrictionEvent);
        it = FrictionSounds.emplace(CurrentFrictionEvent,
                                    FrictionSoundData{engine::Handle<engine::AudioEventEmitter>(emitter), 0}).first;
    }
    if (auto* emitter = it->second.Emitter.get(); emitter && !emitter->IsPlaying()) emitter->Play();
    it->second.LastFrictionTime = engine::Time::time();
}

namespace {
// The first fitting entry wins, so list order decides between overlapping ranges. The lower bound
// is included and the upper is not: with ranges 0 to 5 and 5 to 20, a magnitude of 5 picks the
// second.
const ColissionEvent* matching(const std::vector<ColissionEvent>& list, int layer, float magnitude) {
    for (const auto& e : list)
        if (foundation::MaskExtentions::LayerInMask(e.CollisionMask, layer) && e.MinMagnitudeCollision <= magnitude &&
            magnitude < e.MaxMagnitudeCollision)
            return &e;
    return nullptr;
}
}  // namespace

std::string VehicleSFX::GetEventForCollision(int layer, float collisionMagnitude, float& magnitudeDivider) const {
    if (const auto* e = matching(CollisionEvents, layer, collisionMagnitude)) {
        // An entry open to infinity has no top to scale the volume by, so it uses the default
        // divider.
        magnitudeDivider = std::isinf(e->MaxMagnitudeCollision) ? DefaultMagnitudeDivider : e->MaxMagnitudeCollision;
        return e->Event;
    }
    magnitudeDivider = DefaultMagnitudeDivider;
    return DefaultCollisionEvent;
}

std::string VehicleSFX::GetEventForFriction(int layer, float collisionMagnitude) const {
    const auto* e = matching(FrictionEvents, layer, collisionMagnitude);
    return e ? e->Event : DefaultFrictionEvent;
}

}  // namespace effects
