/*
 * Lays the waypoints in driving order, straight, half circle, straight back, half circle, where
 * each part omits its end point because the next part, or the loop's closure, supplies it.
 */
#include "ai_scene.h"

#include <cmath>

namespace ai_test {

std::vector<Waypoint> oval(float straight, float radius, float spacing, float straightLimit, float cornerLimit,
                           float brakeDistance, float width) {
    std::vector<Waypoint> points;
    const float pi = 3.14159265f;
    const int straightSteps = std::max(1, static_cast<int>(std::round(straight / spacing)));
    // Rounding makes the spacing approximate: radius 20 at spacing 5 gives 12.57, so 13 steps of
    // about 4.83 m.
    const int cornerSteps = std::max(2, static_cast<int>(std::round(pi * radius / spacing)));
    auto straightPart = [&](glm::vec3 from, glm::vec3 to) {
        for (int i = 0; i < straightSteps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(straightSteps);
            const float toCorner = (1 - t) * straight;
            // With a 100 m straight, spacing 10 and brakeDistance 35, the points at 70, 80 and 90
            // m get cornerLimit.
            points.push_back({from + (to - from) * t, width, width, toCorner <= brakeDistance ? cornerLimit : straightLimit});
        }
    };
    auto cornerPart = [&](glm::vec3 centre, float startAngle) {
        for (int i = 0; i < cornerSteps; ++i) {
            // The angle falls by pi, so both half circles bulge away from the straights.
            const float a = startAngle - pi * static_cast<float>(i) / static_cast<float>(cornerSteps);
            points.push_back({centre + glm::vec3(std::cos(a), 0, std::sin(a)) * radius, width, width, cornerLimit});
        }
    };
    straightPart({0, 0, 0}, {0, 0, straight});
    cornerPart({radius, 0, straight}, pi);
    straightPart({2 * radius, 0, straight}, {2 * radius, 0, 0});
    cornerPart({radius, 0, 0}, 0);
    return points;
}

}  // namespace ai_test
