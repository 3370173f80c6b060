#pragma once
// A ribbon along the path its object moved: the object's world position is
// recorded every frame it has moved at least `minVertexDistance`, each point
// lives `time` seconds, and the ribbon is drawn flat, facing up, across the
// path (tyre marks on the road), coloured and faded by the points' age.
//
// While `emitting` is off no points are recorded and the points already there
// keep ageing; when it comes back on the ribbon starts a new piece instead of
// bridging the gap. Clear() erases every point.

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/animation_curve.h"
#include "engine/core/reflection.h"
#include "engine/render/color_gradient.h"
#include "engine/render/renderer.h"

namespace engine {

struct TrailPoint {
    glm::vec3 position{0.0f};  // world space
    float age = 0.0f;          // seconds
    bool startsPiece = false;  // not joined to the point before it
};

class TrailRenderer : public Renderer {
    SANDBOX_COMPONENT(TrailRenderer)
public:
    float time = 5.0f;               // seconds a point lives
    float minVertexDistance = 0.1f;  // metres between recorded points
    float width = 0.2f;              // metres across
    AnimationCurve widthOverAge;     // multiplies the width over age / time; empty = 1
    ColorGradient colorOverAge;      // colour and alpha over age / time; empty = white
    bool emitting = true;

    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }
    const std::vector<TrailPoint>& points() const { return points_; }
    // The object's current position, drawn as the ribbon's live end while
    // emitting; nullopt otherwise.
    std::optional<glm::vec3> head() const;

    // Ages the points by dt seconds, drops the expired ones and records the
    // object's position (the after-frame callback does this every frame).
    void advance(float dt);

    std::optional<Bounds> worldBounds() const override;
    void reflect(Fields& f) override;
    void onEnable() override;
    void onAfterFrame() override;

private:
    std::vector<TrailPoint> points_;  // oldest first
    bool wasEmitting_ = false;
};

}  // namespace engine
