#include "damage/damageable_object.h"

#include <algorithm>

#include "foundation/extensions.h"

namespace damage {

engine::MeshFilter* DamageableObject::MeshFilter() {
    if (!_MeshFilter) _MeshFilter = engine::Handle<engine::MeshFilter>(object().getComponent<engine::MeshFilter>());
    return _MeshFilter.get();
}

glm::vec3 DamageableObject::LocalCenterPoint() {
    engine::MeshFilter* filter = MeshFilter();
    if (!filter) return glm::vec3(0.0f);
    if (!_LocalCenterPoint) {
        const engine::MeshPtr& mesh = filter->sharedMesh();
        glm::vec3 sum(0.0f);
        // A mesh without vertices would divide 0 by 0: its centre is the origin.
        if (mesh && !mesh->vertices.empty()) {
            for (const auto& v : mesh->vertices) sum += v;
            sum /= static_cast<float>(mesh->vertices.size());
        }
        _LocalCenterPoint = sum;
    }
    return *_LocalCenterPoint;
}

float DamageableObject::GetClampedDamage(float damage) const {
    // NaN and negative values do nothing, and a negative cap never turns a hit
    // into healing.
    if (!(damage > 0)) return 0;
    return foundation::MathExtentions::Clamp(damage, 0.0f, std::max(MaxDamage, 0.0f));
}

void DamageableObject::InitDamageObject() {
    if (_IsInited) return;
    _IsInited = true;
    _InitHealth = Health;
    _HealthPercent = 1;
}

void DamageableObject::SetDamage(float damage) {
    damage = GetClampedDamage(damage);
    if (IsDead()) return;
    Health -= damage;
    // A part set up with no health has no 100 % to measure against.
    _HealthPercent = _InitHealth > 0 ? foundation::MathExtentions::Clamp(Health / _InitHealth) : 0.0f;
    foundation::SafeInvoke(OnChangeHealthAction, -damage);
    if (IsDead()) {
        foundation::SafeInvoke(OnDeathAction);
        DoDeath();
    }
}

void DamageableObject::Kill() {
    if (IsDead()) return;
    foundation::SafeInvoke(OnChangeHealthAction, -Health);
    _HealthPercent = 0;
    Health = 0;
    foundation::SafeInvoke(OnDeathAction);
    DoDeath();
}

void MoveableDO::MoveObject(const glm::vec3& damageVelocity) {
    transform().setLocalPosition(transform().localPosition() + damageVelocity);
}

void DamageableObjectData::ApplyDamage() {
    if (Damage > 0 && DamageableObject) DamageableObject->SetDamage(Damage);
    Damage = 0;
}

}  // namespace damage
