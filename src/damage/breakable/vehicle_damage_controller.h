#pragma once
// Where a crash becomes visible and costly. Sits on the root object of a
// deformable vehicle, next to its rigid body, and gets the vehicle's collisions
// straight from the physics. For each damaging collision it takes a few contacts
// and, for each: pushes the body mesh vertices around the contact along the
// impact, records damage for the parts whose centre is in reach, shifts movable
// parts (wheels) and tells hinged parts how hard they were hit. Meshes,
// colliders and part damage are written back once per collision.
//
// Collision reports follow the engine's convention (engine/physics/collision.h):
// relativeVelocity is the other body's velocity minus ours and contact normals
// point from the other collider into this vehicle, so a head-on hit gives an
// impact vector along the normal that points into the car. The report's impulse
// is the one applied to this vehicle, so it too points into the car.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "damage/damageable_object.h"
#include "damage/vertex_blocks.h"
#include "engine/core/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/prepared_curve.h"
#include "engine/core/reflection.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"

namespace damage {

class DetachableObject;

// One deformable mesh of the vehicle and its working copy of the vertices.
struct DamageMeshData {
    engine::Handle<engine::SceneObject> Transform;          // carries the mesh; distances are in its local space
    engine::Handle<engine::MeshFilter> MeshFilter;          // never filled
    engine::Handle<engine::MeshCollider> MeshCollider;      // follows the deformation; empty without one
    bool Damaged = false;                                   // a vertex moved since the last write-back
    std::vector<glm::vec3> Verts;                           // mesh-space working copy
    engine::MeshPtr Mesh;                                   // this vehicle's own copy, written back
};

class VehicleDamageController : public engine::Component {
    SANDBOX_COMPONENT(VehicleDamageController)
public:
    // One recorded contact for the debug overlay.
    struct GizmoData {
        glm::vec3 ContactPoint{0.0f};
        glm::vec3 Normal{0.0f};
        glm::vec3 Force{0.0f};
    };

    float DamageFactor = 1;              // overall strength of damage and deformation
    float MaxCollisionMagnitude = 50;    // impact vectors are clamped to this length (m/s); gives the full radius
    float MaxImpulseMagnitude = 35;      // limit of the scaled impulse (N s x 0.001) of stay reports
    float MaxDeformRadiusInMaxMag = 3;   // damage radius (m) at MaxCollisionMagnitude
    float DeformMultiplier = 0.3f;       // scale of vertex and part displacement
    int MaxContactPoints = 2;            // contacts of one collision that are used
    float MinTimeBetweenCollisions = 0.1f;  // game seconds between two damaging collisions
    // Falloff over (distance^2 / radius^2) in 0..1; every vehicle brings its own
    // (without keys it reads 0 everywhere and nothing deforms).
    engine::AnimationCurve DamageDistanceCurve;
    bool UseNoise = true;                // modulate vertex displacement with noise in [0.5, 1.5]
    int NoiseSize = 10;                  // noise frequency (multiplies vertex coordinates)
    bool CalculateNormals = true;        // recompute mesh normals after a write-back
    std::vector<engine::Handle<engine::MeshFilter>> IgnoreDeformMeshes;
    std::vector<engine::Handle<engine::MeshCollider>> IgnoreDeformColliders;
    // Meshes and mesh colliders strictly below any of these are never deformed.
    std::vector<engine::Handle<engine::SceneObject>> IgnoreFindInChildsMeshesAndColliders;
    bool EnableLogAndGizmo = false;      // log each collision's magnitude and record contacts

    // Set up before the first frame.
    engine::Handle<engine::RigidBody> RB;
    std::vector<DamageMeshData> DamageableMeshes;
    std::vector<engine::Handle<DetachableObject>> DetachableObjects;
    std::vector<DamageableObjectData> DamageableObjects;
    std::vector<engine::Handle<MoveableDO>> MoveObjects;
    float LastHitTime = 0;               // game seconds of the last damaging collision
    glm::vec3 LocalCenterPoint{0.0f};    // mean vertex of the deformable meshes, controller space

    // Raised for every contact whose hit weight passed the threshold, with the record as passed in.
    engine::Event<const DamageData&> OnDamageAction;

    int CurrentGizmoIndex = 0;
    std::array<GizmoData, 20> GizmosData{};

    engine::Transform& TR() const { return transform(); }
    // LocalCenterPoint in world space: the reference for "toward the inside of the car".
    glm::vec3 CenterPoint() const;

    // Deforms and collects damage for one contact; FinalizeDamage writes it out.
    void SetDamage(const DamageData& data);
    // Writes changed meshes and their colliders back and applies the collected part damage.
    void FinalizeDamage();
    // Takes the tuning (not the ignore lists, not the debug switch) of another controller.
    void CopySettings(const VehicleDamageController& otherController);

    // The collision routine; loose hinged parts forward their own hits here as enter reports.
    void OnCollision(const engine::Collision& collision, bool fromStayCollistion);

    void onStart() override;
    void onCollisionEnter(const engine::Collision& collision) override { OnCollision(collision, false); }
    void onCollisionStay(const engine::Collision& collision) override { OnCollision(collision, true); }
    void reflect(engine::Fields& f) override;

private:
    void CollectMeshes();
    bool IsIgnoredByParent(const engine::SceneObject& o) const;
    void DeformMeshes(const glm::vec3& point, const glm::vec3& clampedForce, float radius, float k);
    void HitParts(const glm::vec3& point, const glm::vec3& clampedForce, float damage, float radius, float w,
                      float k);

    bool _IsSetUp = false;
    // Per entry of DamageableMeshes: its Verts in blocks of neighbours, so that a
    // contact visits only the blocks within its radius (Verts are moved here only;
    // a working copy assigned from outside must hold positions it had before), and
    // per vertex, in the blocks' order, the noise's sample point (the scaled x and
    // y) and its value there. A vertex is sampled where it is before each move, and
    // most hits meet vertices that have not moved since they were last sampled, so
    // the noise is worked out again only for moved ones.
    struct DentState {
        VertexBlocks Blocks;
        std::vector<glm::vec3> NoiseSamples;
    };
    std::vector<DentState> _DentStates;
    // The entry's DentState, grouped again if its Verts are another array.
    DentState& PreparedDentState(std::size_t entry);
    // DamageDistanceCurve made ready for the vertex pass, again whenever its keys change.
    engine::PreparedCurve _Falloff;
};


}  // namespace damage
