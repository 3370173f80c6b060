#pragma once
// The ground of one stretch of a circuit whose road, kerbs and run-off areas
// are a single collider: which surface a point of it lies on, from the road's
// centre line across the stretch. A circuit collides as few long, tight
// pieces this way (a wheel's ray or a car's box meets one of them, not one per
// surface), and every wheel still gets the grip and sound of its own surface.
//
// The stretch is given by its stations in driving order: each a point of the
// centre line with the direction to its right, and the kerb width on each side
// there. Between two stations the surfaces' edges run straight, as the
// collider's triangles do: the road is `RoadHalfWidth` to either side of the
// centre line, a kerb (where a side has one) lies outside the road's edge, and
// the rest out to the wall is that side's run-off.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "vehicle/ground_entity.h"

namespace game {

struct TrackStation {
    glm::vec3 Centre{0.0f};
    glm::vec3 Right{1.0f, 0.0f, 0.0f};  // horizontal, unit length
    float KerbLeft = 0;                 // metres beyond the road's left edge
    float KerbRight = 0;

    void reflect(engine::Fields& f) {
        f("Centre", Centre);
        f("Right", Right);
        f("KerbLeft", KerbLeft);
        f("KerbRight", KerbRight);
    }
};

class RaceTrackGround : public vehicle::IGroundEntity {
    SANDBOX_COMPONENT(RaceTrackGround)
public:
    enum class Surface { Road, KerbLeft, KerbRight, RunOffLeft, RunOffRight };

    float RoadHalfWidth = 6;
    std::vector<TrackStation> Stations;
    engine::Handle<vehicle::GroundConfig> RoadGround;
    engine::Handle<vehicle::GroundConfig> KerbGround;
    engine::Handle<vehicle::GroundConfig> LeftGround;   // the left run-off
    engine::Handle<vehicle::GroundConfig> RightGround;  // the right run-off

    // The surface at a world position (its height does not matter). A point
    // before the first station or past the last counts as in the nearest span;
    // without two stations everything is road.
    Surface SurfaceAt(const glm::vec3& position) const;
    vehicle::GroundConfig* GetGroundConfig(const glm::vec3& position) override;

    void onCreate() override;
    void reflect(engine::Fields& f) override;
};

}  // namespace game
