/*
 * Builds a block building and a roofed grandstand out of boxes and one extruded gable. Both
 * functions clamp their arguments first, gather triangles by material slot in a local
 * LowPolyBuilder and return the mesh from build(), so nothing is shared between calls.
 */
#include "scenery/building_models.h"

#include <algorithm>

#include "scenery/low_poly_builder.h"

namespace scenery {

engine::MeshPtr makeBuilding(float width, float depth, float height, int floors, RoofShape roof) {
    width = std::clamp(width, 2.0f, 200.0f);
    depth = std::clamp(depth, 2.0f, 200.0f);
    height = std::clamp(height, 2.0f, 200.0f);
    // Zero floors is a valid input: the block then gets no window bands, and the divisor below is
    // still at least 1.
    floors = std::clamp(floors, 0, 40);
    LowPolyBuilder b(3);
    b.box(0, {0, height * 0.5f, 0}, {width, height, depth});
    // One band of glass per floor round all four walls, standing 3 cm proud of them.
    const float floorHeight = height / static_cast<float>(std::max(floors, 1));
    for (int f = 0; f < floors; ++f) {
        // With height 9 and 3 floors, floorHeight is 3, so the lowest band is 1.2 high and centred
        // at 1.65, slightly above the middle of its floor.
        const float y = floorHeight * (static_cast<float>(f) + 0.55f);
        const float band = floorHeight * 0.4f;
        b.box(1, {0, y, depth * 0.5f + 0.015f}, {width * 0.86f, band, 0.03f}, true);
        b.box(1, {0, y, -depth * 0.5f - 0.015f}, {width * 0.86f, band, 0.03f}, true);
        b.box(1, {width * 0.5f + 0.015f, y, 0}, {0.03f, band, depth * 0.86f}, true);
        b.box(1, {-width * 0.5f - 0.015f, y, 0}, {0.03f, band, depth * 0.86f}, true);
    }
    if (roof == RoofShape::Gable) {
        // The ridge runs along z whichever side is longer; a 12 by 10 building gets one 3 above
        // the walls.
        const float ridge = std::min(width, depth) * 0.3f;
        b.extrudeProfile(2, {{-width * 0.5f - 0.2f, height}, {width * 0.5f + 0.2f, height}, {0.0f, height + ridge}},
                         -depth * 0.5f - 0.2f, depth * 0.5f + 0.2f);
    } else {
        b.box(2, {0, height + 0.25f, 0}, {width + 0.1f, 0.5f, depth + 0.1f});
    }
    return b.build("scenery_building");
}

engine::MeshPtr makeGrandstand(float length, int rows) {
    length = std::clamp(length, 4.0f, 300.0f);
    rows = std::clamp(rows, 1, 30);
    const float rise = 0.45f, tread = 0.8f;
    const float wall = 0.8f, depth = wall + static_cast<float>(rows) * tread;
    const float front = depth * 0.5f;
    LowPolyBuilder b(3);
    b.box(0, {0, 0.5f, front - 0.4f}, {length, 1.0f, 0.8f});  // the front wall people lean on
    for (int r = 0; r < rows; ++r) {
        // Row 0 touches the front wall and later rows step back: 8 rows give a depth of 7.2, so
        // row 0 is centred at z = 3.6 - 0.8 - 0.4 = 2.4.
        const float z = front - wall - tread * (static_cast<float>(r) + 0.5f);
        const float top = 1.0f + rise * static_cast<float>(r);
        b.box(0, {0, top * 0.5f, z}, {length, top, tread});
        b.box(1, {0, top + 0.22f, z - tread * 0.2f}, {length * 0.98f, 0.44f, 0.3f});
    }
    const float back = -front, roofY = 1.0f + rise * static_cast<float>(rows) + 3.0f;
    b.box(0, {0, roofY * 0.5f, back - 0.15f}, {length, roofY, 0.3f});
    // Posts along the back and the roof slab leaning out over the seats.
    const int posts = std::max(2, static_cast<int>(length / 10.0f) + 1);
    // Two posts is the minimum because the spacing divides by posts - 1; a length of 30 gives 4.
    for (int p = 0; p < posts; ++p) {
        const float x = -length * 0.5f + 0.2f + (length - 0.4f) * static_cast<float>(p) / static_cast<float>(posts - 1);
        b.box(0, {x, roofY * 0.5f, front - wall * 0.5f}, {0.25f, roofY, 0.25f});
    }
    b.box(2, {0, roofY + 0.15f, 0}, {length + 1.0f, 0.3f, depth + 1.5f}, true);
    return b.build("scenery_grandstand");
}

}  // namespace scenery
