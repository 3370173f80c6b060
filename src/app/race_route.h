#pragma once
// The racing route of a circuit scene and its start line, as the race tool and
// the circuit checks read them.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/lap_counter.h"
#include "engine/core/scene.h"

namespace app {

struct RacingRoute {
    engine::SceneObject* object = nullptr;  // the route's object
    std::vector<glm::vec3> waypoints;       // world positions in driving order
    bool looped = true;
};

// The object named "RacingLine", else the first object with an AIPath. Its
// waypoints are the objects its AIPath's waypoints point at; when this program
// has no AIPath type (the scene loaded without it) they are the route object's
// children in order, as the circuit generator writes them. False, with `error`
// set, when the scene has no route or the route has fewer than two waypoints.
bool findRacingRoute(engine::Scene& scene, RacingRoute& out, std::string& error);

// The gate of the object named "StartLine": its position and heading, and the
// width and height of its box collider. False, with `error` set, without one.
bool findStartLine(engine::Scene& scene, LapGate& out, std::string& error);

}  // namespace app
