#pragma once
// A vehicle part that can be worn down and destroyed (wheels, engine block,
// glass, lamps): health, a cap on the damage of one hit, events for health
// changes and death, and a death reaction each kind of part fills in.

#include <limits>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/field_rules.h"
#include "engine/core/reflection.h"
#include "engine/mesh/mesh_filter.h"

namespace damage {

class DamageableObject : public engine::Component {
    SANDBOX_COMPONENT(DamageableObject)
public:
    float Health = 100;                                       // dead at <= 0; may go below 0
    float MaxDamage = std::numeric_limits<float>::infinity();  // largest damage one SetDamage subtracts
    engine::Event<float> OnChangeHealthAction;                // the (negative) change of each accepted hit
    engine::Event<> OnDeathAction;                            // once, when the part dies

    bool IsInited() const { return _IsInited; }
    float InitHealth() const { return _InitHealth; }        // health at initialisation: the 100 % reference
    float HealthPercent() const { return _HealthPercent; }  // Health / InitHealth limited to [0, 1]
    bool IsDead() const { return Health <= 0; }

    // The mesh filter of the part's own object (cached; may be null).
    engine::MeshFilter* MeshFilter();
    // Mean of the shared mesh's vertices in mesh space, cached on first use; the
    // origin without a mesh filter (not cached), or when the mesh has no vertex.
    glm::vec3 LocalCenterPoint();

    float GetClampedDamage(float damage) const;
    virtual void InitDamageObject();
    virtual void SetDamage(float damage);
    void Kill();
    virtual void DoDeath() {}

    void onCreate() override { InitDamageObject(); }
    void reflect(engine::Fields& f) override {
        // A part starts with some health and not absurdly much: below 0 it would be dead
        // before any hit, and past 1e9 no crash could ever dent it.
        f.checked<engine::Between<0, 1000000000>>("Health", Health);
        f("MaxDamage", MaxDamage);
    }

protected:
    bool _IsInited = false;
    float _InitHealth = 0;
    float _HealthPercent = 0;
    engine::Handle<engine::MeshFilter> _MeshFilter;
    std::optional<glm::vec3> _LocalCenterPoint;
};

// A damageable part that deformation may also shift in place (wheels are).
class MoveableDO : public DamageableObject {
    SANDBOX_COMPONENT(MoveableDO)
public:
    // Adds the vector to the part's local position.
    void MoveObject(const glm::vec3& damageVelocity);
};

// The largest damage one collision deals to one part, applied once.
struct DamageableObjectData {
    engine::Handle<damage::DamageableObject> DamageableObject;
    float Damage = 0;

    DamageableObjectData() = default;
    explicit DamageableObjectData(damage::DamageableObject* part) : DamageableObject(part) {}
    void TrySetMaxDamage(float damage) {
        if (damage > Damage) Damage = damage;
    }
    // Damages the part by the recorded amount if positive (and the part still
    // exists); the record is empty afterwards in every case.
    void ApplyDamage();
};

// One damaging contact, filled by the deformation.
struct DamageData {
    glm::vec3 DamagePoint{0.0f};    // world position of the contact
    glm::vec3 DamageForce{0.0f};    // impact vector applied by the deformation
    glm::vec3 SurfaceNormal{0.0f};  // contact normal
    float MassFactor = 0;           // weight of the hit from the two bodies' mass ratio
};

}  // namespace damage
