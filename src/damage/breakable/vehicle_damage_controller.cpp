// Set-up, the collision routine, write-back and settings of the deformation
// controller. The per-contact deformation lives in vehicle_deformation.cpp.

#include "damage/breakable/vehicle_damage_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "damage/breakable/detachable_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "foundation/extensions.h"
#include "foundation/game_controller_base.h"

namespace damage {

namespace {

// The float in its shortest round-trip decimal form ("12.5", "3").
std::string shortDecimal(float value) {
    // The shortest form of a float fits well within 32 characters. to_chars writes no terminator,
    // so the string is built from the end pointer it returns.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Matches by object identity, so two filters that share one mesh are still told apart.
bool contains(const std::vector<engine::Handle<engine::MeshFilter>>& list, const engine::MeshFilter* f) {
    return std::any_of(list.begin(), list.end(), [f](const auto& h) { return h.get() == f; });
}

bool contains(const std::vector<engine::Handle<engine::MeshCollider>>& list, const engine::MeshCollider* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& h) { return h.get() == c; });
}

}  // namespace

void VehicleDamageController::reflect(engine::Fields& f) {
    f("DamageFactor", DamageFactor);
    f("MaxCollisionMagnitude", MaxCollisionMagnitude);
    f("MaxImpulseMagnitude", MaxImpulseMagnitude);
    f("MaxDeformRadiusInMaxMag", MaxDeformRadiusInMaxMag);
    f("DeformMultiplier", DeformMultiplier);
    f("MaxContactPoints", MaxContactPoints);
    f("MinTimeBetweenCollisions", MinTimeBetweenCollisions);
    f("DamageDistanceCurve", DamageDistanceCurve);
    f("UseNoise", UseNoise);
    f("NoiseSize", NoiseSize);
    f("CalculateNormals", CalculateNormals);
    f("IgnoreDeformMeshes", IgnoreDeformMeshes);
    f("IgnoreDeformColliders", IgnoreDeformColliders);
    f("IgnoreFindInChildsMeshesAndColliders", IgnoreFindInChildsMeshesAndColliders);
    f("EnableLogAndGizmo", EnableLogAndGizmo);
}

// Worked out at each call, because the local centre is fixed while the car moves.
glm::vec3 VehicleDamageController::CenterPoint() const { return TR().transformPoint(LocalCenterPoint); }

// One match in the list is enough. Empty handles are skipped, and CollectMeshes applies the same
// test to filters and colliders.
bool VehicleDamageController::IsIgnoredByParent(const engine::SceneObject& o) const {
    for (const auto& ignored : IgnoreFindInChildsMeshesAndColliders)
        if (ignored && foundation::TransformExtensions::CheckParent(o.transform(), ignored->transform())) return true;
    return false;
}

void VehicleDamageController::onStart() {
    // Outside a driving scene the car is a display model.
    if (!foundation::GameControllerBase::IsDrivingScene()) {
        // Leaves before anything is collected, so _IsSetUp stays false and forwarded collisions
        // are dropped.
        setEnabled(false);
        return;
    }
    RB = engine::Handle<engine::RigidBody>(object().getComponent<engine::RigidBody>());
    CollectMeshes();
    // Grouped at load rather than in the frame of the first crash.
    _DentStates.assign(DamageableMeshes.size(), DentState{});
    // Dent states share their index with DamageableMeshes, so this has to follow CollectMeshes,
    // and the two lists must keep the same order and length.
    for (std::size_t e = 0; e < DamageableMeshes.size(); ++e) PreparedDentState(e);

    DetachableObjects.clear();
    for (DetachableObject* d : object().getComponentsInChildren<DetachableObject>()) DetachableObjects.emplace_back(d);
    MoveObjects.clear();
    for (MoveableDO* m : object().getComponentsInChildren<MoveableDO>(true)) MoveObjects.emplace_back(m);
    DamageableObjects.clear();
    for (DamageableObject* d : object().getComponentsInChildren<DamageableObject>()) DamageableObjects.emplace_back(d);

    // The local position is added without rotation or scale: the sum is read as
    // a point in the controller's space. Without any vertex the centre is the
    // controller's own origin instead of 0 / 0.
    glm::vec3 sum(0.0f);
    std::size_t count = 0;
    for (const DamageMeshData& entry : DamageableMeshes) {
        const glm::vec3 offset = entry.Transform ? entry.Transform->transform().localPosition() : glm::vec3(0.0f);
        // Each vertex weighs the same, so dense meshes pull the centre towards them. Three
        // vertices at x = 0 with offset 1 and one at x = 5 without offset give 8 / 4 = 2.
        for (const glm::vec3& v : entry.Verts) sum += v + offset;
        count += entry.Verts.size();
    }
    LocalCenterPoint = count > 0 ? sum / static_cast<float>(count) : glm::vec3(0.0f);
    _IsSetUp = true;
}

// Builds one entry per deformable mesh in two passes: first the drawn meshes, each paired with a
// collider on the same object, then the colliders left over. A collider whose filter was turned
// down in the first pass can still get an entry of its own in the second.
void VehicleDamageController::CollectMeshes() {
    DamageableMeshes.clear();
    for (engine::MeshFilter* filter : object().getComponentsInChildren<engine::MeshFilter>()) {
        const engine::MeshPtr& shared = filter->sharedMesh();
        if (contains(IgnoreDeformMeshes, filter) || !shared || !shared->readable || IsIgnoredByParent(filter->object()))
            continue;
        DamageMeshData entry;
        entry.Transform = engine::Handle<engine::SceneObject>(&filter->object());
        filter->mesh();  // this object's own copy, so no other car with the model changes
        // Read again after mesh(), since the entry must hold this object's copy and not the mesh
        // that was tested above.
        entry.Mesh = filter->sharedMesh();
        entry.Verts = entry.Mesh->vertices;
        if (auto* collider = filter->object().getComponent<engine::MeshCollider>();
            collider && !contains(IgnoreDeformColliders, collider)) {
            // The collider gets the same mesh as the filter, so the drawn shape and the physical
            // shape are dented together.
            collider->setSharedMesh(entry.Mesh);
            entry.MeshCollider = engine::Handle<engine::MeshCollider>(collider);
        }
        DamageableMeshes.push_back(std::move(entry));
    }
    // Marks where the entries of the first pass end. The second pass searches just these for a
    // collider that is already paired, which keeps it from being deformed twice.
    const std::size_t fromFilters = DamageableMeshes.size();
    for (engine::MeshCollider* collider : object().getComponentsInChildren<engine::MeshCollider>()) {
        const engine::MeshPtr& shared = collider->sharedMesh();
        if (contains(IgnoreDeformColliders, collider) || !shared || !shared->readable || IsIgnoredByParent(collider->object()))
            continue;
        const bool taken = std::any_of(DamageableMeshes.begin(), DamageableMeshes.begin() + static_cast<std::ptrdiff_t>(fromFilters),
                                       [collider](const DamageMeshData& e) { return e.MeshCollider.get() == collider; });
        if (taken) continue;
        DamageMeshData entry;
        entry.Transform = engine::Handle<engine::SceneObject>(&collider->object());
        entry.MeshCollider = engine::Handle<engine::MeshCollider>(collider);
        // The collider keeps its shared mesh until this copy is first written back.
        entry.Mesh = std::make_shared<engine::Mesh>(*shared);
        entry.Verts = shared->vertices;
        DamageableMeshes.push_back(std::move(entry));
    }
}

// Filters a contact report by time and strength, picks speed or impulse as the force, and passes
// each contact to SetDamage. The results are written back once, after the loop. fromStayCollistion
// marks reports of lasting contact, where the impulse may count as well as the speed.
void VehicleDamageController::OnCollision(const engine::Collision& collision, bool fromStayCollistion) {
    // Also reached by forwarding from loose parts, which may happen on a
    // controller that switched itself off before it set anything up.
    if (!_IsSetUp) return;
    const float now = engine::Time::time();
    // LastHitTime is set at the end of a processed hit, so reports that are turned away, here or
    // by the strength test, do not prolong the wait.
    if (now - LastHitTime < MinTimeBetweenCollisions) return;

    const int count = std::min(static_cast<int>(collision.contactCount()), MaxContactPoints);
    // Scaling by 0.001 brings the impulse into a range where it can be compared with the speed: an
    // impulse of 5000 becomes 5, unless MaxImpulseMagnitude is lower.
    const float imp = std::clamp(glm::length(collision.impulse) * 0.001f, 0.0f, MaxImpulseMagnitude);
    const float rel = glm::length(collision.relativeVelocity);

    float massFactor = 1;
    const engine::RigidBody* other = collision.rigidbody;
    if (other && !other->isKinematic() && RB && RB->mass() > 0) {
        const float ratio = std::clamp(other->mass() / RB->mass(), 0.0f, 1.0f);
        // Softens hits by bodies of at most a tenth of the car's mass: 15 kg against 1500 kg gives
        // a ratio of 0.01 and a factor of 0.1, while a ratio of 0.2 keeps 1. Kinematic bodies and
        // objects without a body also keep 1, and the mass test above prevents a division by zero.
        if (ratio <= 0.1f) massFactor = std::sqrt(ratio);
    }

    // With DamageFactor 0.5 a speed of 2 gives exactly 1 and is ignored; anything above it counts.
    // The impulse takes part for lasting contact only.
    if (std::max(rel, fromStayCollistion ? imp : 0.0f) * DamageFactor <= 1) return;

    glm::vec3 force(0.0f), normal(0.0f);
    if (fromStayCollistion && imp > rel) {
        // An impulse belongs to the whole report, not to one contact, so its force and direction
        // are set once and reused for each point in the loop.
        force = engine::clampMagnitude(collision.impulse * 0.001f, MaxImpulseMagnitude);
        normal = engine::safeNormalize(collision.impulse);
    }
    const glm::vec3 center = CenterPoint();
    for (int i = 0; i < count; ++i) {
        const engine::ContactPoint& contact = collision.contacts[static_cast<std::size_t>(i)];
        if (!fromStayCollistion) {
            force = collision.relativeVelocity;
            normal = contact.normal;
        }
        // Works on copies because force and normal live on across contacts. Turning the originals
        // around would hand the next contact an already reversed impulse.
        glm::vec3 contactForce = force, contactNormal = normal;
        if (fromStayCollistion) {
            if (rel > imp) {
                force = collision.relativeVelocity;
                normal = contact.normal;
            }
            contactForce = force;
            contactNormal = normal;
            // Scraping reports may come turned around: make the push point inward.
            if (glm::dot(contactForce, contact.point - center) > 0) {
                // For a contact 2 to the right of the centre and a force of (3, 0, 0) the product
                // is 6, so the force becomes (-3, 0, 0). The normal turns with it to keep the pair
                // consistent.
                contactForce = -contactForce;
                contactNormal = -contactNormal;
            }
        }
        DamageData data;
        data.DamagePoint = contact.point;
        data.DamageForce = contactForce;
        data.SurfaceNormal = contactNormal;
        data.MassFactor = massFactor;
        SetDamage(data);
        if (EnableLogAndGizmo) {
            // The index moves on by one per contact and wraps at the end of GizmosData, so new
            // contacts overwrite old ones.
            CurrentGizmoIndex = foundation::MathExtentions::Repeat(CurrentGizmoIndex + 1, 0, static_cast<int>(GizmosData.size()) - 1);
            GizmosData[static_cast<std::size_t>(CurrentGizmoIndex)] = GizmoData{contact.point, contactNormal, contactForce};
        }
    }
    if (EnableLogAndGizmo) {
        if (rel > imp || !fromStayCollistion) engine::log::info("relativeVelocity " + shortDecimal(rel));
        else engine::log::info("impuls " + shortDecimal(imp));
    }
    // Called once for all contacts, as rebuilding normals, bounds and colliders for each point
    // would repeat costly work.
    FinalizeDamage();
    LastHitTime = now;
}

// Publishes the deformed Verts to the meshes and colliders. Entries that are not marked Damaged
// are skipped, whereas ApplyDamage is called on each damageable object, whether or not a mesh
// changed.
void VehicleDamageController::FinalizeDamage() {
    for (DamageMeshData& entry : DamageableMeshes) {
        if (!entry.Damaged) continue;
        if (entry.Mesh) {
            // The vertices go first, because normals and bounds are calculated from them.
            entry.Mesh->vertices = entry.Verts;
            if (CalculateNormals) entry.Mesh->recalculateNormals();
            entry.Mesh->recalculateBounds();
            entry.Mesh->markChanged();
        }
        // Assigning the mesh again is what makes the physics rebuild the hull.
        if (entry.MeshCollider) entry.MeshCollider->setSharedMesh(entry.Mesh);
        // Cleared so that the next hit rebuilds only the meshes it has touched itself.
        entry.Damaged = false;
    }
    for (DamageableObjectData& data : DamageableObjects) data.ApplyDamage();
}

// Copies the tuning values only. The ignore lists, EnableLogAndGizmo and the state gathered in
// onStart stay as they are, since the lists refer to particular scene objects. A new tuning field
// has to be added here as well as in reflect.
void VehicleDamageController::CopySettings(const VehicleDamageController& otherController) {
    DamageFactor = otherController.DamageFactor;
    MaxCollisionMagnitude = otherController.MaxCollisionMagnitude;
    MaxImpulseMagnitude = otherController.MaxImpulseMagnitude;
    MaxDeformRadiusInMaxMag = otherController.MaxDeformRadiusInMaxMag;
    DeformMultiplier = otherController.DeformMultiplier;
    MaxContactPoints = otherController.MaxContactPoints;
    MinTimeBetweenCollisions = otherController.MinTimeBetweenCollisions;
    DamageDistanceCurve = otherController.DamageDistanceCurve;
    UseNoise = otherController.UseNoise;
    NoiseSize = otherController.NoiseSize;
    CalculateNormals = otherController.CalculateNormals;
}

}  // namespace damage
