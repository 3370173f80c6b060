#pragma once
// Counts a car's laps at a start line: a vertical gate across the road that a
// car completes a crossing of when it passes from behind the line to in front of
// it (in the driving direction) within the gate's width and height. Driving back
// over the line leaves a crossing owed, so reversing over it and forward again,
// or wobbling on it, never counts a lap. The grid stands behind the line: the
// first crossing starts the first lap, each later one completes a lap.

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace app {

struct LapGate {
    glm::vec3 origin{0.0f};          // centre of the line on the road
    glm::vec3 forward{0, 0, 1};      // driving direction, horizontal, unit
    glm::vec3 right{1, 0, 0};        // across the road, unit
    float halfWidth = 10.0f;         // metres either side of the centre
    float height = 4.0f;             // metres above the centre (and as far below)

    // A gate at a start line object: its position, its rotation's forward axis
    // laid flat, `width` across.
    static LapGate at(const glm::vec3& position, const glm::quat& rotation, float width, float height);
};

class LapCounter {
public:
    explicit LapCounter(const LapGate& gate) : gate_(gate) {}

    // One position sample at game time `time`; true when it completed a crossing
    // in the driving direction that counts.
    bool update(double time, const glm::vec3& position);

    // Crossings that count, at their interpolated times.
    const std::vector<double>& crossings() const { return crossings_; }
    int lapsCompleted() const { return crossings_.empty() ? 0 : static_cast<int>(crossings_.size()) - 1; }
    std::vector<double> lapTimes() const;

private:
    LapGate gate_;
    bool hasPrevious_ = false;
    glm::vec3 previous_{0.0f};
    double previousTime_ = 0;
    int owed_ = 0;  // backward crossings not yet made good
    std::vector<double> crossings_;
};

}  // namespace app
