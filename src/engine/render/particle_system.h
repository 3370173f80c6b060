#pragma once
// Particle systems: many small camera-facing sprites (smoke, dust, sparks)
// born from an emitter, moved on the CPU once per frame and drawn with alpha or
// additive blending. The system's own renderer slot (material 0) tints and
// textures the sprites; without a texture each sprite is a soft round puff.
//
// Playing: Play() starts emitting; bursts at time 0 fire at the next update,
// from wherever the system is then (move it and play it several times in one
// frame and the burst comes out at the last place). Playing a system that
// already plays changes nothing. Stop() ends emitting and lets the
// particles alive finish their lives; Clear() removes them. The child-aware
// calls act on the particle systems of the whole subtree. A system that does
// not loop stops emitting after `duration` and stops playing once its last
// particle has died.
//
// Live particles are capped per system by both `maxParticles` and the
// quality level's particle budget. While the system is known to be off screen
// (an evaluated frame left it invisible) particles still age, die and are
// born, but do not move or change, and nothing is prepared for drawing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/animation_curve.h"
#include "engine/core/random.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/render/color_gradient.h"
#include "engine/render/renderer.h"

namespace engine {

// Per-emission overrides of the start values; unset members use the system's.
struct EmitParams {
    std::optional<glm::vec3> position;  // in the simulation space
    std::optional<glm::vec3> velocity;  // in the simulation space
    std::optional<float> startSize;
    std::optional<float> startLifetime;
    std::optional<Color> startColor;
};

enum class ParticleSpace { Local, World };
std::span<const char* const> enumNames(ParticleSpace);

// Where new particles start and which way they fly (the object's +Z is the
// cone's axis and the hemisphere's pole).
enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Box };
std::span<const char* const> enumNames(ParticleShape);

enum class ParticleBlend { Alpha, Additive };
std::span<const char* const> enumNames(ParticleBlend);

struct ParticleBurst {
    float time = 0.0f;     // seconds into each cycle of `duration`
    int count = 10;
    int cycles = 1;        // repeats of the burst, 0 = every cycle forever
    float interval = 0.1f; // seconds between repeats

    void reflect(Fields& f);
};

struct Particle {
    glm::vec3 position{0.0f};  // in the simulation space
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    float rotation = 0.0f;         // radians about the view axis
    float angularVelocity = 0.0f;  // radians per second
    Color startColor = Color::white();
    // Values for drawing (updated while the system is on screen).
    float size = 1.0f;
    Color color = Color::white();
};

class ParticleSystem : public Renderer {
    SANDBOX_COMPONENT(ParticleSystem)
public:
    // Main.
    float duration = 5.0f;  // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;      // seconds
    float lifetimeVariation = 0.0f;  // 0..1: lifetimes spread down to (1 - v) x startLifetime
    float startSpeed = 5.0f;         // metres per second along the shape's direction
    float speedVariation = 0.0f;
    float startSize = 1.0f;          // metres across
    float sizeVariation = 0.0f;
    Color startColor = Color::white();
    bool randomColor = false;             // pick between startColor and startColor2
    Color startColor2 = Color::white();
    bool randomRotation = true;
    float angularVelocity = 0.0f;    // degrees per second, random sign
    float gravityModifier = 0.0f;    // 1 = full gravity (9.81 down); negative rises
    float drag = 0.0f;               // fraction of the velocity lost per second
    glm::vec3 constantVelocity{0.0f};  // world space, added every frame (wind, buoyancy)
    float inheritVelocity = 0.0f;    // share of the emitter's velocity new particles take (world space)
    ParticleSpace simulationSpace = ParticleSpace::World;
    int maxParticles = 1000;

    // Emission.
    float rateOverTime = 10.0f;      // particles per second
    float rateOverDistance = 0.0f;   // particles per metre the emitter moves
    std::vector<ParticleBurst> bursts;

    // Shape.
    ParticleShape shape = ParticleShape::Cone;
    float radius = 0.5f;
    float angle = 25.0f;             // cone half-angle, degrees
    glm::vec3 boxSize{1.0f};
    glm::vec3 shapePosition{0.0f};   // the shape's centre in the object's space
    glm::quat shapeRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the shape's turn in the object's space (aims the cone)
    bool emitFromShell = false;      // sphere / hemisphere surface only

    // Over the life of each particle (age / lifetime in 0..1).
    AnimationCurve sizeOverLifetime;   // multiplies the start size; empty = 1
    ColorGradient colorOverLifetime;   // multiplies the start colour; empty = white

    // Drawing.
    ParticleBlend blend = ParticleBlend::Alpha;
    float softness = 0.5f;  // 0 = hard disc edge, 1 = soft puff (untextured sprites)

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return cycleTime_; }

    // Births `count` particles now from the shape (playing or not), within the cap.
    void Emit(int count);
    void Emit(const EmitParams& params, int count);

    // Moves the simulation on by dt seconds. The after-frame callback does this
    // with the frame's delta, once the game logic of the frame has emitted.
    void simulate(float dt);

    // The cap in force: maxParticles limited by the quality level's budget.
    int effectiveMaxParticles() const;
    const std::vector<Particle>& particles() const { return particles_; }
    // Particle position in world space.
    glm::vec3 worldPosition(const Particle& p) const;
    // Reseeds the generator (tests, replays).
    void setSeed(std::uint32_t seed) { random_.seed(seed); }

    std::optional<Bounds> worldBounds() const override;
    // An idle system (not playing, no particles) moves nothing, so headless runs
    // need no answer for it until it plays or holds particles again.
    bool visibilityWanted() const override { return playing_ || !particles_.empty(); }
    void reflect(Fields& f) override;
    void onEnable() override;
    void onStart() override;
    void onAfterFrame() override;

private:
    void forEachInSubtree(bool withChildren, void (ParticleSystem::*action)());
    void playSelf();
    void stopSelf();
    void clearSelf();
    void emitFromShape(int count, const EmitParams* params);
    void runEmission(float from, float to, float dt);
    void fireBursts(float from, float to);
    bool offScreen() const;
    void updateBounds();

    std::vector<Particle> particles_;
    Random random_{Random::kDefaultSeed};
    bool playing_ = false;
    bool emitting_ = false;
    bool startedOnce_ = false;
    bool startBurstsDue_ = false;  // the bursts at time 0 of a new play
    float delayLeft_ = 0.0f;
    float cycleTime_ = 0.0f;   // seconds into the cycle
    float emitCarry_ = 0.0f;   // fractional particles owed by the rates
    bool havePreviousPosition_ = false;
    glm::vec3 previousPosition_{0.0f};  // emitter, world space
    glm::vec3 emitterVelocity_{0.0f};
    Bounds bounds_;
    bool haveBounds_ = false;
};

}  // namespace engine
