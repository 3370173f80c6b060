/*
 * Answers height queries for a terrain object, gives its data to a collider beside it, and reads
 * that data from JSON. Reading takes one of two paths: a named generator looked up in a registry,
 * or inline fields that are checked before they are accepted. The built-in "hills" generator fills
 * the height grid first and then derives the texture weights from the finished heights, so that
 * order matters.
 */
#include "engine/terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/core/perlin_noise.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/terrain_collider.h"

namespace engine {

// Uses the object's position but not its rotation or scale. With the origin at (100, 2, 50), the
// world point x 130, z 70 is looked up at (30, 20), and a height of 3 there gives 5. Without data
// the surface is the origin's own height.
float Terrain::sampleHeight(const glm::vec3& worldPosition) const {
    const glm::vec3 origin = transform().position();
    if (!terrainData) return origin.y;
    return origin.y + terrainData->heightAt(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

void Terrain::onCreate() {
    if (!terrainData) return;
    // A collider that already has heights keeps them.
    if (auto* collider = object().getComponent<TerrainCollider>())
        if (!collider->terrainData().hasHeights()) collider->setTerrainData(*terrainData);
}

namespace {

// Rolling hills from Perlin noise; texture layer 0 on gentle ground, 1 on steep.
TerrainDataPtr hills(const Json& p, ReadContext& ctx) {
    glm::vec3 size(200.0f, 8.0f, 200.0f);
    int resolution = 129, alphaWidth = 64;
    float frequency = 0.02f;
    readMember(p, "size", size, ctx);
    readMember(p, "resolution", resolution, ctx);
    readMember(p, "alphamapResolution", alphaWidth, ctx);
    readMember(p, "frequency", frequency, ctx);
    // At least 2 samples a side, because the spacing divides by resolution - 1; the upper limit
    // bounds the memory used.
    resolution = std::clamp(resolution, 2, 1025);
    alphaWidth = std::clamp(alphaWidth, 1, 1024);
    // A positive size keeps the divisions by the size below from dividing by zero.
    size = glm::max(size, glm::vec3(0.01f));
    auto data = std::make_shared<TerrainData>();
    data->size = size;
    data->heightmapResolution = resolution;
    data->heights.resize(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution));
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x) {
            // The first and last samples lie exactly on the borders: 129 samples over 200 m are
            // 200 / 128 = 1.5625 m apart.
            const float wx = static_cast<float>(x) / static_cast<float>(resolution - 1) * size.x;
            const float wz = static_cast<float>(z) / static_cast<float>(resolution - 1) * size.z;
            // Flattened towards the borders so the terrain meets the flat ground around it.
            const float edge = std::min({wx, wz, size.x - wx, size.z - wz}) / (0.15f * std::min(size.x, size.z));
            // Stored row by row, x running fastest.
            data->heights[static_cast<std::size_t>(z * resolution + x)] =
                perlinNoise(wx * frequency, wz * frequency) * std::clamp(edge, 0.0f, 1.0f);
        }
    data->alphamapResolution = alphaWidth;
    data->alphamapLayers = 2;
    // Two weights per cell, side by side, which add up to 1.
    data->alphamaps.assign(static_cast<std::size_t>(alphaWidth) * static_cast<std::size_t>(alphaWidth) * 2u, 0.0f);
    const float step = size.x / static_cast<float>(alphaWidth);
    for (int z = 0; z < alphaWidth; ++z)
        for (int x = 0; x < alphaWidth; ++x) {
            // Weights are taken at cell centres, unlike the heights: with 64 cells over 200 m the
            // first is at 1.5625 m.
            const float lx = (static_cast<float>(x) + 0.5f) * step;
            const float lz = (static_cast<float>(z) + 0.5f) * (size.z / static_cast<float>(alphaWidth));
            // Height difference between two points 2 * step apart, hence the division below; z
            // uses the same distance so that both directions compare.
            const float gx = data->heightAt(lx + step, lz) - data->heightAt(lx - step, lz);
            const float gz = data->heightAt(lx, lz + step) - data->heightAt(lx, lz - step);
            const float slope = std::sqrt(gx * gx + gz * gz) / (2.0f * step);
            // Up to a slope of 0.08 the ground is all layer 0, from 0.205 all layer 1, with a
            // linear blend between: 0.1425 gives 0.5.
            const float steep = std::clamp((slope - 0.08f) * 8.0f, 0.0f, 1.0f);
            const std::size_t cell = static_cast<std::size_t>(z * alphaWidth + x) * 2u;
            data->alphamaps[cell] = 1.0f - steep;
            data->alphamaps[cell + 1] = steep;
        }
    return data;
}

// Built on first use, so generators can be registered during static initialisation whatever the
// order of the source files.
std::map<std::string, TerrainGenerator>& generators() {
    static std::map<std::string, TerrainGenerator> g = {{"hills", hills}};
    return g;
}

}  // namespace

void registerTerrainGenerator(const std::string& name, TerrainGenerator generator) { generators()[name] = std::move(generator); }

// Null clears the value. Rejected input is reported and leaves the previous value in place.
void FieldTraits<TerrainDataPtr>::read(TerrainDataPtr& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) {
        ctx.error(std::string("expected terrain data, got ") + jsonTypeName(j));
        return;
    }
    if (auto it = j.find("generator"); it != j.end()) {
        if (!it->is_string() || !generators().count(it->get<std::string>())) {
            ReadContext::Scope s(ctx, "generator");
            ctx.error("unknown terrain generator");
            return;
        }
        // The generator receives the whole object, so its parameters sit beside the "generator"
        // key.
        v = generators()[it->get<std::string>()](j, ctx);
        return;
    }
    auto data = std::make_shared<TerrainData>();
    // Compares counts so that only problems from these fields reject the data, not ones reported
    // earlier.
    const int before = ctx.problems();
    readFields(reflector(*data), j, ctx);
    if (ctx.problems() != before) return;
    if (!data->hasHeights()) {
        ctx.error("terrain heights need heightmapResolution x heightmapResolution samples, resolution >= 2");
        return;
    }
    // Negative counts are taken as 0, so terrain without texture weights passes with an empty
    // array; 64 x 64 x 2 needs 8192 values.
    const auto cells = static_cast<std::size_t>(std::max(data->alphamapResolution, 0));
    if (data->alphamaps.size() != cells * cells * static_cast<std::size_t>(std::max(data->alphamapLayers, 0))) {
        ctx.error("texture weights need alphamapResolution x alphamapResolution x alphamapLayers values");
        return;
    }
    v = std::move(data);
}

Json FieldTraits<TerrainDataPtr>::write(const TerrainDataPtr& v) {
    if (!v) return nullptr;
    return Json{{"size", FieldTraits<glm::vec3>::write(v->size)},
                {"heightmapResolution", v->heightmapResolution},
                {"alphamapResolution", v->alphamapResolution},
                {"alphamapLayers", v->alphamapLayers}};
}

}  // namespace engine
