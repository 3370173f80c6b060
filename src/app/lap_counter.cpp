/*
 * Finds where a car's path between two position samples cuts the start line's plane and keeps the
 * times of the crossings that count. Each update compares the new sample with the stored one, so
 * samples must come in time order.
 */
#include "app/lap_counter.h"

#include <cmath>

namespace app {

LapGate LapGate::at(const glm::vec3& position, const glm::quat& rotation, float width, float height) {
    LapGate g;
    g.origin = position;
    glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    f.y = 0;
    const float len = glm::length(f);
    // A forward axis pointing straight up or down has no flat part to normalise, so +Z stands in.
    g.forward = len > 1e-6f ? f / len : glm::vec3(0, 0, 1);
    // Right of forward in our frame: a positive turn about up takes +Z to +X.
    g.right = glm::vec3(g.forward.z, 0, -g.forward.x);
    g.halfWidth = width * 0.5f;
    g.height = height;
    return g;
}

bool LapCounter::update(double time, const glm::vec3& position) {
    if (!hasPrevious_) {
        hasPrevious_ = true;
        previous_ = position;
        previousTime_ = time;
        return false;
    }
    const float before = glm::dot(previous_ - gate_.origin, gate_.forward);
    const float after = glm::dot(position - gate_.origin, gate_.forward);
    const glm::vec3 from = previous_;
    const double fromTime = previousTime_;
    previous_ = position;
    previousTime_ = time;
    const bool forward = before < 0 && after >= 0;
    const bool backward = before >= 0 && after < 0;
    if (!forward && !backward) return false;
    // Where the step met the line's plane: only within the gate does it count.
    const float t = before / (before - after);
    const glm::vec3 p = from + (position - from) * t - gate_.origin;
    if (std::fabs(glm::dot(p, gate_.right)) > gate_.halfWidth || std::fabs(p.y) > gate_.height) return false;
    if (backward) {
        ++owed_;
        return false;
    }
    if (owed_ > 0) {
        --owed_;
        return false;
    }
    crossings_.push_back(fromTime + (time - fromTime) * static_cast<double>(t));
    return true;
}

std::vector<double> LapCounter::lapTimes() const {
    std::vector<double> laps;
    // Crossings at 5, 65.5 and 125 give laps of 60.5 and 59.5; fewer than two give none.
    for (std::size_t i = 1; i < crossings_.size(); ++i) laps.push_back(crossings_[i] - crossings_[i - 1]);
    return laps;
}

}  // namespace app
