#include "camera/bonnet_model.h"

#include <algorithm>

#include "scenery/low_poly_builder.h"

namespace camera {

float highestBetween(const std::vector<glm::vec3>& points, float halfWidth, float z0, float z1, float fallback, float ceiling) {
    bool found = false;
    float top = fallback;
    for (const glm::vec3& p : points) {
        if (std::abs(p.x) > halfWidth || p.z < std::min(z0, z1) || p.z > std::max(z0, z1) || p.y >= ceiling) continue;
        top = found ? std::max(top, p.y) : p.y;
        found = true;
    }
    return top;
}

engine::MeshPtr makeBonnetAndDashboard(const BonnetShape& s) {
    scenery::LowPolyBuilder b(2);
    const glm::vec3 e = s.eye;
    const float width = std::max(0.8f, s.car.extents.x * 2.0f);
    const float front = s.car.center.z + s.car.extents.z;

    // The dashboard across the car under the windscreen, with a dark vent strip
    // along its far edge.
    const float dashTop = std::clamp(s.scuttle + 0.03f, e.y - 0.45f, e.y - 0.15f);
    const float dashNear = e.z + kDashboardNear, dashFar = e.z + kDashboardFar;
    b.box(0, {0, dashTop - 0.15f, (dashNear + dashFar) * 0.5f}, {width * 0.82f, 0.3f, dashFar - dashNear}, true);
    b.box(1, {0, dashTop + 0.006f, dashFar - 0.07f}, {width * 0.7f, 0.012f, 0.06f});
    // The instruments' housing: a hood on the dashboard in front of the eye, its
    // dials facing back at the driver.
    const float hoodNear = dashNear + 0.08f;
    b.box(0, {0, dashTop + 0.05f, hoodNear + 0.1f}, {0.4f, 0.1f, 0.2f});
    for (float x : {-0.09f, 0.09f}) b.box(1, {x, dashTop + 0.045f, hoodNear - 0.004f}, {0.15f, 0.07f, 0.008f}, true);

    // The bonnet's rear part, from the foot of the windscreen to near the nose,
    // falling towards the front like the car's own and just above it.
    const float zs = dashFar + 0.05f, ze = std::max(zs + 0.3f, front - 0.15f);
    const float y0 = std::min(s.bonnetNear + 0.02f, dashTop - 0.02f), y1 = std::min(s.bonnetFar + 0.02f, y0);
    const float w0 = width * 0.46f, w1 = width * 0.42f, drop = 0.08f;
    b.quad(0, {-w0, y0, zs}, {w0, y0, zs}, {w1, y1, ze}, {-w1, y1, ze}, {0, 1, 0});
    b.quad(0, {w0, y0, zs}, {w0, y0 - drop, zs}, {w1, y1 - drop, ze}, {w1, y1, ze}, {1, 0, 0});
    b.quad(0, {-w0, y0, zs}, {-w0, y0 - drop, zs}, {-w1, y1 - drop, ze}, {-w1, y1, ze}, {-1, 0, 0});
    b.quad(0, {-w1, y1, ze}, {w1, y1, ze}, {w1, y1 - drop, ze}, {-w1, y1 - drop, ze}, {0, 0, 1});
    return b.build("bonnet_view");
}

}  // namespace camera
