#include "engine/terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/core/perlin_noise.h"
#include "engine/core/transform.h"
#include "engine/core/scene_object.h"

namespace engine {

void TerrainData::setSize(const glm::vec3& size) {
    // A grid without extent would divide by zero in every lookup.
    size_ = glm::max(size, glm::vec3(0.01f));
    ++version_;
}

void TerrainData::setHeights(int resolution, std::vector<float> normalisedHeights) {
    if (resolution < 2 || normalisedHeights.size() != static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution)) {
        log::error(str("Terrain heights need resolution x resolution samples with resolution >= 2; got ",
                       normalisedHeights.size(), " for ", resolution));
        return;
    }
    for (float& h : normalisedHeights) h = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) : 0.0f;
    heightRes_ = resolution;
    heights_ = std::move(normalisedHeights);
    ++version_;
}

float TerrainData::normalisedHeight(int x, int z) const {
    x = std::clamp(x, 0, heightRes_ - 1);
    z = std::clamp(z, 0, heightRes_ - 1);
    return heights_[static_cast<std::size_t>(z) * static_cast<std::size_t>(heightRes_) + static_cast<std::size_t>(x)];
}

float TerrainData::heightAt(float localX, float localZ) const {
    const float fx = std::clamp(localX / size_.x, 0.0f, 1.0f) * static_cast<float>(heightRes_ - 1);
    const float fz = std::clamp(localZ / size_.z, 0.0f, 1.0f) * static_cast<float>(heightRes_ - 1);
    const int x0 = static_cast<int>(std::floor(fx)), z0 = static_cast<int>(std::floor(fz));
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    const float h00 = normalisedHeight(x0, z0), h10 = normalisedHeight(x0 + 1, z0);
    const float h01 = normalisedHeight(x0, z0 + 1), h11 = normalisedHeight(x0 + 1, z0 + 1);
    const float h = (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
    return h * size_.y;
}

void TerrainData::setAlphamaps(int width, int layers, std::vector<float> weights) {
    if (width < 1 || layers < 1 ||
        weights.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(width) * static_cast<std::size_t>(layers)) {
        log::error(str("Terrain texture weights need width x width x layers values; got ", weights.size(), " for ", width,
                       " x ", width, " x ", layers));
        return;
    }
    alphaWidth_ = width;
    layers_ = layers;
    alphamaps_ = std::move(weights);
    ++version_;
}

float TerrainData::weight(int x, int z, int layer) const {
    if (x < 0 || z < 0 || x >= alphaWidth_ || z >= alphaWidth_ || layer < 0 || layer >= layers_) return 0.0f;
    const std::size_t cell = static_cast<std::size_t>(z) * static_cast<std::size_t>(alphaWidth_) + static_cast<std::size_t>(x);
    return alphamaps_[cell * static_cast<std::size_t>(layers_) + static_cast<std::size_t>(layer)];
}

float Terrain::sampleHeight(const glm::vec3& worldPosition) const {
    const glm::vec3 origin = transform().position();
    if (!terrainData) return origin.y;
    return origin.y + terrainData->heightAt(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

namespace {

std::map<std::string, TerrainGenerator>& generators() {
    static std::map<std::string, TerrainGenerator> g = [] {
        std::map<std::string, TerrainGenerator> m;
        // Rolling hills from Perlin noise, with layer 0 on flat ground and layer 1 on slopes.
        m["hills"] = [](const Json& p, ReadContext& ctx) {
            glm::vec3 size(200.0f, 8.0f, 200.0f);
            int resolution = 129, alphaWidth = 64;
            float frequency = 0.02f;
            auto read = [&](const char* key, auto& out) {
                if (!p.contains(key)) return;
                ReadContext::Scope s(ctx, key);
                fieldOps<std::decay_t<decltype(out)>>().read(&out, p[key], ctx);
            };
            read("size", size);
            read("resolution", resolution);
            read("alphamapWidth", alphaWidth);
            read("frequency", frequency);
            resolution = std::clamp(resolution, 2, 1025);
            alphaWidth = std::clamp(alphaWidth, 1, 1024);
            auto data = std::make_shared<TerrainData>();
            data->setSize(size);
            std::vector<float> h(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution));
            for (int z = 0; z < resolution; ++z)
                for (int x = 0; x < resolution; ++x) {
                    const float wx = static_cast<float>(x) / static_cast<float>(resolution - 1) * size.x;
                    const float wz = static_cast<float>(z) / static_cast<float>(resolution - 1) * size.z;
                    h[static_cast<std::size_t>(z * resolution + x)] = perlinNoise(wx * frequency, wz * frequency);
                }
            data->setHeights(resolution, std::move(h));
            std::vector<float> w(static_cast<std::size_t>(alphaWidth) * static_cast<std::size_t>(alphaWidth) * 2u);
            for (int z = 0; z < alphaWidth; ++z)
                for (int x = 0; x < alphaWidth; ++x) {
                    const float lx = (static_cast<float>(x) + 0.5f) / static_cast<float>(alphaWidth) * size.x;
                    const float lz = (static_cast<float>(z) + 0.5f) / static_cast<float>(alphaWidth) * size.z;
                    const float step = size.x / static_cast<float>(alphaWidth);
                    const float slope = std::fabs(data->heightAt(lx + step, lz) - data->heightAt(lx - step, lz)) +
                                        std::fabs(data->heightAt(lx, lz + step) - data->heightAt(lx, lz - step));
                    const float steep = std::clamp(slope / (2.0f * step) * 2.0f, 0.0f, 1.0f);
                    const std::size_t cell = static_cast<std::size_t>(z * alphaWidth + x) * 2u;
                    w[cell] = 1.0f - steep;
                    w[cell + 1] = steep;
                }
            data->setAlphamaps(alphaWidth, 2, std::move(w));
            return data;
        };
        return m;
    }();
    return g;
}

}  // namespace

void registerTerrainGenerator(const std::string& name, TerrainGenerator generator) { generators()[name] = std::move(generator); }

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
        v = generators()[it->get<std::string>()](j, ctx);
        return;
    }
    auto data = std::make_shared<TerrainData>();
    const int before = ctx.problems();
    if (j.contains("size")) {
        ReadContext::Scope s(ctx, "size");
        glm::vec3 size(100.0f);
        FieldTraits<glm::vec3>::read(size, j["size"], ctx);
        data->setSize(size);
    }
    if (j.contains("heights")) {
        ReadContext::Scope s(ctx, "heights");
        std::vector<std::vector<float>> rows;
        FieldTraits<std::vector<std::vector<float>>>::read(rows, j["heights"], ctx);
        std::vector<float> flat;
        for (const auto& r : rows) {
            if (r.size() != rows.size()) {
                ctx.error("height rows must form a square grid");
                return;
            }
            flat.insert(flat.end(), r.begin(), r.end());
        }
        if (rows.size() >= 2) data->setHeights(static_cast<int>(rows.size()), std::move(flat));
    }
    if (j.contains("alphamaps")) {
        ReadContext::Scope s(ctx, "alphamaps");
        const Json& a = j["alphamaps"];
        int width = 0, layers = 0;
        std::vector<float> weights;
        if (!a.is_object()) {
            ctx.error("expected {\"width\", \"layers\", \"weights\"}");
            return;
        }
        if (a.contains("width")) FieldTraits<int>::read(width, a["width"], ctx);
        if (a.contains("layers")) FieldTraits<int>::read(layers, a["layers"], ctx);
        if (a.contains("weights")) FieldTraits<std::vector<float>>::read(weights, a["weights"], ctx);
        if (weights.size() != static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(width, 0)) *
                                  static_cast<std::size_t>(std::max(layers, 0)) || width < 1 || layers < 1) {
            ctx.error("texture weights need width x width x layers values");
            return;
        }
        data->setAlphamaps(width, layers, std::move(weights));
    }
    if (ctx.problems() == before) v = std::move(data);
}

Json FieldTraits<TerrainDataPtr>::write(const TerrainDataPtr& v) {
    if (!v) return nullptr;
    return Json{{"size", FieldTraits<glm::vec3>::write(v->size())},
                {"heightmapResolution", v->heightmapResolution()},
                {"alphamapWidth", v->alphamapWidth()},
                {"alphamapLayers", v->alphamapLayers()}};
}

}  // namespace engine
