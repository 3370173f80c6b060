// One damaging contact: weigh it, push the vertices in reach, and collect what
// the parts nearby suffer. Nothing is written back here (FinalizeDamage does).

#include <algorithm>

#include "damage/breakable/detachable_object.h"
#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/core/perlin_noise.h"
#include "engine/math/math.h"
#include "foundation/extensions.h"

namespace damage {

namespace {

// Bounds touching the cube of half-edge `half` around `centre` (faces included).
bool intersectsCube(const engine::Bounds& b, const glm::vec3& centre, float half) {
    const glm::vec3 lo = b.min(), hi = b.max();
    for (int axis = 0; axis < 3; ++axis)
        if (lo[axis] > centre[axis] + half || hi[axis] < centre[axis] - half) return false;
    return true;
}

}  // namespace

// Turns one contact into a weight w, a radius and a per-metre strength k, then hands these to the
// mesh pass and the part pass. A contact that weighs too little leaves before either pass and
// raises no event.
void VehicleDamageController::SetDamage(const DamageData& data) {
    const glm::vec3 clampedForce = engine::clampMagnitude(data.DamageForce, MaxCollisionMagnitude);
    const glm::vec3 dir = engine::safeNormalize(clampedForce);
    const float mag = glm::length(clampedForce);
    // Zero-length vectors matter here: an impact without force gives a zero dir, so w becomes 0
    // and the contact is dropped below.
    const glm::vec3 towardCentre = engine::safeNormalize(CenterPoint() - data.DamagePoint);
    // Largest (0.6) when the impact pushes along the normal straight at the centre.
    const float w = engine::clamp01(glm::dot(data.SurfaceNormal, dir)) * (glm::dot(dir, towardCentre) + 1.0f) * 0.3f;
    // An impact at 60 degrees to the normal and square to the direction of the centre weighs 0.5 *
    // (0 + 1) * 0.3 = 0.15 and passes; one against the normal is clamped to 0 and stops here.
    if (w <= 0.02f) return;

    const float damage = mag * DamageFactor * data.MassFactor;
    // With the default tuning and a MassFactor of 1, an impact of 25 gives damage 25 and radius 3
    // * 25 / 50 = 1.5. Only the impact is clamped, so a larger DamageFactor or MassFactor can take
    // the radius past MaxDeformRadiusInMaxMag.
    const float radius = MaxDeformRadiusInMaxMag * damage / MaxCollisionMagnitude;
    // The impact's length is left out because both passes multiply k by clampedForce itself;
    // including mag would count it twice.
    const float k = DamageFactor * w * 0.01f;

    DeformMeshes(data.DamagePoint, clampedForce, radius, k);
    HitParts(data.DamagePoint, clampedForce, damage, radius, w, k);
    foundation::SafeInvoke(OnDamageAction, data);
}

VehicleDamageController::DentState& VehicleDamageController::PreparedDentState(std::size_t entry) {
    // Growing to the full mesh count at once keeps the returned reference valid while later
    // entries are prepared.
    if (_DentStates.size() < DamageableMeshes.size()) _DentStates.resize(DamageableMeshes.size());
    DentState& state = _DentStates[entry];
    const std::vector<glm::vec3>& verts = DamageableMeshes[entry].Verts;
    if (!state.Blocks.builtFor(verts)) {
        state.Blocks.build(verts);
        // Slots of the old grouping mean nothing in the new one.
        state.NoiseSamples.clear();
    }
    return state;
}

void VehicleDamageController::DeformMeshes(const glm::vec3& point, const glm::vec3& clampedForce, float radius, float k) {
    const float r2 = radius * radius;
    // Has to precede the loop, since the vertex callback reads the prepared curve and not
    // DamageDistanceCurve.
    if (!_Falloff.matches(DamageDistanceCurve)) _Falloff.prepare(DamageDistanceCurve);
    for (std::size_t e = 0; e < DamageableMeshes.size(); ++e) {
        DamageMeshData& entry = DamageableMeshes[e];
        if (!entry.Transform || !entry.Mesh) continue;
        const engine::Transform& tr = entry.Transform->transform();
        const glm::vec3 p = tr.inverseTransformPoint(point);
        // A coarse test before any per-vertex work: with radius 1.5 the mesh bounds must come
        // within 0.75 of p on every axis, while vertices of a mesh that passes are taken up to the
        // full 1.5.
        if (!intersectsCube(entry.Mesh->bounds(), p, radius * 0.5f)) continue;
        const glm::vec3 push = tr.inverseTransformVector(clampedForce) * k * DeformMultiplier;
        const float noiseScale = static_cast<float>(NoiseSize);
        DentState& state = PreparedDentState(e);
        // Made at the first contact, not at load: most cars never crash. No sample
        // matches a NaN point, so every vertex is sampled when first reached.
        if (UseNoise && state.NoiseSamples.size() != entry.Verts.size())
            state.NoiseSamples.assign(entry.Verts.size(), glm::vec3(NAN));
        // Fetched after the assign above, which may move the storage. It is indexed by slot, not
        // by vertex index, and is not read when noise is off.
        glm::vec3* const samples = state.NoiseSamples.data();
        const bool useNoise = UseNoise;
        // The callback runs only for d2 < r2, so r2 is above 0 in the division and the curve is
        // read below 1.
        const bool reached = state.Blocks.moveInReach(entry.Verts, p, r2, push, [&](std::size_t slot, const glm::vec3& v, float d2) {
            const float t = _Falloff.evaluate(d2 / r2);
            float n = 1.0f;
            if (useNoise) {
                const float x = noiseScale * v.x, y = noiseScale * v.y;
                glm::vec3& sample = samples[slot];
                // The exact comparison also catches a changed NoiseSize, as the scaled coordinates
                // differ then. A move along z alone keeps the sample, because the noise depends on
                // x and y only.
                if (sample.x != x || sample.y != y) sample = glm::vec3(x, y, engine::perlinNoise(x, y) + 0.5f);
                n = sample.z;
            }
            return t * n;
        });
        if (reached) entry.Damaged = true;
    }
}

// Handles three lists in turn: damage is only recorded for damageable parts, while movable parts
// shift at once and hinged parts are told at once. Distances for the first two are measured in
// world space.
void VehicleDamageController::HitParts(const glm::vec3& point, const glm::vec3& clampedForce, float damage,
                                           float radius, float w, float k) {
    const float r2 = radius * radius;
    for (DamageableObjectData& data : DamageableObjects) {
        DamageableObject* part = data.DamageableObject.get();
        if (!part || part->IsDead()) continue;
        const glm::vec3 c = part->transform().transformPoint(part->LocalCenterPoint());
        const glm::vec3 offset = c - point;
        const float d2 = glm::dot(offset, offset);
        // The curve takes the squared ratio: a centre 0.75 away with radius 1.5 reads it at 0.25,
        // not 0.5. Contacts of one collision don't add up, so records of 12 and 9 leave 12.
        if (d2 < r2) data.TrySetMaxDamage(damage * DamageDistanceCurve.evaluate(d2 / r2) * w);
    }
    for (const auto& handle : MoveObjects) {
        MoveableDO* part = handle.get();
        if (!part || part->IsDead()) continue;
        const glm::vec3 c = part->transform().transformPoint(part->LocalCenterPoint());
        const glm::vec3 offset = c - point;
        const float d2 = glm::dot(offset, offset);
        // Written as a negation so that a NaN distance is skipped too.
        if (!(d2 < r2)) continue;
        // Computed in the part's own axes, added to its position in its parent's.
        const glm::vec3 shift = part->transform().inverseTransformDirection(clampedForce) * k *
                                DamageDistanceCurve.evaluate(d2 / r2) * DeformMultiplier;
        // Unlike the recorded damage, shifts of several contacts accumulate.
        part->MoveObject(shift);
    }
    for (const auto& handle : DetachableObjects) {
        DetachableObject* part = handle.get();
        if (!part) continue;
        // The contact goes into the part's space once, so the check points can be compared as
        // stored.
        const glm::vec3 p = part->transform().inverseTransformPoint(point);
        for (const glm::vec3& checkPoint : part->DamageCheckPoints) {
            const glm::vec3 offset = checkPoint - p;
            const float d2 = glm::dot(offset, offset);
            // No break after a hit: each check point in reach reports its own force, so one
            // contact can call this several times for one part.
            if (d2 < r2) part->SetDamageForce(damage * w * DamageDistanceCurve.evaluate(d2 / r2));
        }
    }
}

}  // namespace damage
