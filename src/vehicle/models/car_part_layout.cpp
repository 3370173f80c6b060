#include "vehicle/models/car_part_layout.h"

#include "vehicle/models/car_body_surface.h"

namespace vehicle {

namespace {

// Section angle in degrees (0 the right flank's middle, 90 the roof line,
// -90 under the middle) to the surface parameter u.
float angleU(float degrees) { return (degrees + 90.0f) / 360.0f; }

class LayoutBuilder {
public:
    std::vector<CarPartRegion> parts;

    // A part on the right flank between the section angles a0 < a1 and its left-hand mirror.
    void pair(const std::string& right, const std::string& left, CarPartKind kind, float z0, float z1, float a0, float a1,
              float recess) {
        parts.push_back({right, kind, z0, z1, angleU(a0), angleU(a1), recess});
        parts.push_back({left, kind, z0, z1, 1.0f - angleU(a1), 1.0f - angleU(a0), recess});
    }
    // A part across the roof line, from angle a (right) to 180 - a (left).
    void overTop(const std::string& name, CarPartKind kind, float z0, float z1, float a, float recess) {
        parts.push_back({name, kind, z0, z1, angleU(a), 1.0f - angleU(a), recess});
    }
    // A part round the underside, from angle a on the right to 180 - a on the left.
    void underneath(const std::string& name, CarPartKind kind, float z0, float z1, float a, float recess) {
        parts.push_back({name, kind, z0, z1, 1.0f - angleU(a), angleU(a), recess});
    }
};

}  // namespace

bool CarPartRegion::contains(float z, float u) const {
    if (z < z0 || z > z1) return false;
    if (u0 <= u1) return u >= u0 && u <= u1;
    return u >= u0 || u <= u1;
}

std::vector<CarPartRegion> carPartLayout(const CarShape& s, bool fourDoors) {
    const CarBodySurface surface(s);
    const float front = surface.front(), back = surface.back(), cap = CarBodySurface::kCapDepth;
    const float frontAxle = s.wheelbase * 0.5f, rearAxle = -s.wheelbase * 0.5f, arch = s.wheelRadius + 0.06f;
    LayoutBuilder b;
    using K = CarPartKind;

    // Lamps first: they sit in openings of whatever lies around them.
    b.pair("HeadlampR", "HeadlampL", K::Lamp, front - 0.15f, front - 0.02f, -5, 30, 0.03f);
    b.pair("IndicatorFR", "IndicatorFL", K::Lamp, front - 0.27f, front - 0.17f, -5, 30, 0.03f);
    // Rear lamps on the tail face, round its right and left edges.
    const float tailLampIn = back - cap * 0.42f, tailLampOut = back - cap * 0.06f;
    b.pair("BrakeLampR", "BrakeLampL", K::Lamp, tailLampIn, tailLampOut, 12, 40, 0.03f);
    b.pair("IndicatorRR", "IndicatorRL", K::Lamp, tailLampIn, tailLampOut, 0, 10, 0.03f);
    b.pair("ReverseLampR", "ReverseLampL", K::Lamp, tailLampIn, tailLampOut, -9, 0, 0.03f);

    // Glass.
    b.overTop("Windscreen", K::Glass, s.roofStart + 0.05f, s.windscreenBase, 50, 0.1f);
    b.overTop("RearWindow", K::Glass, s.deckStart + 0.06f, s.roofEnd - 0.06f, 50, 0.1f);
    const float frontDoorStart = frontAxle - arch - 0.05f;
    if (fourDoors) {
        const float pillar = s.roofStart + 0.15f;  // B-pillar between the doors
        b.pair("WindowFR", "WindowFL", K::Glass, pillar + 0.05f, s.roofStart + 0.5f, 4.5f, 46, 0.1f);
        b.pair("WindowRR", "WindowRL", K::Glass, rearAxle + arch + 0.06f, pillar - 0.05f, 4.5f, 46, 0.1f);
        b.pair("QuarterWindowR", "QuarterWindowL", K::Glass, s.roofEnd + 0.08f, rearAxle + arch - 0.02f, 10, 40, 0.1f);
        b.pair("DoorFR", "DoorFL", K::Panel, pillar + 0.02f, frontDoorStart, -36, 4.5f, 0.08f);
        b.pair("DoorRR", "DoorRL", K::Panel, rearAxle + arch + 0.03f, pillar - 0.02f, -36, 4.5f, 0.08f);
    } else {
        const float doorBack = s.roofStart + 0.05f;
        b.pair("WindowR", "WindowL", K::Glass, doorBack + 0.04f, s.roofStart + 0.55f, 4.5f, 46, 0.1f);
        b.pair("QuarterWindowR", "QuarterWindowL", K::Glass, s.roofEnd + 0.15f, doorBack - 0.05f, 10, 40, 0.1f);
        b.pair("DoorR", "DoorL", K::Panel, doorBack, frontDoorStart, -36, 4.5f, 0.08f);
    }

    // Panels.
    b.overTop("Bonnet", K::Panel, s.windscreenBase + 0.05f, front - 0.19f, 40, 0.14f);
    if (fourDoors) b.overTop("Hatch", K::Panel, back - cap * 0.45f, s.roofEnd - 0.03f, 40, 0.1f);
    else b.overTop("BootLid", K::Panel, back - cap * 0.3f, s.deckStart - 0.03f, 40, 0.12f);
    b.underneath("BumperFront", K::Panel, front - 0.33f, front + cap * 0.6f, -12, 0.05f);
    b.underneath("BumperRear", K::Panel, back - cap * 0.45f, back + 0.3f, -12, 0.05f);
    return b.parts;
}

}  // namespace vehicle
