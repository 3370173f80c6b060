#pragma once
// A vehicle's sounds other than its engine: one looping tyre event per ground
// surface the wheels touch (shared by the wheels on it, loudest slip wins),
// one-shot impacts chosen by what was hit and how hard, and looping scrapes
// kept alive by contacts and faded out through their "Time" parameter.
// Sits anywhere inside the vehicle's object tree.

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_event_emitter.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/core/reflection.h"
#include "engine/physics/collision.h"
#include "vehicle/vehicle_controller.h"

namespace effects {

struct ColissionEvent {
    std::string Event;
    engine::LayerMask CollisionMask;
    float MinMagnitudeCollision = 0;                                       // inclusive
    float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();  // exclusive

    void reflect(engine::Fields& f);
};

struct WheelSoundData {
    engine::Handle<engine::AudioEventEmitter> Emitter;
    float Slip = 0;
    int WheelsCount = 0;
};

struct FrictionSoundData {
    engine::Handle<engine::AudioEventEmitter> Emitter;
    float LastFrictionTime = 0;
};

class VehicleSFX : public engine::Component {
    SANDBOX_COMPONENT(VehicleSFX)
public:
    engine::Handle<engine::AudioEventEmitter> WheelsEffectEmitterRef;
    float MinTimeBetweenCollisions = 0.1f;
    float DefaultMagnitudeDivider = 20;
    std::string DefaultCollisionEvent;
    std::vector<ColissionEvent> CollisionEvents;
    engine::Handle<engine::AudioEventEmitter> FrictionEffectEmotterRef;
    float PlayFrictionTime = 0.5f;
    std::string DefaultFrictionEvent;
    std::vector<ColissionEvent> FrictionEvents;

    // Shared by every vehicle: looked up on the first vehicle's reference emitters.
    static inline engine::AudioParameterId SlipID = 0, SpeedID = 0, FrictionTimeID = 0;

    std::map<std::string, WheelSoundData> WheelSounds;
    std::map<std::string, FrictionSoundData> FrictionSounds;
    std::string CurrentFrictionEvent;
    float LastCollisionTime = 0;
    engine::Event<> UpdateAction;

    vehicle::VehicleController* Vehicle() const { return _Vehicle.get(); }

    void PlayCollisionSound(vehicle::VehicleController* vehicle, const engine::Collision& collision);
    void PlayCollisionStayAction(vehicle::VehicleController* vehicle, const engine::Collision& collision);
    void PlayFrictionSound(const engine::Collision& collision, float magnitude);
    std::string GetEventForCollision(int layer, float collisionMagnitude, float& magnitudeDivider) const;
    std::string GetEventForFriction(int layer, float collisionMagnitude) const;
    void UpdateWheels();
    void UpdateFrictions();

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;
    void reflect(engine::Fields& f) override;

protected:
    // Runs the start; false when the component disabled itself.
    bool StartVehicleSounds();
    engine::Handle<vehicle::VehicleController> _Vehicle;
    std::vector<engine::Subscription> _Subscriptions;

private:
    // A new emitter beside `reference`, playing `path` with its triggers.
    engine::AudioEventEmitter* AddEmitter(engine::AudioEventEmitter& reference, const std::string& path);
};

}  // namespace effects
