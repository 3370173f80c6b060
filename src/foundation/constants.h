#pragma once
// Speed conversion factors and small value types shared by every subsystem.

#include <string>

#include "engine/core/reflection.h"

namespace foundation {

struct C {
    static constexpr float MPHMult = 2.236936330795288f;  // metres per second to miles per hour
    static constexpr float KPHMult = 3.6f;                // metres per second to kilometres per hour (3.5999999...)
};

// A layer index 0..31 (a detached part's layer after it falls off, for example).
struct Layer {
    int value = 0;
    constexpr Layer() = default;
    constexpr Layer(int v) : value(v) {}
    constexpr operator int() const { return value; }
};

// A scene chosen in the editor: only the name is read at run time.
struct SceneField {
    std::string SceneAsset;  // editor-side reference; may be empty at run time
    std::string SceneName;
    operator const std::string&() const { return SceneName; }
};

// Layout hints for the scene editor's inspector; they change nothing at run time.
struct FoldoutAttribute {
    std::string Name;
    bool Foldout = false;
};
struct HideInInspectorIf {
    std::string PropertyToCheck;
    bool HideInInspector = true;
};
struct ShowInInspectorIf : HideInInspectorIf {
    explicit ShowInInspectorIf(std::string property) : HideInInspectorIf{std::move(property), false} {}
};

}  // namespace foundation

namespace engine {

// A layer reads from its integer, or {"value": n}.
template <>
struct FieldTraits<foundation::Layer> {
    static void read(foundation::Layer& v, const Json& j, ReadContext& ctx);
    static Json write(const foundation::Layer& v) { return v.value; }
};

// A scene field reads from a scene name, or {"SceneName": name}.
template <>
struct FieldTraits<foundation::SceneField> {
    static void read(foundation::SceneField& v, const Json& j, ReadContext& ctx);
    static Json write(const foundation::SceneField& v) { return v.SceneName; }
};

}  // namespace engine
