#pragma once
// The outer skin of a procedural car as a smooth surface over two parameters:
// z along the car and u round each cross-section (0 under the middle, 0.25 the
// right flank, 0.5 the roof line, 0.75 the left flank). The nose and tail faces
// are part of the same surface: z beyond the body's ends walks in from the end
// section's outline to its centre, so parts can sit on the end faces too.
//
// Every piece of a breakable car (shell, panels, glass, lamps) is sampled from
// this one surface, which is what makes them fit flush.

#include <vector>

#include <glm/glm.hpp>

#include "vehicle/models/car_model.h"

namespace vehicle {

class CarBodySurface {
public:
    // Parameter depth of each end face beyond the body's ends.
    static constexpr float kCapDepth = 0.3f;

    explicit CarBodySurface(const CarShape& shape);

    const CarShape& shape() const { return shape_; }
    float front() const { return front_; }  // z of the nose
    float back() const { return back_; }    // z of the tail
    float zMin() const { return back_ - kCapDepth; }
    float zMax() const { return front_ + kCapDepth; }

    // Point of the skin; u wraps round, z is limited to [zMin, zMax].
    glm::vec3 point(float z, float u) const;
    // Unit normal pointing out of the body.
    glm::vec3 normal(float z, float u) const;

private:
    glm::vec3 sidePoint(float z, float u) const;  // z within [back, front]
    glm::vec3 endCentre(bool frontEnd) const;

    CarShape shape_;
    float front_, back_;
    std::vector<glm::vec2> top_, bottom_;  // side-view profiles: (z, height)
    glm::vec3 frontCentre_{0.0f}, backCentre_{0.0f};
};

}  // namespace vehicle
