/*
 * Turns the state of a car's damage controller into three JSON arrays on a telemetry line. addTo
 * walks the controller's lists, passes over empty handles, and measures mesh deformation against
 * vertex copies kept in undamaged_. That map lives as long as the object, so one instance has to
 * serve the whole run for the distances to add up from the first sight of a mesh.
 */
#include "app/damage_telemetry.h"

#include <algorithm>
#include <cmath>

#include "damage/breakable/detachable_object.h"
#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/core/scene_object.h"

namespace app {

namespace {

const char* detachState(const damage::DetachableObject& part) {
    // Detached is tested first, so it wins whatever IsLoose reports.
    if (part.IsDetached()) return "detached";
    return part.IsLoose() ? "loose" : "attached";
}

}  // namespace

float DamageTelemetry::maxDisplacement(const std::vector<glm::vec3>& from, const std::vector<glm::vec3>& to) {
    if (from.size() != to.size()) return 0.0f;
    float largest2 = 0.0f;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const glm::vec3 d = to[i] - from[i];
        // Squared lengths give the same largest vertex, so one square root at the end is enough.
        largest2 = std::max(largest2, glm::dot(d, d));
    }
    return std::sqrt(largest2);
}

void DamageTelemetry::addTo(nlohmann::json& line, const damage::VehicleDamageController& controller) {
    nlohmann::json parts = nlohmann::json::array();
    for (const auto& record : controller.DamageableObjects) {
        const damage::DamageableObject* part = record.DamageableObject.get();
        if (!part) continue;
        parts.push_back({{"name", part->object().name()}, {"health", part->Health}, {"healthPercent", part->HealthPercent()}});
    }
    nlohmann::json detachables = nlohmann::json::array();
    for (const auto& handle : controller.DetachableObjects) {
        const damage::DetachableObject* part = handle.get();
        if (part) detachables.push_back({{"name", part->object().name()}, {"state", detachState(*part)}});
    }
    nlohmann::json meshes = nlohmann::json::array();
    for (const auto& entry : controller.DamageableMeshes) {
        if (!entry.Mesh) continue;
        // try_emplace copies the vertices only when this mesh pointer is not in the map yet. Later
        // calls leave the stored shape alone and compare against it, so bending adds up instead of
        // restarting with each line.
        auto [it, first] = undamaged_.try_emplace(entry.Mesh.get(), entry.Mesh->vertices);
        const float moved = first ? 0.0f : maxDisplacement(it->second, entry.Mesh->vertices);
        const engine::SceneObject* carrier = entry.Transform.get();
        meshes.push_back({{"name", carrier ? carrier->name() : std::string()}, {"maxDisplacement", moved}});
    }
    line["parts"] = std::move(parts);
    line["detachables"] = std::move(detachables);
    line["meshes"] = std::move(meshes);
}

}  // namespace app
