/*
 * Holds the numeric, vector and hierarchy helpers, none of which keeps state between calls. The
 * global and local coordinate setters read the whole position, replace one coordinate and write it
 * back through the transform's setter, while the anchored ones assign the rectangle's field
 * directly. The shorter clamping overloads all end in the three-argument Clamp.
 */
#include "foundation/extensions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace foundation {

int MathExtentions::Repeat(int value, int minValue, int maxValue) {
    if (maxValue < minValue) return minValue;  // an empty range would step forever
    // Closed form of stepping by the width until in range; 64-bit so no step overflows.
    const std::int64_t width = static_cast<std::int64_t>(maxValue) - minValue + 1;
    std::int64_t offset = (static_cast<std::int64_t>(value) - minValue) % width;
    // A C++ remainder takes the sign of the dividend: Repeat(-7, 0, 4) has width 5 and -7 % 5 =
    // -2, which adding the width turns into 3.
    if (offset < 0) offset += width;
    return static_cast<int>(minValue + offset);
}

float MathExtentions::Repeat(float value, float minValue, float maxValue) {
    const float width = maxValue - minValue;
    // The negated comparison also catches a NaN width. Finite bounds so far apart that their
    // difference overflows to infinity answer minValue as well.
    if (!(width > 0.0f) || !std::isfinite(value) || !std::isfinite(width)) return minValue;
    // Values already in range come back bit for bit, without rounding from the arithmetic below.
    if (value >= minValue && value < maxValue) return value;
    // floor counts whole widths in both directions: in 0..360, 370 gives 1 and becomes 10, while
    // -90 gives -1 and becomes 270.
    float r = value - std::floor((value - minValue) / width) * width;
    // Rounding can land a hair outside the range; the stepping rule would not.
    if (r >= maxValue) r -= width;
    // This check comes last so that it also catches a value the subtraction above has pushed below
    // the minimum.
    if (r < minValue) r = minValue;
    return r;
}

float MathExtentions::Abs(float value) { return std::fabs(value); }
int MathExtentions::Abs(int value) { return std::abs(value); }
float MathExtentions::Clamp(float value) { return Clamp(value, 0.0f, 1.0f); }
float MathExtentions::Clamp(float value, float minValue, float maxValue) {
    // NaN fails both comparisons and is returned unchanged.
    if (value < minValue) return minValue;
    if (value > maxValue) return maxValue;
    return value;
}
float MathExtentions::AbsClamp(float value) { return Clamp(std::fabs(value)); }
float MathExtentions::AbsClamp(float value, float minValue, float maxValue) {
    return Clamp(std::fabs(value), minValue, maxValue);
}
int MathExtentions::ToInt(float value) {
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return static_cast<int>(std::nearbyint(value));
}

glm::vec3 VectorExtentions::ZeroHeight(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

// Exact solution of a chase in which the position closes in on a target moving in a straight line
// from its old to its current place during the step. Here t is the distance the follower settles
// at behind the target, and f is how far the start is from that settled state, which fades by
// exp(-k). With start and old target at 0, current target at 1 and k = 1, both t and f are 1 and
// the result is 1 - 1 + 0.37 = 0.37.
glm::vec3 VectorExtentions::SuperSmoothLerp(const glm::vec3& currentPos, const glm::vec3& targetOldPos,
                                            const glm::vec3& targetCurrentPos, float time, float speed) {
    const float k = time * speed;
    // A negative, NaN or infinite k takes this way out too, jumping straight to the target.
    if (!(k > 0.0f) || !std::isfinite(k)) return targetCurrentPos;  // 0 / 0 otherwise
    const glm::vec3 t = (targetCurrentPos - targetOldPos) / k;
    const glm::vec3 f = currentPos - targetOldPos + t;
    return targetCurrentPos - t + f * std::exp(-k);
}

void OtherExtentions::SetActive(engine::Component& component, bool value) { component.object().setActive(value); }

void OtherExtentions::SetLayerRecursively(engine::SceneObject& object, int layer) {
    object.setLayer(layer);
    for (engine::Transform* child : object.transform().children()) SetLayerRecursively(child->object(), layer);
}

void TransformExtensions::SetGlobalX(engine::Transform& tr, float value) {
    glm::vec3 p = tr.position();
    p.x = value;
    tr.setPosition(p);
}
void TransformExtensions::SetGlobalY(engine::Transform& tr, float value) {
    glm::vec3 p = tr.position();
    p.y = value;
    tr.setPosition(p);
}
void TransformExtensions::SetGlobalZ(engine::Transform& tr, float value) {
    glm::vec3 p = tr.position();
    p.z = value;
    tr.setPosition(p);
}
void TransformExtensions::SetLocalX(engine::Transform& tr, float value) {
    glm::vec3 p = tr.localPosition();
    p.x = value;
    tr.setLocalPosition(p);
}
void TransformExtensions::SetLocalY(engine::Transform& tr, float value) {
    glm::vec3 p = tr.localPosition();
    p.y = value;
    tr.setLocalPosition(p);
}
void TransformExtensions::SetLocalZ(engine::Transform& tr, float value) {
    glm::vec3 p = tr.localPosition();
    p.z = value;
    tr.setLocalPosition(p);
}
void TransformExtensions::SetAnchoredX(engine::RectTransform& rect, float value) { rect.anchoredPosition3D.x = value; }
void TransformExtensions::SetAnchoredY(engine::RectTransform& rect, float value) { rect.anchoredPosition3D.y = value; }
void TransformExtensions::SetAnchoredZ(engine::RectTransform& rect, float value) { rect.anchoredPosition3D.z = value; }

bool TransformExtensions::CheckParent(const engine::Transform& tr, const engine::Transform& parent) {
    // Climbs from the child and compares addresses, so the cost depends on the depth of tr and not
    // on how many objects lie below parent.
    for (const engine::Transform* t = tr.parent(); t; t = t->parent())
        if (t == &parent) return true;
    return false;
}

}  // namespace foundation
