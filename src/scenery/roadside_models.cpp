/*
 * Assembles the roadside models from boxes, one tapered pole and one extruded profile. Each maker
 * clamps its sizes, fills a local LowPolyBuilder and returns the mesh from build(). The single
 * marker post and the row share addMarkerPost(), so a change there shows in both.
 */
#include "scenery/roadside_models.h"

#include <algorithm>

#include "scenery/low_poly_builder.h"

namespace scenery {

namespace {

void addMarkerPost(LowPolyBuilder& b, const glm::vec3& at, float height) {
    // At height 1 the post runs from 0 to 0.76, the band to 0.94 and the cap to 1. The height must
    // exceed 0.24 or the lower box turns inside out; both callers clamp it to at least 0.3.
    const float band = 0.18f, bandTop = height - 0.06f;
    // The post, cut where the band goes so the two never fight over the same pixels.
    b.box(0, at + glm::vec3(0, (bandTop - band) * 0.5f, 0), {0.1f, bandTop - band, 0.1f});
    b.box(0, at + glm::vec3(0, (height + bandTop) * 0.5f, 0), {0.1f, height - bandTop, 0.1f});
    b.box(1, at + glm::vec3(0, bandTop - band * 0.5f, 0), {0.11f, band, 0.11f});
}

}  // namespace

engine::MeshPtr makeMarkerPost(float height) {
    LowPolyBuilder b(2);
    addMarkerPost(b, glm::vec3(0.0f), std::clamp(height, 0.3f, 5.0f));
    return b.build("scenery_marker_post");
}

engine::MeshPtr makeMarkerPostRow(int count, float spacing, float height) {
    count = std::clamp(count, 1, 64);
    spacing = std::clamp(spacing, 0.5f, 500.0f);
    LowPolyBuilder b(2);
    // The row starts at the origin and is not centred: 10 posts spaced 25 apart end at z = 225.
    for (int i = 0; i < count; ++i) addMarkerPost(b, {0.0f, 0.0f, spacing * static_cast<float>(i)}, std::clamp(height, 0.3f, 5.0f));
    return b.build("scenery_marker_post_row");
}

engine::MeshPtr makeSignBoard(float width, float height, float clearance) {
    width = std::clamp(width, 0.3f, 12.0f);
    height = std::clamp(height, 0.2f, 6.0f);
    clearance = std::clamp(clearance, 0.0f, 8.0f);
    LowPolyBuilder b(2);
    const float poleX = width * 0.35f, top = clearance + height;
    // The poles span z -0.10 to -0.02 and the board's back is at -0.025, so they just enter the
    // board without showing through its front.
    for (float x : {-poleX, poleX}) b.box(0, {x, top * 0.5f, -0.06f}, {0.08f, top, 0.08f});
    b.box(1, {0, clearance + height * 0.5f, 0}, {width, height, 0.05f}, true);
    return b.build("scenery_sign");
}

engine::MeshPtr makeConcreteBarrier(float length) {
    length = std::clamp(length, 0.5f, 50.0f);
    LowPolyBuilder b(1);
    // Wide at the foot, a steep lower face and a narrow top: a car's wheel rides
    // up the foot instead of the body hitting a vertical face first.
    const std::vector<glm::vec2> profile = {{-0.3f, 0.0f}, {0.3f, 0.0f},  {0.28f, 0.08f}, {0.17f, 0.3f},
                                            {0.08f, 0.8f}, {-0.08f, 0.8f}, {-0.17f, 0.3f}, {-0.28f, 0.08f}};
    // extrudeProfile() judges each side's facing from the mean of the points, here (0, 0.295).
    // When points are moved, every edge must still face away from that mean.
    b.extrudeProfile(0, profile, -length * 0.5f, length * 0.5f);
    return b.build("scenery_barrier");
}

engine::MeshPtr makeGuardRail(float length) {
    length = std::clamp(length, 0.5f, 50.0f);
    LowPolyBuilder b(1);
    const float half = length * 0.5f;
    // The posts sit 0.1 in from the ends; at the shortest length, 0.5, they are at -0.15 and 0.15
    // and still apart.
    for (float z : {-half + 0.1f, half - 0.1f}) b.box(0, {0, 0.375f, z}, {0.1f, 0.75f, 0.1f});
    // The rail plate with its two folds, facing +x.
    b.box(0, {0.09f, 0.62f, 0}, {0.04f, 0.1f, length});
    // The middle strip stands 0.03 further out than its neighbours. Strips are 0.1 high and 0.1
    // apart, so they meet edge to edge.
    b.box(0, {0.12f, 0.52f, 0}, {0.04f, 0.1f, length});
    b.box(0, {0.09f, 0.42f, 0}, {0.04f, 0.1f, length});
    return b.build("scenery_guard_rail");
}

engine::MeshPtr makeLightMast(float height) {
    height = std::clamp(height, 4.0f, 60.0f);
    LowPolyBuilder b(2);
    b.frustum(0, {0, 0, 0}, 0.22f, 0.1f, height, 8);
    // The head's underside is 0.1 below the top of the pole, which hides the joint.
    b.box(0, {0, height + 0.45f, 0}, {2.4f, 1.1f, 0.25f}, true);
    // Two rows of three lamps, each starting at z 0.12, just inside the head's front at 0.125, so
    // no gap shows behind them.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            b.box(1, {-0.8f + 0.8f * static_cast<float>(col), height + 0.2f + 0.5f * static_cast<float>(row), 0.15f},
                  {0.6f, 0.38f, 0.06f}, true);
    return b.build("scenery_light_mast");
}

}  // namespace scenery
