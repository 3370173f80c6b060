/*
 * Records where the object has been as a list of ageing points, oldest first, and reports the box
 * the ribbon fills. After a frame, advance() ages the points, drops the expired prefix and then
 * records the current position. wasEmitting_ carries over between frames whether the last point
 * may be joined to the next.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/time.h"

namespace engine {

void TrailRenderer::reflect(Fields& f) {
    Renderer::reflect(f);
    f("time", time);
    f("minVertexDistance", minVertexDistance);
    f("width", width);
    f("widthOverAge", widthOverAge);
    f("colorOverAge", colorOverAge);
    f("emitting", emitting);
}

void TrailRenderer::Clear() {
    points_.clear();
    wasEmitting_ = false;
}

void TrailRenderer::onEnable() {
    Renderer::onEnable();
    // Whatever happened while switched off is not part of the path.
    wasEmitting_ = false;
}

void TrailRenderer::onAfterFrame() { advance(Time::deltaTime()); }

std::optional<glm::vec3> TrailRenderer::head() const {
    if (!emitting) return std::nullopt;
    return transform().position();
}

void TrailRenderer::advance(float dt) {
    if (std::isfinite(dt) && dt > 0.0f) {
        for (TrailPoint& p : points_) p.age += dt;
    }
    // An infinite or NaN time becomes the largest float, so points practically never expire; a
    // negative one becomes 0, which expires every point.
    const float life = std::isfinite(time) ? std::max(0.0f, time) : std::numeric_limits<float>::max();
    // Oldest first, so the expired ones are a prefix.
    const auto firstAlive = std::find_if(points_.begin(), points_.end(), [life](const TrailPoint& p) { return p.age < life; });
    points_.erase(points_.begin(), firstAlive);
    // The new front may have lost its predecessor, so it must not be joined backwards.
    if (!points_.empty()) points_.front().startsPiece = true;

    if (!emitting || life <= 0.0f) {
        wasEmitting_ = false;
        return;
    }
    const glm::vec3 here = transform().position();
    // Returns with wasEmitting_ unchanged, so a trail that was running stays joined once the
    // position is finite again.
    if (!std::isfinite(here.x) || !std::isfinite(here.y) || !std::isfinite(here.z)) return;
    const float spacing = std::isfinite(minVertexDistance) ? std::max(0.0f, minVertexDistance) : 0.0f;
    // After a pause the point is recorded whatever the distance, as the start of a new piece.
    if (!wasEmitting_ || points_.empty()) {
        points_.push_back({here, 0.0f, true});
    } else if (glm::length(here - points_.back().position) >= spacing) {
        points_.push_back({here, 0.0f, false});
    }
    wasEmitting_ = true;
}

std::optional<Bounds> TrailRenderer::worldBounds() const {
    const auto live = head();
    if (points_.empty() && !live) return std::nullopt;
    // Starts inverted so that the first position replaces both corners.
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(-std::numeric_limits<float>::max());
    for (const TrailPoint& p : points_) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    if (live) {
        lo = glm::min(lo, *live);
        hi = glm::max(hi, *live);
    }
    float widest = std::isfinite(width) ? std::abs(width) : 0.0f;
    if (!widthOverAge.keys.empty()) {
        float most = 0.0f;
        // Takes the largest key magnitude: width 0.2 with keys 1 and -3 gives 0.6.
        for (const Keyframe& k : widthOverAge.keys) most = std::max(most, std::abs(k.value));
        widest *= most;
    }
    // Half the width lies on either side of the path; the extra 0.01 keeps the box from being
    // flat.
    const glm::vec3 pad(widest * 0.5f + 0.01f);
    return Bounds::fromMinMax(lo - pad, hi + pad);
}

}  // namespace engine
