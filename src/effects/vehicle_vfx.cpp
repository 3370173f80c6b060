/*
 * Turns a vehicle's wheel state and collision reports into tyre marks, ground particles and impact
 * bursts. Each frame walks the wheels, emits a particle for those on a known ground while the
 * vehicle is visible, and opens, moves or releases each wheel's mark. A released mark passes
 * through a timed routine before it enters the free pool, from which the next slip takes it.
 * Collision callbacks arrive separately through subscriptions made at creation, and first and
 * continuing contacts share one time limit. Creation must find the vehicle first, since the
 * effects root and wheel slots are built from it.
 */
#include "effects/vehicle_vfx.h"

#include <algorithm>
#include <cmath>

#include "effects/fading_marks.h"
#include "effects/shared_particles.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "foundation/extensions.h"

namespace effects {

void CollissionParticles::reflect(engine::Fields& f) {
    f("Particles", Particles);
    f("CollisionLayer", CollisionLayer);
    f("MinMagnitudeCollision", MinMagnitudeCollision);
    f("MaxMagnitudeCollision", MaxMagnitudeCollision);
}

void VehicleVFX::reflect(engine::Fields& f) {
    f("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
    f("DefaultCollisionParticles", DefaultCollisionParticles);
    f("CollisionParticlesList", CollisionParticlesList);
    f("TrailRef", TrailRef);
    f("LastCollisionTime", LastCollisionTime);
}

void VehicleVFX::onCreate() {
    // The template is hidden before the vehicle check, so it stays hidden even when the component
    // disables itself; GetTrail activates the copies.
    if (TrailRef) TrailRef->object().setActive(false);
    _Vehicle = engine::Handle<vehicle::VehicleController>(object().getComponentInParent<vehicle::VehicleController>());
    if (!_Vehicle) {
        engine::log::error(engine::str("[", object().name(), "] VehicleVFX without VehicleController in parent"));
        setEnabled(false);
        return;
    }
    resetSubscription_ = _Vehicle->ResetVehicleAction.subscribe([this] { ResetAllTrails(); });
    collisionSubscription_ = _Vehicle->CollisionAction.subscribe(
        [this](vehicle::VehicleController* v, const engine::Collision& c) { PlayCollisionParticles(v, c); });
    collisionStaySubscription_ = _Vehicle->CollisionStayAction.subscribe(
        [this](vehicle::VehicleController* v, const engine::Collision& c) { CollisionStay(v, c); });
    _ParentForEffects = engine::Handle<engine::SceneObject>(scene().createObject("Effects for " + _Vehicle->object().name()));
    _ActiveTrails.clear();
    // Slots are opened here in wheel order, which fixes the order in which ResetAllTrails releases
    // marks.
    for (const auto& wheel : _Vehicle->Wheels)
        if (wheel) _ActiveTrails[wheel.get()] = {};
}

void VehicleVFX::onDestroy() {
    // The marks on the ground stay and fade as they would have; the pool goes
    // with them afterwards, so a respawned car leaves no marks behind for every
    // life it had. A scene that is going away takes the root along anyway.
    engine::SceneObject* root = _ParentForEffects.get();
    // The root is empty when onCreate found no vehicle, and there is then nothing to fade.
    if (!root || root->destroyPending()) return;
    root->addComponent<FadingMarks>()->FadeOutAndRemove();
}

// With r 0.5, temperature 0.8 on temperature-dependent ground and speed 15 on speed-dependent
// ground, a rolling wheel gets 0.5 x 0.8 x 0.5 = 0.2; a slipping one ignores speed and gets 0.4.
float VehicleVFX::WheelParticleIntensity(float r, const vehicle::GroundConfig& config, bool hasSlip, float wheelTemperature,
                                         float vehicleSpeed) {
    const float temperatureFactor = config.TemperatureDependent ? wheelTemperature : 1.0f;
    const float speedFactor = !hasSlip && config.SpeedDependent ? engine::clamp01(vehicleSpeed / 30.0f) : 1.0f;
    return r * temperatureFactor * speedFactor;
}

void VehicleVFX::onFrame() {
    if (!_Vehicle) return;
    // One random value per frame, shared by all wheels.
    const float r = engine::globalRandom().value01();
    const bool visible = _Vehicle->VehicleIsVisible();
    for (const auto& handle : _Vehicle->Wheels) {
        vehicle::Wheel* wheel = handle.get();
        if (!wheel) continue;
        const vehicle::GroundConfig* config = wheel->CurrentGroundConfig();
        const bool hasSlip = wheel->HasForwardSlip() || wheel->HasSideSlip();
        if (!wheel->IsDead() && config && visible) EmitWheelParticles(*wheel, *config, hasSlip, r);
        // Visibility is not part of this condition, so marks are drawn for an unseen vehicle too.
        // A wheel that dies or leaves the ground passes false, which releases its mark.
        UpdateTrail(*wheel, !wheel->IsDead() && !wheel->StopEmitFX && wheel->IsGrounded() && hasSlip);
    }
}

void VehicleVFX::EmitWheelParticles(vehicle::Wheel& wheel, const vehicle::GroundConfig& config, bool hasSlip, float r) {
    engine::SceneObject* source = hasSlip ? config.SlipParticles.get() : config.IdleParticles.get();
    if (!source) return;
    engine::ParticleSystem* ps = scene().system<SharedParticles>().forTemplate(*source);
    if (!ps) return;
    const float k = WheelParticleIntensity(r, config, hasSlip, wheel.WheelTemperature(), _Vehicle->CurrentSpeed());
    const engine::WheelHit hit = wheel.GetHit();
    const glm::vec3 at = wheel.transform().position();
    engine::EmitParams params;
    // The wheel gives the horizontal place and the ground hit the height, so the particle starts
    // at ground level.
    params.position = glm::vec3(at.x, hit.point.y, at.z);
    params.velocity = hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip;
    // Size never drops below 1, while lifetime has no floor: with k 0.2, a start size of 2 gives 1
    // rather than 0.4, and a lifetime of 3 gives 0.6.
    params.startSize = std::max(1.0f, k * ps->startSize);
    params.startLifetime = k * ps->startLifetime;
    params.startColor = ps->startColor;
    ps->Emit(params, 1);
}

void VehicleVFX::UpdateTrail(vehicle::Wheel& wheel, bool hasSlip) {
    // A wheel without a visual model marks from its own place.
    const glm::vec3 base = wheel.WheelView ? wheel.WheelView->transform().position() : wheel.transform().position();
    // For a radius of 0.35 the offset is 0.05 - 0.35 = -0.30, so the mark sits 0.30 below the
    // wheel's centre along its own up axis.
    const glm::vec3 pos = base + wheel.transform().up() * (OffsetHitHeightForTrail - wheel.Radius());
    // This reference points into a vector, so no new slot may be opened while it is in use.
    engine::Handle<engine::TrailRenderer>& slot = _ActiveTrails[&wheel];
    if (hasSlip) {
        if (!slot) {
            // Not a child of the wheel: the mark must survive the vehicle's
            // destruction, so it stays under the effects root and follows the
            // wheel by being placed here every frame.
            engine::TrailRenderer* mark = GetTrail(pos);
            if (!mark) return;
            slot = engine::Handle<engine::TrailRenderer>(mark);
        } else {
            slot->transform().setPosition(pos);
        }
    } else if (slot) {
        engine::TrailRenderer* mark = slot.get();
        // Emptying the slot makes the next slip take another mark instead of stretching this one
        // across the gap.
        slot.reset();
        SetTrailAsFree(*mark);
    }
}

engine::TrailRenderer* VehicleVFX::GetTrail(const glm::vec3& startPos) {
    engine::TrailRenderer* mark = nullptr;
    while (!mark && !_FreeTrails.empty()) {
        mark = _FreeTrails.front().get();  // a mark destroyed with its objects is skipped
        _FreeTrails.pop_front();
    }
    if (!mark) {
        if (!TrailRef) return nullptr;
        engine::SceneObject* copy = scene().clone(TrailRef->object(), _ParentForEffects.get());
        mark = copy ? copy->getComponent<engine::TrailRenderer>() : nullptr;
        if (!mark) return nullptr;
    }
    mark->transform().setPosition(startPos);
    mark->object().setActive(true);
    mark->emitting = true;
    // Cleared after the move, so a reused mark draws no streak from its old place to the new one.
    mark->Clear();
    return mark;
}

void VehicleVFX::SetTrailAsFree(engine::TrailRenderer& trail) {
    // The mark joins the pool only when the routine ends, so GetTrail cannot hand it out while it
    // is still fading.
    startRoutine(WaitVisibleTrail(engine::Handle<engine::TrailRenderer>(&trail)));
}

engine::Routine VehicleVFX::WaitVisibleTrail(engine::Handle<engine::TrailRenderer> trail) {
    if (!trail) co_return;
    // Left where it was drawn, fading with its points.
    trail->object().setParent(_ParentForEffects.get(), true);
    trail->emitting = false;
    co_await engine::waitSeconds(trail->time);
    // The mark may have been destroyed during the wait, so the handle is checked again.
    if (!trail) co_return;
    // A burst of short slips makes many marks at once; once they have faded
    // only a few are kept, so the pool follows what the wheels draw now and
    // not the busiest moment of a long session.
    std::size_t wheels = 0;
    if (_Vehicle)
        for (const auto& wheel : _Vehicle->Wheels) wheels += wheel ? 1 : 0;
    // With four wheels the pool takes up to four marks and a fifth is destroyed. Without a vehicle
    // or wheels the limit is still one.
    if (_FreeTrails.size() >= kFreeMarksKeptPerWheel * std::max<std::size_t>(wheels, 1)) {
        scene().destroy(trail->object());
        co_return;
    }
    trail->Clear();
    trail->object().setActive(false);
    _FreeTrails.push_back(trail);
}

// Slots stay open but empty, so a wheel still slipping starts a fresh mark on its next update.
void VehicleVFX::ResetAllTrails() {
    for (auto& [wheel, slot] : _ActiveTrails) {
        if (!slot) continue;
        engine::TrailRenderer* mark = slot.get();
        slot.reset();
        SetTrailAsFree(*mark);
    }
}

void VehicleVFX::CollisionStay(vehicle::VehicleController* vehicle, const engine::Collision& collision) {
    if (_Vehicle && _Vehicle->CurrentSpeed() >= 1.0f) PlayCollisionParticles(vehicle, collision);
}

float VehicleVFX::CollisionMagnitude(const glm::vec3& relativeVelocity, const glm::vec3& normal) {
    const float speed = glm::length(relativeVelocity);
    // The negated comparison also catches NaN, and a zero speed never reaches the division below.
    if (!(speed > 0.0f) || !std::isfinite(speed)) return 0.0f;
    return speed * std::abs(glm::dot(relativeVelocity / speed, normal));
}

void VehicleVFX::PlayCollisionParticles(vehicle::VehicleController* vehicle, const engine::Collision& collision) {
    // Without contact points there is no place for a burst.
    if (!vehicle || !vehicle->VehicleIsVisible() || collision.contacts.empty()) return;
    const float now = engine::Time::time();
    if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
    // Stamped before particles are looked up, so a hit that finds none still blocks the next. With
    // a 0.1 interval, after a hit at 10.00 one at 10.05 is dropped and one at 10.12 passes.
    LastCollisionTime = now;
    // The first contact's normal sets the magnitude for the whole report.
    const float m = CollisionMagnitude(collision.relativeVelocity, collision.contacts.front().normal);
    const engine::SceneObject* other = collision.otherObject();
    engine::ParticleSystem* ps = GetParticlesForCollision(other ? other->layer() : -1, m);
    if (!ps) return;
    for (const engine::ContactPoint& contact : collision.contacts) {
        ps->transform().setPosition(contact.point);
        ps->Play(true);
    }
}

// The first matching entry wins, so order matters where ranges overlap. With ranges 0 to 5 and 5
// to 20, a magnitude of 5 takes the second. A matching entry without particles returns null, which
// silences the burst instead of falling back to the default.
engine::ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) const {
    for (const CollissionParticles& entry : CollisionParticlesList) {
        if (foundation::MaskExtentions::LayerInMask(entry.CollisionLayer, layer) && entry.MinMagnitudeCollision <= collisionMagnitude &&
            collisionMagnitude < entry.MaxMagnitudeCollision)
            return entry.Particles.get();
    }
    return DefaultCollisionParticles.get();
}

}  // namespace effects
