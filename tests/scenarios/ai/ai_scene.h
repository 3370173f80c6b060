#pragma once
// Small driving scenes for the AI tests, written as scene documents: a flat
// asphalt pad with the services a driving scene has, routes whose waypoints
// are child objects, walls, boost zones and car prefabs with an AI driver on
// their root. Ids: routes from 500 (one thousand per route), cars from 10000, other objects
// from 20000.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace ai_test {

using Json = nlohmann::json;

struct Waypoint {
    glm::vec3 position;
    float left = 3, right = 3, speedLimit = 40;
};

class SceneBuilder {
public:
    SceneBuilder() {
        add({{"name", "GameController"}, {"components", Json::array({{{"type", "GameController"}}})}});
        add({{"name", "GroundDetection"},
             {"components", Json::array({{{"type", "GroundDetection"},
                                          {"fields", {{"DefaultGroundConfig", {{"asset", "ground_asphalt"}}}}}}})}});
        add({{"name", "Pad"},
             {"position", {0, -0.5, 0}},
             {"components", Json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {3000, 1, 3000}}}}},
                                         {{"type", "ObjectGroundEntity"},
                                          {"fields", {{"GroundConfig", {{"asset", "ground_asphalt"}}}}}}})}});
    }

    // A route object with its waypoints as children; returns the route's id.
    int route(const std::string& name, const std::vector<Waypoint>& points, bool looped, Json extraFields = Json::object(),
              const char* configAsset = "ai_race") {
        const int id = nextRoute_;
        nextRoute_ += 1000;
        Json waypoints = Json::array(), children = Json::array();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const int pid = id + 1 + static_cast<int>(i);
            const glm::vec3& p = points[i].position;
            children.push_back({{"id", pid}, {"name", "WP" + std::to_string(i)}, {"position", {p.x, p.y, p.z}}});
            waypoints.push_back({{"Point", {{"id", pid}}},
                                 {"OvertakeZoneLeft", points[i].left},
                                 {"OvertakeZoneRight", points[i].right},
                                 {"SpeedLimit", points[i].speedLimit}});
        }
        Json fields = {{"LoopedPath", looped}, {"MaxSpeedLimit", 150}, {"Waypoints", waypoints}};
        if (configAsset) fields["AIConfigAsset"] = {{"asset", configAsset}};
        for (auto& [k, v] : extraFields.items()) fields[k] = v;
        add({{"id", id},
             {"name", name},
             {"components", Json::array({{{"type", "AIPath"}, {"fields", fields}}})},
             {"children", children}});
        return id;
    }

    // A car prefab facing `yaw` degrees with `driver` ({"type": ..., "fields": ...}) on its root, or none.
    int car(const std::string& name, const std::string& prefab, const glm::vec3& p, float yaw, Json driver = nullptr) {
        const int id = nextCar_++;
        Json o = {{"id", id}, {"name", name}, {"prefab", prefab}, {"position", {p.x, p.y, p.z}}, {"rotation", {0, yaw, 0}}};
        if (!driver.is_null()) o["components"] = Json::array({driver});
        add(o);
        return id;
    }

    // A static box on the obstacle layer.
    int wall(const std::string& name, const glm::vec3& p, const glm::vec3& size, float yaw = 0) {
        const int id = nextOther_++;
        add({{"id", id},
             {"name", name},
             {"layer", 8},
             {"position", {p.x, p.y, p.z}},
             {"rotation", {0, yaw, 0}},
             {"components", Json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {size.x, size.y, size.z}}}}}})}});
        return id;
    }

    int boostZone(const std::string& name, const glm::vec3& p, const glm::vec3& size, float probability) {
        const int id = nextOther_++;
        add({{"id", id},
             {"name", name},
             {"position", {p.x, p.y, p.z}},
             {"components", Json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {size.x, size.y, size.z}}, {"isTrigger", true}}}},
                                         {{"type", "AITrigger"}, {"fields", {{"BoostProbability", probability}}}}})}});
        return id;
    }

    void add(Json object) { objects_.push_back(std::move(object)); }

    // Writes the scene to a temporary file and returns its path.
    std::string write(const std::string& fileName) const {
        const auto path = std::filesystem::temp_directory_path() / fileName;
        std::ofstream(path) << Json{{"objects", objects_}}.dump(1);
        return path.string();
    }

private:
    Json objects_ = Json::array();
    int nextRoute_ = 500;
    int nextCar_ = 10000;
    int nextOther_ = 20000;
};

inline Json raceDriver(int routeId, const char* asset = "ai_race") {
    Json fields = {{"AIPath", {{"id", routeId}}}};
    if (asset) fields["AIConfigAsset"] = {{"asset", asset}};
    return {{"type", "RaceAIControl"}, {"fields", fields}};
}

// A closed oval of two straights of `straight` metres joined by half circles of
// `radius`, turning right: the first straight runs along +z from the origin.
// Waypoints lie about `spacing` apart; corner ones carry `cornerLimit`, those on
// the straights `straightLimit` except within `brakeDistance` before a corner.
std::vector<Waypoint> oval(float straight, float radius, float spacing, float straightLimit, float cornerLimit,
                           float brakeDistance, float width);

}  // namespace ai_test
