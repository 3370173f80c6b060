#pragma once
// The damage half of a car's telemetry line, so that a crash can be judged from
// numbers: every damageable part's health, every hinged part's state and, per
// deformable mesh, how far its furthest vertex has moved since the car was
// first seen.
//   "parts":      [{"name", "health", "healthPercent"}]
//   "detachables": [{"name", "state": "attached" | "loose" | "detached"}]
//   "meshes":     [{"name", "maxDisplacement"}]   (metres, in mesh space)

#include <map>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace damage {
class VehicleDamageController;
}
namespace engine {
class Mesh;
}

namespace app {

class DamageTelemetry {
public:
    // Adds the three damage fields of the car driven by `controller` to `line`.
    // The first call for a mesh remembers its vertices as the undamaged shape.
    void addTo(nlohmann::json& line, const damage::VehicleDamageController& controller);

    // Largest distance between matching vertices (0 when the counts differ).
    static float maxDisplacement(const std::vector<glm::vec3>& from, const std::vector<glm::vec3>& to);

private:
    std::map<const engine::Mesh*, std::vector<glm::vec3>> undamaged_;
};

}  // namespace app
