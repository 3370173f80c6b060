#pragma once
// Sparks where a vehicle's body scrapes along something hard: a wall, a
// barrier, the road under a car on its roof or on a lost wheel, another car.
// Each collision report of a fixed step (the first touch and every step the
// contact stays) throws a few bright, short-lived sparks from each sliding
// contact, more the faster the surfaces slide, flung along the slide and away
// from the surface, falling under gravity. Tyres and light loose props (cones,
// barrels) make none. Sits inside the vehicle's object tree; the spark system
// is a particle system with gravity of the vehicle's own.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/core/random.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"
#include "vehicle/vehicle_controller.h"

namespace effects {

class ScrapeSparks : public engine::Component {
    SANDBOX_COMPONENT(ScrapeSparks)
public:
    engine::Handle<engine::ParticleSystem> Sparks;
    engine::LayerMask SparkSurfaces = engine::LayerMask::everything();
    float MinSlideSpeed = 3.0f;       // m/s at the contact below which metal only grinds
    float SparksPerSlideSpeed = 0.6f; // sparks per contact and step for each m/s of sliding
    int MaxSparksPerContact = 12;
    int MaxContacts = 2;              // contacts of one report that throw sparks

    // Sparks thrown since creation (all of them, also those the system's cap refused).
    long SparksThrown() const { return thrown_; }

    // Throws the sparks of one collision report; how many.
    int Scrape(const engine::Collision& collision);

    void onCreate() override;
    void onDestroy() override;
    void reflect(engine::Fields& f) override;

private:
    engine::Handle<vehicle::VehicleController> vehicle_;
    engine::Subscription enter_, stay_;
    engine::Random random_{0x5C4A9Eu};  // its own: sparks never shift what other code draws
    long thrown_ = 0;
};

}  // namespace effects
