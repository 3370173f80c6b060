// The procedural car models have the size of their shape and enough vertices
// for deformation, with every triangle valid and facing outward.

#include <gtest/gtest.h>

#include "vehicle/models/car_model.h"

using namespace vehicle;

namespace {

// Signed volume of a closed mesh: positive when every triangle's
// cross(b - a, c - a) points out of the surface, the winding our meshes use.
double signedVolume(const engine::Mesh& m) {
    double v = 0;
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const glm::dvec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

TEST(CarModel, BodiesMatchTheirShapeAndAreDenseEnough) {
    for (const CarShape& shape : {CarShape::hatchback(), CarShape::sportscar()}) {
        const auto body = makeCarBody(shape);
        EXPECT_GE(body->vertices.size(), 4000u);
        EXPECT_EQ(body->dropInvalidTriangles(), 0u);
        const auto size = body->bounds().size();
        EXPECT_NEAR(size.z, shape.length, 0.01f);
        EXPECT_NEAR(size.x, shape.width, 0.05f);
        EXPECT_NEAR(body->bounds().max().y, shape.roofHeight, 0.05f);
        EXPECT_NEAR(body->bounds().min().y, shape.clearance, 0.01f);
        EXPECT_GT(signedVolume(*body), shape.length * shape.width * 0.5);
    }
}

TEST(CarModel, WheelHasItsRadiusAndWidthAlongTheAxle) {
    const auto wheel = makeCarWheel(0.31f, 0.2f);
    const auto size = wheel->bounds().size();
    EXPECT_NEAR(size.y, 0.62f, 0.01f);
    EXPECT_NEAR(size.z, 0.62f, 0.01f);
    EXPECT_NEAR(size.x, 0.2f, 0.01f);
    EXPECT_EQ(wheel->dropInvalidTriangles(), 0u);
    EXPECT_GT(signedVolume(*wheel), 0.0);
}

}  // namespace
