#pragma once
// A car's own effects on top of the wheel and collision effects: exhaust while
// the engine works under load, a puff per backfire, boost flames while boosting
// on the throttle, and three stages of smoke as the engine block loses health.

#include <vector>

#include "effects/vehicle_vfx.h"
#include "vehicle/car_controller.h"

namespace effects {

class CarVFX : public VehicleVFX {
    SANDBOX_COMPONENT(CarVFX)
public:
    std::vector<engine::Handle<engine::ParticleSystem>> ExhaustParticles;   // one particle each per frame under load
    std::vector<engine::Handle<engine::ParticleSystem>> BackFireParticles;  // one particle each per backfire
    std::vector<engine::Handle<engine::ParticleSystem>> BoostParticles;     // one particle each per frame of boost
    engine::Handle<engine::ParticleSystem> EngineHealth75Particles;  // shown in (50 %, 75 %]
    engine::Handle<engine::ParticleSystem> EngineHealth50Particles;  // shown at 50 % and below
    engine::Handle<engine::ParticleSystem> EngineHealth25Particles;  // shown at 25 % and below

    vehicle::CarController* Car() const { return _Car.get(); }

    void OnChangeHealthEngine(float changeValue);
    void OnBackFire();

    void onCreate() override;
    void onFrame() override;
    void reflect(engine::Fields& f) override;

private:
    engine::Handle<vehicle::CarController> _Car;
    engine::Subscription engineHealthSubscription_;
    engine::Subscription backFireSubscription_;
};

}  // namespace effects
