#include "game/race_track_ground.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace game {

namespace {

// Ahead of a station's cross line (positive) or behind it, on the ground plane.
float ahead(const TrackStation& s, const glm::vec3& p) {
    const glm::vec2 forward(-s.Right.z, s.Right.x);
    return glm::dot(glm::vec2(p.x - s.Centre.x, p.z - s.Centre.z), forward);
}

}  // namespace

void RaceTrackGround::reflect(engine::Fields& f) {
    f("RoadHalfWidth", RoadHalfWidth);
    f("Stations", Stations);
    f("RoadGround", RoadGround);
    f("KerbGround", KerbGround);
    f("LeftGround", LeftGround);
    f("RightGround", RightGround);
}

void RaceTrackGround::onCreate() {
    for (TrackStation& s : Stations) {
        const glm::vec2 r(s.Right.x, s.Right.z);
        const float length = glm::length(r);
        if (!(length > 0)) {
            engine::log::error(engine::str("[", object().name(), "] RaceTrackGround.Stations: a station's Right is not a direction; "
                                           "the stretch counts as road"));
            Stations.clear();
            return;
        }
        s.Right = glm::vec3(r.x / length, 0.0f, r.y / length);
    }
}

RaceTrackGround::Surface RaceTrackGround::SurfaceAt(const glm::vec3& p) const {
    if (Stations.size() < 2) return Surface::Road;
    // The span whose two cross lines the point lies between; the stations are
    // few per stretch, so a walk along them is as quick as anything.
    std::size_t k = 0;
    float a = ahead(Stations[0], p), b = ahead(Stations[1], p);
    for (std::size_t i = 1; i + 1 < Stations.size() && b >= 0; ++i) {
        k = i;
        a = b;
        b = ahead(Stations[i + 1], p);
    }
    const float t = a - b > 0 ? std::clamp(a / (a - b), 0.0f, 1.0f) : 0.0f;
    const TrackStation& s0 = Stations[k];
    const TrackStation& s1 = Stations[k + 1];
    const glm::vec3 centre = s0.Centre + (s1.Centre - s0.Centre) * t;
    // The surfaces' edges run straight from station to station, at the same
    // distance along each station's right: across the span that is a multiple
    // of the blended (not renormalised) right, as the collider's triangles have it.
    const glm::vec3 right = s0.Right + (s1.Right - s0.Right) * t;
    const float reach = right.x * right.x + right.z * right.z;
    const float lateral = reach > 0 ? ((p.x - centre.x) * right.x + (p.z - centre.z) * right.z) / reach : 0.0f;
    const float off = std::fabs(lateral) - RoadHalfWidth;
    if (off <= 0) return Surface::Road;
    const bool left = lateral < 0;
    const float kerb = left ? s0.KerbLeft + (s1.KerbLeft - s0.KerbLeft) * t : s0.KerbRight + (s1.KerbRight - s0.KerbRight) * t;
    if (off <= kerb) return left ? Surface::KerbLeft : Surface::KerbRight;
    return left ? Surface::RunOffLeft : Surface::RunOffRight;
}

vehicle::GroundConfig* RaceTrackGround::GetGroundConfig(const glm::vec3& position) {
    switch (SurfaceAt(position)) {
        case Surface::Road: return RoadGround.get();
        case Surface::KerbLeft:
        case Surface::KerbRight: return KerbGround.get();
        case Surface::RunOffLeft: return LeftGround.get();
        case Surface::RunOffRight: return RightGround.get();
    }
    return RoadGround.get();
}

}  // namespace game
