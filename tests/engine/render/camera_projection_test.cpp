// Camera conventions: +Z forward, +X to the right of the screen, viewports
// with the origin at the bottom left, and screen points and rays agreeing.

#include <gtest/gtest.h>

#include "render_scene.h"

using namespace engine;

namespace {

// Adds nothing to the shared scene fixture but a suite name; camera() and screenSize() come from
// the base. The screen is 1000 x 500 pixels, as the expected values below show.
class CameraProjection : public render_test::RenderScene {};

struct ProjectionCase {
    const char* name;
    glm::vec3 world;
    glm::vec2 expectSide;  // sign of the offset from the viewport centre (0: on it)
};

TEST_F(CameraProjection, WorldDirectionsLandOnTheMatchingSideOfTheScreen) {
    const ProjectionCase cases[] = {
        {"ahead", {0, 0, 10}, {0, 0}},   {"right", {3, 0, 10}, {1, 0}}, {"left", {-3, 0, 10}, {-1, 0}},
        {"up", {0, 3, 10}, {0, 1}},      {"down", {0, -3, 10}, {0, -1}},
    };
    Camera* cam = camera({0, 0, 0});
    const glm::vec2 centre(500, 250);
    for (const auto& c : cases) {
        const glm::vec3 s = cam->worldToScreen(c.world, screenSize());
        // z is the depth along the view direction, not the distance to the point: {3, 0, 10} is
        // about 10.44 away but still gives 10.
        EXPECT_NEAR(s.z, 10.0f, 1e-4f) << c.name;
        for (int axis = 0; axis < 2; ++axis) {
            const float offset = s[axis] - centre[axis];
            if (c.expectSide[axis] == 0.0f) {
                EXPECT_NEAR(offset, 0.0f, 1e-2f) << c.name;
            } else {
                // Multiplying by the expected sign makes a correct offset positive on either side,
                // and it must be more than one pixel.
                EXPECT_GT(offset * c.expectSide[axis], 1.0f) << c.name;
            }
        }
    }
    EXPECT_LT(cam->worldToScreen({0, 0, -4}, screenSize()).z, 0.0f) << "behind the camera";
}

TEST_F(CameraProjection, TopOfTheViewIsHalfTheFieldOfViewUp) {
    Camera* cam = camera({0, 0, 0});
    cam->fieldOfView = 90.0f;
    // The point lies 45 degrees up, exactly half of the 90 degree vertical field of view, so it
    // lands on the top edge: 250 + 250 = 500.
    const glm::vec3 s = cam->worldToScreen({0, 10, 10}, screenSize());
    EXPECT_NEAR(s.y, 500.0f, 1e-2f);
}

TEST_F(CameraProjection, RaysThroughScreenPointsHitWhatIsDrawnThere) {
    Camera* cam = camera({2, 3, -4}, {0.2f, -0.3f, 1.0f});
    // The lower right quarter, pixels 500 to 1000 across and 0 to 250 up, so both conversions must
    // apply the viewport's offset as well as its size.
    cam->viewport = Rect(0.5f, 0.0f, 0.5f, 0.5f);
    for (const glm::vec3 world : {glm::vec3(2, 1, 6), glm::vec3(5, 0, 12), glm::vec3(0, 2, 3)}) {
        const glm::vec3 s = cam->worldToScreen(world, screenSize());
        const Ray ray = cam->rayThroughScreen(glm::vec2(s), screenSize());
        const glm::vec3 toPoint = world - ray.origin;
        // The dot product is a length along the ray only while the direction has length 1, which
        // is why that is checked too.
        const glm::vec3 closest = ray.origin + ray.direction * glm::dot(toPoint, ray.direction);
        EXPECT_LT(glm::length(closest - world), 1e-2f);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    }
}

TEST_F(CameraProjection, ViewportsArePlacedFromTheLowerLeft) {
    Camera* cam = camera({0, 0, 0});
    cam->viewport = Rect(0.0f, 0.5f, 1.0f, 0.5f);
    EXPECT_EQ(cam->viewportPixels(screenSize()), Rect(0, 250, 1000, 250));
    EXPECT_FLOAT_EQ(cam->aspect(screenSize()), 4.0f);
    // The viewport covers 250 to 500 in height, so a point straight ahead lands in its middle: 250
    // + 125 = 375.
    EXPECT_NEAR(cam->worldToScreen({0, 0, 10}, screenSize()).y, 375.0f, 1e-2f);
    cam->viewport = Rect(-0.5f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(cam->viewportPixels(screenSize()), Rect(0, 0, 500, 500)) << "clipped to the screen";
    cam->viewport = Rect(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(cam->aspect(screenSize()), 1.0f) << "an empty viewport gives no division by zero";
}

TEST_F(CameraProjection, ScaleOnTheTransformDoesNotDistortTheView) {
    Camera* cam = camera({0, 0, 0});
    const glm::vec3 before = cam->worldToScreen({3, 1, 10}, screenSize());
    // An uneven scale would stretch the picture if the view matrix were taken from the whole
    // transform; only position and rotation may count.
    cam->transform().setLocalScale({2, 0.5f, 3});
    const glm::vec3 after = cam->worldToScreen({3, 1, 10}, screenSize());
    EXPECT_NEAR(before.x, after.x, 1e-3f);
    EXPECT_NEAR(before.y, after.y, 1e-3f);
}

}  // namespace
