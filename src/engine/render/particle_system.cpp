/*
 * Runs a particle emitter: a step ages and moves the live particles, gives birth to new ones and
 * refreshes their bounds. simulate drives this, with runEmission for the steady stream and
 * fireBursts for timed bursts; both, like a direct Emit, end in emitFromShape, where the particle
 * cap is applied. Playing and emitting are separate states: a one-shot that has finished emitting
 * goes on playing until its last particle is gone. Positions and velocities are held in the
 * simulation space, so code that needs world positions must convert them.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/render/quality.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
// Shortest cycle and burst spacing honoured, so a zero in a data file cannot
// make one frame fire without end.
constexpr float kMinCycle = 0.01f;
constexpr float kMinInterval = 0.01f;

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
// The finite test comes first because std::clamp would let a NaN through.
float unit(float v) { return std::clamp(finiteOr(v, 0.0f), 0.0f, 1.0f); }

}  // namespace

std::span<const char* const> enumNames(ParticleSpace) {
    static constexpr std::array<const char*, 2> names{"Local", "World"};
    return names;
}

std::span<const char* const> enumNames(ParticleShape) {
    static constexpr std::array<const char*, 5> names{"Point", "Sphere", "Hemisphere", "Cone", "Box"};
    return names;
}

std::span<const char* const> enumNames(ParticleBlend) {
    static constexpr std::array<const char*, 2> names{"Alpha", "Additive"};
    return names;
}

void ParticleBurst::reflect(Fields& f) {
    f("time", time);
    f("count", count);
    f("cycles", cycles);
    f("interval", interval);
}

void ParticleSystem::reflect(Fields& f) {
    Renderer::reflect(f);
    f("duration", duration);
    f("looping", looping);
    f("playOnAwake", playOnAwake);
    f("startDelay", startDelay);
    f("startLifetime", startLifetime);
    f("lifetimeVariation", lifetimeVariation);
    f("startSpeed", startSpeed);
    f("speedVariation", speedVariation);
    f("startSize", startSize);
    f("sizeVariation", sizeVariation);
    f("startColor", startColor);
    f("randomColor", randomColor);
    f("startColor2", startColor2);
    f("randomRotation", randomRotation);
    f("angularVelocity", angularVelocity);
    f("gravityModifier", gravityModifier);
    f("drag", drag);
    f("constantVelocity", constantVelocity);
    f("inheritVelocity", inheritVelocity);
    f("simulationSpace", simulationSpace);
    f("maxParticles", maxParticles);
    f("rateOverTime", rateOverTime);
    f("rateOverDistance", rateOverDistance);
    f("bursts", bursts);
    f("shape", shape);
    f("radius", radius);
    f("angle", angle);
    f("boxSize", boxSize);
    f("shapePosition", shapePosition);
    f("shapeRotation", shapeRotation);
    f("emitFromShell", emitFromShell);
    f("sizeOverLifetime", sizeOverLifetime);
    f("colorOverLifetime", colorOverLifetime);
    f("blend", blend);
    f("softness", softness);
}

int ParticleSystem::effectiveMaxParticles() const {
    // The smaller of the system's own limit and the quality budget; a negative limit counts as 0.
    return std::max(0, std::min(maxParticles, quality::settings().particleBudget));
}

glm::vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position : transform().transformPoint(p.position);
}

// ---- playing ----

void ParticleSystem::forEachInSubtree(bool withChildren, void (ParticleSystem::*action)()) {
    if (!withChildren) {
        (this->*action)();
        return;
    }
    // Inactive children too: a system switched on later keeps what it was told.
    for (ParticleSystem* s : object().getComponentsInChildren<ParticleSystem>(true)) (s->*action)();
}

void ParticleSystem::Play(bool withChildren) { forEachInSubtree(withChildren, &ParticleSystem::playSelf); }
void ParticleSystem::Stop(bool withChildren) { forEachInSubtree(withChildren, &ParticleSystem::stopSelf); }
void ParticleSystem::Clear(bool withChildren) { forEachInSubtree(withChildren, &ParticleSystem::clearSelf); }

void ParticleSystem::playSelf() {
    startedOnce_ = true;
    // Playing a system that is already emitting does not restart it. A one-shot that has finished
    // emitting but still has live particles does start a new cycle, and those particles stay.
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.0f;
    emitCarry_ = 0.0f;
    delayLeft_ = std::max(0.0f, finiteOr(startDelay, 0.0f));
    // Forgetting the old position keeps a move made while stopped from counting as distance
    // travelled or as emitter speed.
    havePreviousPosition_ = false;
    startBurstsDue_ = true;
}

// Live particles are left to age out; clearSelf is what removes them. Setting startedOnce_ here
// means a Stop before onStart also prevents playOnAwake from taking effect.
void ParticleSystem::stopSelf() {
    startedOnce_ = true;
    playing_ = false;
    emitting_ = false;
    startBurstsDue_ = false;
}

void ParticleSystem::clearSelf() {
    particles_.clear();
    haveBounds_ = false;
}

void ParticleSystem::onEnable() {
    Renderer::onEnable();
    watchVisibility();  // the simulation asks each frame whether it is off screen
    // A move made while disabled must not look like one huge step on the next frame.
    havePreviousPosition_ = false;
}

void ParticleSystem::onStart() {
    // Someone may already have played or stopped it between creation and start.
    if (playOnAwake && !startedOnce_) Play(false);
}

void ParticleSystem::onAfterFrame() { simulate(Time::deltaTime()); }

// ---- emission ----

void ParticleSystem::Emit(int count) { emitFromShape(count, nullptr); }
// Neither form asks whether the system is playing, so particles can be emitted by hand from a
// stopped one, and simulate still moves them.
void ParticleSystem::Emit(const EmitParams& params, int count) { emitFromShape(count, &params); }

void ParticleSystem::emitFromShape(int count, const EmitParams* params) {
    const int room = effectiveMaxParticles() - particleCount();
    // With a cap of 100 and 95 alive, a request for 20 gives 5. Room is negative when the cap has
    // dropped below the live count; then nothing is born.
    count = std::min(count, room);
    if (count <= 0) return;
    const bool world = simulationSpace == ParticleSpace::World;
    const Transform& t = transform();
    const float r = std::max(0.0f, finiteOr(radius, 0.0f));
    const float coneAngle = std::clamp(finiteOr(angle, 0.0f), 0.0f, 90.0f) * kDeg2Rad;
    for (int i = 0; i < count; ++i) {
        Particle p;
        glm::vec3 pos(0.0f);
        glm::vec3 dir(0.0f, 0.0f, 1.0f);
        switch (shape) {
            case ParticleShape::Point:
                dir = random_.onUnitSphere();
                break;
            case ParticleShape::Sphere:
            case ParticleShape::Hemisphere: {
                dir = random_.onUnitSphere();
                if (shape == ParticleShape::Hemisphere && dir.z < 0.0f) dir.z = -dir.z;
                // The cube root spreads particles evenly through the volume, as volume grows with
                // the cube of the radius: a draw of 0.5 lands at 0.79 r. Without it they would
                // crowd at the centre.
                const float reach = emitFromShell ? r : r * std::cbrt(random_.value01());
                pos = dir * reach;
                break;
            }
            case ParticleShape::Cone: {
                const float phi = random_.range(0.0f, 2.0f * kPi);
                // Uniform over the base disc; the direction leans out with the distance from the axis.
                const float f = emitFromShell ? 1.0f : std::sqrt(random_.value01());
                const glm::vec2 radial(std::cos(phi), std::sin(phi));
                pos = glm::vec3(radial * (r * f), 0.0f);
                // With an angle of 30 degrees, a particle halfway out (f = 0.5) leans 15 degrees
                // and one on the rim 30. A cone of zero radius has no distance to go by, so the
                // tilt is drawn at random.
                const float tilt = coneAngle * (r > 0.0f ? f : random_.value01());
                dir = glm::vec3(radial * std::sin(tilt), std::cos(tilt));
                break;
            }
            case ParticleShape::Box: {
                // Negative sizes become 0, so the ranges below keep their lower end first. The
                // direction stays +Z for the whole box.
                const glm::vec3 h = glm::max(boxSize, glm::vec3(0.0f)) * 0.5f;
                pos = {random_.range(-h.x, h.x), random_.range(-h.y, h.y), random_.range(-h.z, h.z)};
                break;
            }
        }
        // Variation only takes away: a start speed of 10 with a variation of 0.3 gives 7 to 10.
        // Lifetime and size work the same way.
        const float speed = finiteOr(startSpeed, 0.0f) * (1.0f - unit(speedVariation) * random_.value01());
        glm::vec3 velocity = shapeRotation * (dir * speed);
        // The shape's own rotation and offset come first, then the emitter's transform, and that
        // only for world space; local particles stay relative to the emitter.
        pos = shapeRotation * pos + shapePosition;
        if (world) {
            pos = t.transformPoint(pos);
            velocity = t.transformDirection(velocity) + emitterVelocity_ * finiteOr(inheritVelocity, 0.0f);
        }
        // Given values replace the computed ones after all transforms, so they are taken in the
        // simulation space as they are, and a given velocity carries no inherited part.
        if (params && params->position) pos = *params->position;
        if (params && params->velocity) velocity = *params->velocity;

        float lifetime = params && params->startLifetime ? *params->startLifetime
                                                          : startLifetime * (1.0f - unit(lifetimeVariation) * random_.value01());
        // A particle that could never be seen is not born at all.
        if (!std::isfinite(lifetime) || lifetime <= 0.0f) continue;
        float size = params && params->startSize ? *params->startSize : startSize * (1.0f - unit(sizeVariation) * random_.value01());
        Color color = startColor;
        if (randomColor) {
            const float u = random_.value01();
            // One draw serves the whole colour, so the result lies on the line between the two
            // colours instead of mixing channels at random.
            color = startColor * (1.0f - u) + startColor2 * u;
        }
        if (params && params->startColor) color = *params->startColor;

        p.position = pos;
        p.velocity = velocity;
        p.lifetime = lifetime;
        p.startSize = std::max(0.0f, finiteOr(size, 0.0f));
        p.size = p.startSize;
        p.startColor = color;
        p.color = color;
        p.rotation = randomRotation ? random_.range(0.0f, 2.0f * kPi) : 0.0f;
        const float spin = finiteOr(angularVelocity, 0.0f) * kDeg2Rad;
        // About half the particles spin each way.
        p.angularVelocity = random_.value01() < 0.5f ? -spin : spin;
        particles_.push_back(p);
        const glm::vec3 w = worldPosition(p);
        const glm::vec3 half(p.startSize * 0.5f);
        // Grown at birth because Emit can be called between steps, and because bounds are not
        // rebuilt off screen. The next updateBounds starts afresh.
        if (haveBounds_) bounds_.encapsulate(Bounds::fromMinMax(w - half, w + half));
        else bounds_ = Bounds::fromMinMax(w - half, w + half);
        haveBounds_ = true;
    }
}

void ParticleSystem::fireBursts(float from, float to) {
    // Bursts whose moment falls in (from, to] of the cycle.
    const float cycle = std::max(kMinCycle, finiteOr(duration, kMinCycle));
    // A burst at 0.5 with an interval of 1 in a cycle of 3 fires at 0.5, 1.5 and 2.5. One due
    // exactly at the cycle's end does not fire. Zero or fewer cycles means repeating until the
    // cycle ends.
    for (const ParticleBurst& b : bursts) {
        if (b.count <= 0) continue;
        const float step = std::max(kMinInterval, finiteOr(b.interval, kMinInterval));
        const float first = std::max(0.0f, finiteOr(b.time, 0.0f));
        const int repeats = b.cycles > 0 ? b.cycles : std::numeric_limits<int>::max();
        for (int k = 0; k < repeats; ++k) {
            const float at = first + static_cast<float>(k) * step;
            if (at > to || at >= cycle) break;
            // The lower end is excluded, so a burst that fell on the end of one step does not fire
            // again in the next.
            if (at > from) Emit(b.count);
        }
    }
}

void ParticleSystem::runEmission(float from, float to, float dt) {
    const float cycle = std::max(kMinCycle, finiteOr(duration, kMinCycle));
    const glm::vec3 here = transform().position();
    const float moved = havePreviousPosition_ ? glm::length(here - previousPosition_) : 0.0f;
    // The fraction carries over between steps: 30 per second at 1/60 s owes 0.5 a step, which
    // makes one particle every second step.
    emitCarry_ += std::max(0.0f, finiteOr(rateOverTime, 0.0f)) * dt + std::max(0.0f, finiteOr(rateOverDistance, 0.0f)) * moved;
    // Owed particles beyond the cap are dropped, not saved up for later.
    const float cap = static_cast<float>(effectiveMaxParticles());
    if (emitCarry_ > cap) emitCarry_ = cap;
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);

    // Bursts, across as many cycle ends as this step covers.
    float a = from;
    float b = to;
    // With a cycle of 2, a step from 1.9 to 2.1 fires (1.9, 2], wraps b to 0.1, then fires from -1
    // to 0.1 and leaves cycleTime_ at 0.1. Without looping, the first pass over the end stops
    // emission.
    while (true) {
        if (b < cycle) {
            fireBursts(a, b);
            cycleTime_ = b;
            break;
        }
        fireBursts(a, cycle);
        if (!looping) {
            cycleTime_ = cycle;
            emitting_ = false;
            break;
        }
        b -= cycle;
        a = -1.0f;  // the new cycle's bursts at time 0 fire too
        if (b < 0.0f) b = 0.0f;
    }
    // The steady stream comes after the bursts, so bursts have first claim on the room left under
    // the cap.
    Emit(n);
}

// ---- simulation ----

bool ParticleSystem::offScreen() const {
    const auto* rs = scene().findSystem<RenderSystem>();
    // Before the first evaluated frame there is no visibility answer to go by, so the system
    // counts as on screen; the same holds without a render system.
    return rs && rs->evaluatedFrames() > 0 && !isVisible();
}

void ParticleSystem::simulate(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) return;
    // Stopped, empty and boundless, a system only follows its emitter for the
    // velocity new particles inherit; with none inherited it does not even look
    // where it is. Its next step measures from there again (Play does too).
    if (!playing_ && particles_.empty() && !haveBounds_ && finiteOr(inheritVelocity, 0.0f) == 0.0f) {
        havePreviousPosition_ = false;
        emitterVelocity_ = glm::vec3(0.0f);
        return;
    }
    const glm::vec3 here = transform().position();
    // Must be set before emission below, which hands this velocity to new particles. The first
    // step after a start has no earlier position and gives zero.
    emitterVelocity_ = havePreviousPosition_ ? (here - previousPosition_) / dt : glm::vec3(0.0f);

    // Age first, so particles born below start at zero. An idle system with no
    // bounds left ends the same on screen or off, so it does not ask.
    const bool idle = particles_.empty() && !(playing_ && emitting_) && !haveBounds_;
    // Off screen, particles age and die but stand still, and emission goes on. Back on screen,
    // size and colour follow from the age at once, while movement resumes from where it stopped.
    const bool moving = idle || !offScreen();
    const bool world = simulationSpace == ParticleSpace::World;
    const glm::vec3 gravityWorld(0.0f, -kGravity * finiteOr(gravityModifier, 0.0f), 0.0f);
    // Turned into the emitter's frame for local particles, so gravity still pulls down in the
    // world when the emitter is tilted.
    const glm::vec3 gravity = world ? gravityWorld : transform().inverseTransformDirection(gravityWorld);
    const glm::vec3 wind = world ? constantVelocity : transform().inverseTransformDirection(constantVelocity);
    // A drag of 2 over 0.1 s keeps 0.8 of the velocity. The floor at 0 stops a long step or strong
    // drag from reversing the motion.
    const float keep = std::max(0.0f, 1.0f - std::max(0.0f, finiteOr(drag, 0.0f)) * dt);
    const bool sizeCurve = !sizeOverLifetime.keys.empty();
    const bool colorCurve = !colorOverLifetime.keys.empty();
    std::size_t alive = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        if (moving) {
            p.velocity = (p.velocity + gravity * dt) * keep;
            // The constant velocity is added to the movement, not to p.velocity, so it neither
            // builds up from step to step nor gets worn away by drag.
            p.position += (p.velocity + wind) * dt;
            p.rotation += p.angularVelocity * dt;
            const float life = p.age / p.lifetime;
            p.size = sizeCurve ? p.startSize * std::max(0.0f, sizeOverLifetime.evaluate(life)) : p.startSize;
            p.color = colorCurve ? p.startColor * colorOverLifetime.evaluate(life) : p.startColor;
        }
        // Survivors close up towards the front in their old order. alive never exceeds i, so no
        // particle is overwritten before its turn.
        if (alive != i) particles_[alive] = p;
        ++alive;
    }
    particles_.resize(alive);

    if (playing_ && emitting_) {
        float step = dt;
        if (delayLeft_ > 0.0f) {
            delayLeft_ -= dt;
            // Only the time past the delay counts as emission: with 0.05 s left and a step of 0.2
            // s, 0.15 s remains.
            step = delayLeft_ < 0.0f ? -delayLeft_ : 0.0f;
            if (delayLeft_ <= 0.0f) delayLeft_ = 0.0f;
        }
        if (startBurstsDue_ && delayLeft_ <= 0.0f) {
            startBurstsDue_ = false;
            // Starting from -1 lets bursts at time 0 through. runEmission then starts just after
            // 0, so they do not fire twice.
            fireBursts(-1.0f, 0.0f);
        }
        if (step > 0.0f) runEmission(cycleTime_, cycleTime_ + step, step);
    }
    // A finished one-shot stops playing once its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;

    previousPosition_ = here;
    havePreviousPosition_ = true;
    // Particles that stood still need no new bounds, and those born in this step were added at
    // birth.
    if (moving) updateBounds();
}

void ParticleSystem::updateBounds() {
    haveBounds_ = false;
    // Leaving here keeps the extreme start values of lo and hi below from ever reaching bounds_.
    if (particles_.empty()) return;
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(-std::numeric_limits<float>::max());
    float biggest = 0.0f;
    if (simulationSpace == ParticleSpace::World) {
        for (const Particle& p : particles_) {
            lo = glm::min(lo, p.position);
            hi = glm::max(hi, p.position);
            biggest = std::max(biggest, p.size);
        }
    } else {
        const glm::mat4& m = transform().localToWorldMatrix();
        for (const Particle& p : particles_) {
            const glm::vec3 w(m * glm::vec4(p.position, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
            biggest = std::max(biggest, p.size);
        }
    }
    // Sprites spin, so half the diagonal covers them at any angle.
    const glm::vec3 pad(biggest * 0.71f);
    // One pad fits all, taken from the biggest sprite: a size of 2 adds 1.42 on each side.
    bounds_ = Bounds::fromMinMax(lo - pad, hi + pad);
    haveBounds_ = true;
}

std::optional<Bounds> ParticleSystem::worldBounds() const {
    // The emitter is included so a system that is about to emit is found on screen.
    const float reach = std::max(0.5f, std::max(0.0f, finiteOr(radius, 0.0f)) + std::max(0.0f, finiteOr(startSize, 0.0f)));
    const glm::vec3 centre = transform().transformPoint(shapePosition);
    // A radius of 1 and a start size of 0.2 reach 1.2 around the shape's centre; the floor of 0.5
    // keeps even a point emitter from shrinking to nothing.
    Bounds b = Bounds::fromMinMax(centre - glm::vec3(reach), centre + glm::vec3(reach));
    if (haveBounds_) b.encapsulate(bounds_);
    return b;
}

}  // namespace engine
