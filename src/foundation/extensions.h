#pragma once
// Stateless helpers used across the game: numeric wrapping and clamping, two
// vector operations, raising events only when somebody listens, layer masks,
// switching objects, writing one coordinate of a transform, appending to arrays.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/layer_mask.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace foundation {

struct MathExtentions {
    // Wraps into the closed range [minValue, maxValue]: Repeat(5, 0, 4) = 0, Repeat(-1, 0, 4) = 4.
    // An empty range (max < min) answers minValue.
    static int Repeat(int value, int minValue, int maxValue);
    // Wraps into the half-open range [minValue, maxValue). An empty range
    // (max <= min) or a value that is not finite answers minValue.
    static float Repeat(float value, float minValue, float maxValue);
    static float Abs(float value);
    static int Abs(int value);
    static float Clamp(float value);  // to [0, 1]
    static float Clamp(float value, float minValue, float maxValue);
    static float AbsClamp(float value);  // |value| to [0, 1]
    static float AbsClamp(float value, float minValue, float maxValue);
    // Nearest integer, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static int ToInt(float value);
};

struct VectorExtentions {
    // (x, 0, z): the direction projected on the ground plane.
    static glm::vec3 ZeroHeight(const glm::vec3& v);
    // Follows a moving target without lag build-up; time * speed should be positive.
    // With time * speed = 0 the answer is the target's current position.
    static glm::vec3 SuperSmoothLerp(const glm::vec3& currentPos, const glm::vec3& targetOldPos,
                                     const glm::vec3& targetCurrentPos, float time, float speed);
};

// Every event is raised through SafeInvoke: with nobody listening it does nothing.
struct ActionExtentions {
    template <class... Args, class... Given>
    static void SafeInvoke(const engine::Event<Args...>& action, Given&&... args) {
        if (action.hasListeners()) action.invoke(std::forward<Given>(args)...);
    }
};
template <class... Args, class... Given>
void SafeInvoke(const engine::Event<Args...>& action, Given&&... args) {
    ActionExtentions::SafeInvoke(action, std::forward<Given>(args)...);
}

struct MaskExtentions {
    // Bit number `layer` (0..31) of the mask; layers outside that range are never in it.
    static bool LayerInMask(engine::LayerMask mask, int layer) { return mask.contains(layer); }
};

struct OtherExtentions {
    // Switches the whole object that carries the component on or off.
    static void SetActive(engine::Component& component, bool value);
    // The object first, then each child in order, depth first.
    static void SetLayerRecursively(engine::SceneObject& object, int layer);
};

struct TransformExtensions {
    static void SetGlobalX(engine::Transform& tr, float value);
    static void SetGlobalY(engine::Transform& tr, float value);
    static void SetGlobalZ(engine::Transform& tr, float value);
    static void SetLocalX(engine::Transform& tr, float value);
    static void SetLocalY(engine::Transform& tr, float value);
    static void SetLocalZ(engine::Transform& tr, float value);
    static void SetAnchoredX(engine::RectTransform& rect, float value);
    static void SetAnchoredY(engine::RectTransform& rect, float value);
    static void SetAnchoredZ(engine::RectTransform& rect, float value);
    // True when `parent` is a strict ancestor of `tr` (tr itself never counts).
    static bool CheckParent(const engine::Transform& tr, const engine::Transform& parent);
};

struct ArrayExtentions {
    // A new array: the old elements in order, then `item`. A missing array gives {item}.
    template <class T>
    static std::vector<T> Add(const std::vector<T>* array, const T& item) {
        std::vector<T> out;
        if (array) {
            out.reserve(array->size() + 1);
            out = *array;
        }
        out.push_back(item);
        return out;
    }
    template <class T>
    static std::vector<T> Add(const std::vector<T>& array, const T& item) {
        return Add(&array, item);
    }
};

}  // namespace foundation
