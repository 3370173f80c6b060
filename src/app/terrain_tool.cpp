/*
 * Prepares terrain data offline by holding the same scene twice, as a JSON document and as a live
 * runtime. The live terrain components compute their tables, and the results are copied into the
 * matching entries of the document, whose other content stays in place. The scene file is replaced
 * only at the end, through a temporary file beside it.
 */
#include "app/terrain_tool.h"

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "vehicle/ground_entity.h"

namespace app {

namespace {
// The object entries of a document in file order, children included.
void collectEntries(nlohmann::json& list, std::vector<nlohmann::json*>& out) {
    if (!list.is_array()) return;
    for (auto& e : list) {
        if (!e.is_object()) continue;
        // These pointers refer into the document itself, so its object lists must not grow or
        // shrink while they are in use.
        out.push_back(&e);
        if (e.contains("children")) collectEntries(e["children"], out);
    }
}
}  // namespace

int prepareTerrains(const std::string& scenePath, std::string& error) {
    auto doc = engine::readJsonFile(scenePath, error);
    if (!doc) return -1;
    engine::Time::reset();
    engine::Runtime runtime;
    if (!runtime.loadSceneNow(scenePath, &error)) return -1;

    std::vector<nlohmann::json*> entries;
    if (doc->contains("objects")) collectEntries((*doc)["objects"], entries);
    int prepared = 0;
    for (auto* entity : runtime.scene().findComponents<vehicle::TerrainGroundEntity>(true)) {
        // A false result leaves the terrain's entry as it was and uncounted.
        if (!entity->CacheDominantTextures()) continue;
        // Written back to the entry of the object with the same name.
        for (auto* e : entries) {
            if (!e->contains("name") || (*e)["name"] != entity->object().name() || !e->contains("components")) continue;
            for (auto& c : (*e)["components"]) {
                if (!c.is_object() || c.value("type", "") != vehicle::TerrainGroundEntity::kTypeName) continue;
                auto& fields = c["fields"];
                fields["DominateTextures"] = entity->DominateTextures;
                fields["StepX"] = entity->StepX;
                fields["StepZ"] = entity->StepZ;
                ++prepared;
            }
        }
    }
    // The inner block destroys the stream, and so closes the file, before the rename below; until
    // that rename the scene file is untouched.
    const std::string temp = scenePath + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << doc->dump(1) << "\n";
        if (!out) {
            error = "cannot write " + temp;
            return -1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, scenePath, ec);
    if (ec) {
        error = "cannot replace " + scenePath + ": " + ec.message();
        return -1;
    }
    return prepared;
}

}  // namespace app
