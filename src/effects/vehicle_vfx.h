#pragma once
// What a vehicle's wheels and collisions leave behind: tyre marks while a
// grounded wheel slips (trail renderers from a pool), one
// particle per wheel per frame into the shared system of the ground under it,
// and a particle burst where the vehicle hits something, chosen by what was hit
// and how hard. Sits inside the vehicle's object tree.
//
// A mark is drawing (placed under its wheel every frame), fading (left on the
// ground for the mark's own lifetime) or free (hidden, waiting in FreeTrails to
// be reused; one per wheel at most, the rest are destroyed once faded). Every
// mark lives under the vehicle's effects root, outside the vehicle's own tree:
// a respawn destroys the vehicle, and its marks stay where they were drawn and
// fade out (FadingMarks) instead of vanishing with it.

#include <deque>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"
#include "effects/wheel_trail_slots.h"
#include "engine/render/trail_renderer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel.h"

namespace effects {

// One collision burst: used when the other object's layer is in the mask and
// the impact magnitude lies in [min, max).
struct CollissionParticles {
    engine::Handle<engine::ParticleSystem> Particles;
    engine::LayerMask CollisionLayer;
    float MinMagnitudeCollision = 0;
    float MaxMagnitudeCollision = 0;

    void reflect(engine::Fields& f);
};

class VehicleVFX : public engine::Component {
    SANDBOX_COMPONENT(VehicleVFX)
public:
    static constexpr float OffsetHitHeightForTrail = 0.05f;  // metres above the wheel's lowest point
    static constexpr std::size_t kFreeMarksKeptPerWheel = 1;  // faded marks beyond these are destroyed

    float MinTimeBetweenCollisions = 0.1f;  // game seconds between two collision bursts
    engine::Handle<engine::ParticleSystem> DefaultCollisionParticles;
    std::vector<CollissionParticles> CollisionParticlesList;  // tried in order
    engine::Handle<engine::TrailRenderer> TrailRef;           // template of every tyre mark
    float LastCollisionTime = 0;

    vehicle::VehicleController* Vehicle() const { return _Vehicle.get(); }
    // The mark each wheel draws now; an empty handle when it draws none.
    const WheelTrailSlots& ActiveTrails() const { return _ActiveTrails; }
    const std::deque<engine::Handle<engine::TrailRenderer>>& FreeTrails() const { return _FreeTrails; }
    engine::SceneObject* ParentForEffects() const { return _ParentForEffects.get(); }

    void PlayCollisionParticles(vehicle::VehicleController* vehicle, const engine::Collision& collision);
    void CollisionStay(vehicle::VehicleController* vehicle, const engine::Collision& collision);
    void ResetAllTrails();
    void UpdateTrail(vehicle::Wheel& wheel, bool hasSlip);
    engine::TrailRenderer* GetTrail(const glm::vec3& startPos);
    void SetTrailAsFree(engine::TrailRenderer& trail);
    engine::Routine WaitVisibleTrail(engine::Handle<engine::TrailRenderer> trail);
    engine::ParticleSystem* GetParticlesForCollision(int layer, float collisionMagnitude) const;

    // The speed component along the contact normal: |v| x |v/|v| . n| (0 when the
    // vehicles do not move against each other).
    static float CollisionMagnitude(const glm::vec3& relativeVelocity, const glm::vec3& normal);
    // The intensity factor k of a wheel particle: r x temperature factor x speed factor.
    static float WheelParticleIntensity(float r, const vehicle::GroundConfig& config, bool hasSlip, float wheelTemperature,
                                        float vehicleSpeed);

    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;
    void reflect(engine::Fields& f) override;

protected:
    engine::Handle<vehicle::VehicleController> _Vehicle;

private:
    void EmitWheelParticles(vehicle::Wheel& wheel, const vehicle::GroundConfig& config, bool hasSlip, float r);

    WheelTrailSlots _ActiveTrails;
    std::deque<engine::Handle<engine::TrailRenderer>> _FreeTrails;
    engine::Handle<engine::SceneObject> _ParentForEffects;
    engine::Subscription resetSubscription_;
    engine::Subscription collisionSubscription_;
    engine::Subscription collisionStaySubscription_;
};

}  // namespace effects
