/*
 * Turns a scene's lights, renderers and cameras into the lists one frame is drawn from. build
 * gathers lights, contact shadows and camera views before the instances, because instances are
 * tested against the last two; the camera passes come after that and pick from the shared draws,
 * ribbons and particle systems. Passes, draws and instances refer to each other by index, so a
 * gathered list must not be reordered. The builder's own scratch lists are refilled on each build,
 * and one of them serves both the opaque sort and the sprite sort.
 */
#include "engine/render/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/math/math.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/render_environment.h"
#include "engine/render/render_system.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

namespace engine {

namespace {

// Shared by all builders. While it is null, build leaves the submission's ui list as empty as
// clear made it.
OverlayBuilder gOverlayBuilder = nullptr;

constexpr float kCasterReach = 200.0f;  // metres towards the sun that still cast into the shadow volume
// A coarse list is kept only where it draws at most this share of the mesh's triangles.
constexpr float kCoarseWorthIt = 0.8f;
// Coarse lists of meshes not drawn coarse for this many frames are let go.
constexpr std::uint64_t kCoarseKeepFrames = 600;

float luminance(const glm::vec3& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// Merges a material with a renderer's property block, the block winning, and brings the result
// into fixed ranges so that later steps need no checks for NaN or overshoot. A null material
// stands for the light grey default.
ResolvedMaterial resolve(const Material* m, const MaterialPropertyBlock& block) {
    static const Material kDefault = [] {
        Material d;
        d.name = "default";
        d.color = Color(0.8f, 0.8f, 0.8f, 1.0f);
        return d;
    }();
    if (!m) m = &kDefault;
    Color color = m->color;
    Color emission = m->emissionColor;
    float smoothness = m->smoothness;
    const Texture* texture = m->texture.get();
    if (!block.isEmpty()) {
        if (auto c = block.color(shader_property::color())) color = *c;
        if (auto e = block.color(shader_property::emission())) emission = *e;
        if (auto s = block.floatValue(shader_property::smoothness())) smoothness = *s;
        if (block.hasTexture(shader_property::mainTexture())) texture = block.texture(shader_property::mainTexture()).get();
    }
    ResolvedMaterial r;
    r.baseColor = glm::vec4(srgbToLinear(color), std::isfinite(color.a) ? std::clamp(color.a, 0.0f, 1.0f) : 1.0f);
    const Color& tint = m->emissionTint;
    // The material's tint scales an emission set by the block too. There is no upper clamp, so
    // emission may go above 1, but a single non-finite channel turns all of it black.
    const glm::vec3 e(emission.r * tint.r, emission.g * tint.g, emission.b * tint.b);
    r.emission = std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z) ? glm::max(e, glm::vec3(0.0f)) : glm::vec3(0.0f);
    r.smoothness = std::isfinite(smoothness) ? std::clamp(smoothness, 0.0f, 1.0f) : 0.3f;
    r.texture = texture && texture->valid() ? texture : nullptr;
    auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    r.worldTiling = r.texture ? std::max(0.0f, finiteOr(m->worldTiling, 0.0f)) : 0.0f;
    r.clearCoat = std::clamp(finiteOr(m->clearCoat, 0.0f), 0.0f, 1.0f);
    r.markingLanes = std::clamp(m->markingLanes, 0, 16);
    r.markingAlongU = m->markingAlongU;
    r.markingScale = glm::vec2(std::max(0.01f, finiteOr(m->markingScale.x, 1.0f)), std::max(0.01f, finiteOr(m->markingScale.y, 1.0f)));
    // This flag picks the path of the draw: transparent ones are sorted far to near and cast no
    // sun shadow, the others are sorted near to far.
    r.transparent = r.baseColor.w < 0.999f;
    return r;
}

// Tint and texture of an effect renderer's first slot: white and untextured without one.
ResolvedMaterial resolveEffect(const Renderer& r) {
    const Material* m = r.sharedMaterial().get();
    if (!m && r.propertyBlock().isEmpty()) return ResolvedMaterial{};
    ResolvedMaterial res = resolve(m, r.propertyBlock());
    if (!m) res.baseColor = glm::vec4(1.0f);
    return res;
}

// sRGB to linear for effect colours, which come by the thousand each frame: a
// cubic fit of the curve (off by at most 0.002 over 0..1), no pow per channel.
float fastSrgbToLinear(float c) {
    if (!(c > 0.0f)) return 0.0f;  // NaN too
    // The three coefficients add up to 1, so an input of 1 stays 1. Values above 1 are not
    // clamped.
    return c * (c * (c * 0.305306011f + 0.682171111f) + 0.012522878f);
}

glm::vec4 linearColor(const Color& c) {
    const float a = std::isfinite(c.a) ? std::clamp(c.a, 0.0f, 1.0f) : 1.0f;
    return glm::vec4(fastSrgbToLinear(c.r), fastSrgbToLinear(c.g), fastSrgbToLinear(c.b), a);
}

// Extents are half sizes, so two boxes meet when their centres are no farther apart than the
// summed extents on all three axes. Touching counts as overlap.
bool overlaps(const Bounds& a, const Bounds& b) {
    const glm::vec3 d = glm::abs(a.center - b.center);
    const glm::vec3 e = a.extents + b.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

// Distance from a point to a box (0 inside).
float distanceToBox(const glm::vec3& p, const Bounds& b) {
    // Axes on which the point lies within the box count as 0. For a box at the origin with extents
    // of 1, the point (4, 5, 0) leaves (3, 4, 0), a distance of 5.
    const glm::vec3 d = glm::max(glm::abs(p - b.center) - b.extents, glm::vec3(0.0f));
    return glm::length(d);
}

}  // namespace

// Empties the lists but keeps the camera passes themselves. Their view, clear settings and shadow
// flag hold last frame's values until fillCameraPass overwrites them.
void FrameSubmission::clear() {
    instances.clear();
    draws.clear();
    lights.clear();
    contactShadows.clear();
    sun = {};
    environment = {};
    // Keep each pass's lists allocated: a steady scene then builds without allocating.
    for (auto& c : cameras) {
        c.opaque.clear();
        c.transparent.clear();
        c.shadow.casters.clear();
        c.ribbons.clear();
        c.sprites.clear();
        c.spriteBatches.clear();
    }
    ribbonVertices.clear();
    ribbonIndices.clear();
    ribbons.clear();
    ui.clear();
}

void setOverlayBuilder(OverlayBuilder builder) { gOverlayBuilder = builder; }

void FrameBuilder::build(RenderSystem& system, const glm::vec2& screenSize, FrameSubmission& out) {
    out.clear();
    // The sweep runs once every 600 builds, before an instance of this frame can point at a coarse
    // list. A list last used in frame 700 survives the sweep at 1200, being 500 frames old, and
    // goes at 1800.
    if (++frame_ % kCoarseKeepFrames == 0)
        std::erase_if(coarse_, [&](const auto& e) { return frame_ - e.second.lastFrame > kCoarseKeepFrames; });
    particles_.clear();
    system.setVisibilityOnDemand(false);  // every renderer is evaluated below
    out.screen = screenSize;
    out.quality = quality::settings();

    const RenderEnvironment defaults;
    const RenderEnvironment& env = system.environment() ? *system.environment() : defaults;
    out.environment.skyTop = srgbToLinear(env.skyTopColor);
    out.environment.skyHorizon = srgbToLinear(env.skyHorizonColor);
    out.environment.ground = srgbToLinear(env.groundColor);
    // The order of the arguments matters: with 0.0f first, std::max returns 0 for NaN as well,
    // because the comparison fails. Swapped, NaN would pass through.
    out.environment.ambientIntensity = std::max(0.0f, env.ambientIntensity);
    out.environment.fogDensity = std::max(0.0f, env.fogDensity);
    out.environment.exposure = env.exposure > 0.0f ? env.exposure : 1.0f;

    gatherLights(system, out);
    gatherContactShadows(system, out);
    collectCameraViews(system, screenSize, views_);
    gatherInstances(system, out);

    const std::size_t passes = views_.size();
    if (out.cameras.size() > passes) out.cameras.resize(passes);
    while (out.cameras.size() < passes) out.cameras.emplace_back();
    for (std::size_t i = 0; i < passes; ++i) {
        out.cameras[i].view = views_[i];
        fillCameraPass(out.cameras[i], out);
    }
    assignLights(out);
    if (gOverlayBuilder) gOverlayBuilder(system.scene(), screenSize, out.ui);
    system.countEvaluatedFrame();
}

// Picks at most one directional light as the sun and lists the point and spot lights that give
// light and have a finite range above 0. assignLights later hands these out to instances by index.
void FrameBuilder::gatherLights(RenderSystem& system, FrameSubmission& out) {
    float brightestSun = -1.0f;
    for (const Light* l : system.lights()) {
        if (!l->isActiveAndEnabled()) continue;
        const glm::vec3 radiance = l->linearRadiance();
        if (luminance(radiance) <= 0.0f) continue;
        const glm::vec3 forward = l->transform().forward();
        if (l->type == LightType::Directional) {
            // The brightest sun wins, but one that casts shadows beats any that does not.
            const float score = luminance(radiance) + (l->shadows ? 1e6f : 0.0f);
            // The strict comparison keeps the first of several equally scored suns. A sun of
            // luminance 0.5 with shadows scores 1000000.5 and so beats one of luminance 3 without.
            if (score > brightestSun) {
                brightestSun = score;
                out.sun = {true, safeNormalize(forward), radiance, l->shadows};
            }
            continue;
        }
        if (!(l->range > 0.0f) || !std::isfinite(l->range)) continue;
        LightData d;
        d.type = l->type;
        d.position = l->transform().position();
        d.direction = safeNormalize(forward);
        d.radiance = radiance;
        d.range = l->range;
        if (l->type == LightType::Spot) {
            // spotAngle is the full cone, so it is halved before the cosine. An angle of 60 gives
            // an outer half angle of 30 degrees (cosine 0.866) and an inner one of 24 (cosine
            // 0.914); the inner cosine is the larger one.
            const float half = std::clamp(std::isfinite(l->spotAngle) ? l->spotAngle : 30.0f, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
            d.cosOuter = std::cos(half);
            d.cosInner = std::cos(half * 0.8f);
        }
        out.lights.push_back(d);
    }
}

// Fills shadowOwners_ in step with out.contactShadows, one transform for each entry at the same
// index. gatherInstances relies on that to leave out a shadow's own object, so the two pushes at
// the end belong together.
void FrameBuilder::gatherContactShadows(RenderSystem& system, FrameSubmission& out) {
    shadowOwners_.clear();
    for (const ContactShadow* cs : system.contactShadows()) {
        // The cap keeps each index within the 16 bits that instances store it in.
        if (!cs->isActiveAndEnabled() || out.contactShadows.size() >= 0xFFFF) continue;
        const float strength = std::isfinite(cs->strength) ? std::clamp(cs->strength, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 half = glm::vec2(std::isfinite(cs->size.x) ? std::abs(cs->size.x) : 0.0f,
                                         std::isfinite(cs->size.y) ? std::abs(cs->size.y) : 0.0f) * 0.5f;
        const float height = std::isfinite(cs->height) ? cs->height : 0.0f;
        if (strength <= 0.0f || half.x <= 0.0f || half.y <= 0.0f || height <= 0.0f) continue;
        const Transform& t = cs->transform();
        ContactShadowData d;
        d.center = t.position() + glm::vec3(0.0f, std::isfinite(cs->lift) ? cs->lift : 0.0f, 0.0f);
        const glm::vec3 right = t.right();
        // The heading in the ground plane; an object on its side keeps the last sensible one.
        const glm::vec2 flat(right.x, right.z);
        d.axis = glm::dot(flat, flat) > 1e-6f ? glm::normalize(flat) : glm::vec2(1.0f, 0.0f);
        d.halfSize = half;
        d.height = height;
        d.strength = strength;
        // An ellipse turned to any heading stays inside a circle of its longer half axis, so the
        // box needs no rotation. A size of 1.8 by 4 with height 1 gives a reach of 2 and a box
        // from the centre down to 1 m below it.
        const float reach = std::max(half.x, half.y);
        d.bounds.center = d.center - glm::vec3(0.0f, height * 0.5f, 0.0f);
        d.bounds.extents = glm::vec3(reach, height * 0.5f, reach);
        out.contactShadows.push_back(d);
        shadowOwners_.push_back(&t);
    }
}

// Visits every renderer once and tells each whether some camera sees it, disabled ones included.
// Mesh renderers get an instance and draws even when unseen, because they may still throw a shadow
// into view; trails and particles are taken up only when seen.
void FrameBuilder::gatherInstances(RenderSystem& system, FrameSubmission& out) {
    for (Renderer* r : system.renderers()) {
        bool visible = false;
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        const Mesh* mesh = mr ? mr->drawnMesh() : nullptr;
        if (r->isActiveAndEnabled() && mesh && !mesh->vertices.empty() && !mesh->triangles.empty()) {
            const glm::mat4& model = r->transform().localToWorldMatrix();
            RenderInstance inst;
            inst.mesh = mesh;
            inst.meshId = mesh->id();
            inst.meshVersion = mesh->version();
            inst.model = model;
            inst.bounds = transformBounds(mesh->bounds(), model);
            inst.layer = r->object().layer();
            inst.castShadows = r->castShadows;
            inst.receiveShadows = r->receiveShadows;
            for (const CameraView& v : views_)
                if (sees(v, inst.bounds, inst.layer)) {
                    visible = true;
                    break;
                }
            inst.seen = visible;
            if (visible && mr->coarseCellSize > 0.0f && out.quality.coarseDistance > 0.0f) {
                // Coarse only when every camera that could see it is far enough.
                float nearest = std::numeric_limits<float>::max();
                // The distance goes to the box, not its centre, so a long object with one near end
                // keeps its full mesh. All views count, whichever way they face, because the
                // passes share one set of draws.
                for (const CameraView& v : views_) nearest = std::min(nearest, distanceToBox(v.position, inst.bounds));
                if (nearest > out.quality.coarseDistance) inst.coarse = coarseFor(*mesh, mr->coarseCellSize);
            }
            if (visible && inst.receiveShadows) {
                // An object never darkens itself: a car's own underside stays as it is lit.
                const Transform& own = r->transform();
                // Shadows are taken in list order until the instance is full, without ranking them
                // by distance or strength.
                for (std::size_t si = 0; si < out.contactShadows.size() && inst.contactShadowCount < kMaxContactShadowsPerDraw; ++si)
                    if (overlaps(out.contactShadows[si].bounds, inst.bounds) && !own.isChildOf(*shadowOwners_[si]))
                        inst.contactShadows[inst.contactShadowCount++] = static_cast<std::uint16_t>(si);
            }
            // The instance is copied into the list, so its fields must be set before the push;
            // draws find it by this index. Lights are added later by assignLights, on the stored
            // copy.
            const auto index = static_cast<std::uint32_t>(out.instances.size());
            out.instances.push_back(inst);
            const auto& slots = r->sharedMaterials();
            const std::size_t subs = mesh->submeshCount();
            for (std::size_t s = 0; s < subs; ++s) {
                DrawCall d;
                d.instance = index;
                // Coarse ranges are indexed by the same sub-mesh number, which holds because
                // coarseFor rebuilds its lists when the sub-mesh count changes. A range left
                // without indices is skipped just below.
                d.range = inst.coarse ? inst.coarse->submeshes[s] : mesh->submesh(s);
                if (d.range.indexCount == 0) continue;
                // Slots beyond the sub-meshes are unused; sub-meshes beyond the slots take the last one.
                const Material* m = slots.empty() ? nullptr : slots[std::min(s, slots.size() - 1)].get();
                d.material = resolve(m, r->propertyBlock());
                out.draws.push_back(d);
            }
        } else if (const auto box = r->isActiveAndEnabled() ? r->worldBounds() : std::nullopt) {
            // Renderers of other kinds (particles, trails) still answer visibility;
            // only those seen get anything prepared for drawing.
            const Bounds& b = *box;
            const int layer = r->object().layer();
            for (const CameraView& v : views_)
                if (sees(v, b, layer)) {
                    visible = true;
                    break;
                }
            if (visible) {
                // Trail ribbons lie flat in the world, so one set of vertices serves all cameras
                // and is built here. Sprites are sorted for each camera, so their system is only
                // noted for addSprites.
                if (const auto* ps = dynamic_cast<const ParticleSystem*>(r)) {
                    if (ps->particleCount() > 0) particles_.push_back({ps, b, layer});
                } else if (const auto* trail = dynamic_cast<const TrailRenderer*>(r)) {
                    addRibbon(*trail, b, out);
                }
            }
        }
        r->setVisible(visible);
    }
}

// Selects for one camera from the lists shared by all, storing indices rather than copies. The
// sorted opaque keys must be copied out before addSprites runs, since that call clears and reuses
// sortScratch_.
void FrameBuilder::fillCameraPass(CameraPass& pass, FrameSubmission& out) {
    const CameraView& v = pass.view;
    const Camera& cam = *v.camera;
    pass.clear = cam.clear;
    pass.clearColor = srgbToLinear(cam.clearColor);
    pass.nearPlane = cam.effectiveNear();
    pass.farPlane = cam.effectiveFar();

    sortScratch_.clear();
    for (std::uint32_t i = 0; i < out.draws.size(); ++i) {
        const DrawCall& d = out.draws[i];
        const RenderInstance& inst = out.instances[d.instance];
        if (!inst.seen || !sees(v, inst.bounds, inst.layer)) continue;
        if (tooSmall(v, inst.bounds, out.quality.tinyPixels, out.quality.renderScale)) continue;
        const glm::vec3 to = inst.bounds.center - v.position;
        // The squared distance sorts the same way as the distance and saves a square root.
        const float key = glm::dot(to, to);
        if (d.material.transparent) pass.transparent.push_back(i);
        else sortScratch_.emplace_back(key, i);
    }
    // Nearest first lets the depth test reject hidden surfaces early. Pairs compare by key and
    // then by index, so the sub-meshes of one object, which share a distance, keep their order
    // from frame to frame.
    std::sort(sortScratch_.begin(), sortScratch_.end());
    for (const auto& [key, i] : sortScratch_) pass.opaque.push_back(i);
    auto farther = [&](std::uint32_t a, std::uint32_t b) {
        const glm::vec3 da = out.instances[out.draws[a].instance].bounds.center - v.position;
        const glm::vec3 db = out.instances[out.draws[b].instance].bounds.center - v.position;
        return glm::dot(da, da) > glm::dot(db, db);
    };
    // Blending needs the farthest surface first. The stable sort keeps draws at equal distance in
    // the order they were gathered.
    std::stable_sort(pass.transparent.begin(), pass.transparent.end(), farther);

    pass.ribbons.clear();
    for (std::uint32_t i = 0; i < out.ribbons.size(); ++i)
        if (sees(v, out.ribbons[i].bounds, out.ribbons[i].layer)) pass.ribbons.push_back(i);
    addSprites(pass);

    ShadowPass& sh = pass.shadow;
    sh.enabled = out.sun.present && out.sun.shadows && out.quality.shadowMapSize > 0 && out.quality.shadowDistance > 0.0f;
    // Without sun shadows the caster list stays empty, as clear left it, and the matrix is not
    // updated, so it must not be read unless enabled is set.
    if (!sh.enabled) return;
    sh.mapSize = out.quality.shadowMapSize;
    sh.filterRadius = out.quality.shadowFilterRadius;
    sh.lightViewProjection = sunShadowMatrix(v, pass.nearPlane, std::min(pass.farPlane, out.quality.shadowDistance), out.sun.direction, sh.mapSize);
    const Frustum volume = Frustum::fromMatrix(sh.lightViewProjection);
    // All draws are tested here, not just those this camera sees, because an object behind the
    // camera or off to the side can still cast into the view. The tiny-object test does not apply
    // either.
    for (std::uint32_t i = 0; i < out.draws.size(); ++i) {
        const DrawCall& d = out.draws[i];
        const RenderInstance& inst = out.instances[d.instance];
        // Glass and other see-through surfaces let the sun through.
        if (inst.castShadows && !d.material.transparent && volume.intersects(inst.bounds)) sh.casters.push_back(i);
    }
}

// Gives each seen instance the local lights that matter most to it, up to the quality limit. The
// choice is stored on the instance rather than in a pass, so every camera sees an object lit by
// the same lights.
void FrameBuilder::assignLights(FrameSubmission& out) {
    const int limit = std::clamp(out.quality.maxLocalLights, 0, kMaxLightsPerDraw);
    if (limit == 0 || out.lights.empty()) return;
    std::array<std::pair<float, std::uint16_t>, kMaxLightsPerDraw> best{};
    for (RenderInstance& inst : out.instances) {
        if (!inst.seen) continue;
        int n = 0;
        for (std::size_t li = 0; li < out.lights.size() && li < 0xFFFF; ++li) {
            const LightData& l = out.lights[li];
            const float d = distanceToBox(l.position, inst.bounds);
            if (d >= l.range) continue;
            // Brightness is weighed against distance. A light of luminance 10 at 3 m scores 10 /
            // (1 + 9) = 1 and loses to one of luminance 2 inside the box, which scores 2.
            const float score = luminance(l.radiance) / (1.0f + d * d);
            if (n < limit) {
                best[static_cast<std::size_t>(n++)] = {score, static_cast<std::uint16_t>(li)};
            } else {
                // The search must stop at n, because best is not reset between instances and later
                // slots may hold entries from an earlier one.
                auto weakest = std::min_element(best.begin(), best.begin() + n);
                if (score > weakest->first) *weakest = {score, static_cast<std::uint16_t>(li)};
            }
        }
        inst.lightCount = static_cast<std::uint8_t>(n);
        for (int i = 0; i < n; ++i) inst.lights[static_cast<std::size_t>(i)] = best[static_cast<std::size_t>(i)].second;
    }
}

// Builds a flat strip along the trail, two vertices for each point and two triangles for each
// step, and appends it to the shared buffers as one batch. A trail with fewer than two points,
// live end included, adds nothing.
void FrameBuilder::addRibbon(const TrailRenderer& trail, const Bounds& bounds, FrameSubmission& out) {
    const auto& points = trail.points();
    const auto head = trail.head();
    const std::size_t total = points.size() + (head ? 1 : 0);
    if (total < 2) return;
    const ResolvedMaterial tint = resolveEffect(trail);
    // Ages are divided by this below, so a zero, negative or non-finite time becomes 1.
    const float life = std::isfinite(trail.time) && trail.time > 0.0f ? trail.time : 1.0f;
    const bool widthCurve = !trail.widthOverAge.keys.empty();
    const float width = std::isfinite(trail.width) ? std::abs(trail.width) : 0.0f;
    auto pointAt = [&](std::size_t i) -> TrailPoint {
        if (i < points.size()) return points[i];
        // The live end continues the last piece from the object's position.
        return {*head, 0.0f, points.empty()};
    };

    RibbonBatch batch;
    batch.firstIndex = static_cast<std::uint32_t>(out.ribbonIndices.size());
    batch.texture = tint.texture;
    batch.bounds = bounds;
    batch.layer = trail.object().layer();
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    std::size_t i = 0;
    while (i < total) {
        // One piece: points up to the next that starts a piece of its own.
        std::size_t end = i + 1;
        while (end < total && !pointAt(end).startsPiece) ++end;
        // A piece needs two points to have a length. With five points of which the fourth starts a
        // piece, the first three form one strip and the last two another, with no triangles across
        // the gap.
        if (end - i >= 2) {
            const auto base = static_cast<std::uint32_t>(out.ribbonVertices.size());
            glm::vec3 side(1.0f, 0.0f, 0.0f);
            float along = 0.0f;
            for (std::size_t k = i; k < end; ++k) {
                const TrailPoint p = pointAt(k);
                // The direction at a point runs from its previous to its next neighbour, which
                // smooths the corners; at the ends of a piece the point stands in for the missing
                // neighbour. A path along +Z gives a side of +X.
                const glm::vec3 prev = pointAt(k > i ? k - 1 : k).position;
                const glm::vec3 next = pointAt(k + 1 < end ? k + 1 : k).position;
                glm::vec3 dir = next - prev;
                dir.y = 0.0f;
                // Lying flat: across the path in the ground plane. A vertical step keeps the last direction.
                if (glm::dot(dir, dir) > 1e-10f) side = glm::normalize(glm::cross(up, dir));
                // The length includes changes of height and restarts at 0 with each piece. It
                // becomes the second texture coordinate, so the texture runs by metres rather than
                // by points.
                if (k > i) along += glm::length(p.position - pointAt(k - 1).position);
                const float age = std::clamp(p.age / life, 0.0f, 1.0f);
                const float w = width * (widthCurve ? std::max(0.0f, trail.widthOverAge.evaluate(age)) : 1.0f);
                const glm::vec4 color = linearColor(trail.colorOverAge.evaluate(age)) * tint.baseColor;
                out.ribbonVertices.push_back({p.position - side * (w * 0.5f), color, {0.0f, along}});
                out.ribbonVertices.push_back({p.position + side * (w * 0.5f), color, {1.0f, along}});
            }
            for (std::uint32_t k = 0; k + 1 < end - i; ++k) {
                // Point k of the piece owns vertices base + 2k and base + 2k + 1. The first step
                // of a piece with base 0 gives the triangles 0, 1, 2 and 1, 3, 2. The indices
                // count from the start of the shared vertex list, not from the batch.
                const std::uint32_t a = base + 2 * k;
                for (std::uint32_t idx : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) out.ribbonIndices.push_back(idx);
            }
        }
        i = end;
    }
    batch.indexCount = static_cast<std::uint32_t>(out.ribbonIndices.size()) - batch.firstIndex;
    if (batch.indexCount > 0) out.ribbons.push_back(batch);
}

// Writes one batch for each visible particle system, with its sprites consecutive in pass.sprites.
// Both sorts are ascending over negated keys, which puts the farthest first.
void FrameBuilder::addSprites(CameraPass& pass) {
    pass.sprites.clear();
    pass.spriteBatches.clear();
    const CameraView& v = pass.view;
    const glm::vec3 forward = v.camera->transform().forward();
    // Systems far to near, then each system's particles far to near.
    std::vector<std::pair<float, std::uint32_t>>& order = sortScratch_;
    order.clear();
    for (std::uint32_t i = 0; i < particles_.size(); ++i) {
        const VisibleParticles& vp = particles_[i];
        if (!sees(v, vp.bounds, vp.layer)) continue;
        const glm::vec3 to = vp.bounds.center - v.position;
        order.emplace_back(-glm::dot(to, to), i);
    }
    std::sort(order.begin(), order.end());
    const std::size_t systems = order.size();
    // The system order is kept at the front of the scratch list; particle keys go after it.
    for (std::size_t s = 0; s < systems; ++s) {
        const ParticleSystem& ps = *particles_[order[s].second].system;
        const ResolvedMaterial tint = resolveEffect(ps);
        SpriteBatch batch;
        batch.first = static_cast<std::uint32_t>(pass.sprites.size());
        batch.texture = tint.texture;
        batch.additive = ps.blend == ParticleBlend::Additive;
        batch.softness = std::isfinite(ps.softness) ? std::clamp(ps.softness, 0.0f, 1.0f) : 0.5f;
        batch.lit = !batch.additive;
        const auto& list = ps.particles();
        // Cuts off the previous system's particle keys and leaves the system keys at the front,
        // which the outer loop still reads.
        order.resize(systems);
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            const Particle& p = list[i];
            if (!(p.size > 0.0f) || !(p.color.a > 0.0f)) continue;
            // Particles sort by depth along the view direction, not by distance as the systems do.
            // Those behind the camera get a negative depth and stay in the list.
            const float depth = glm::dot(ps.worldPosition(p) - v.position, forward);
            order.emplace_back(-depth, i);
        }
        // Additive light does not care about order.
        if (!batch.additive) std::sort(order.begin() + static_cast<std::ptrdiff_t>(systems), order.end());
        // Additive systems go through the key list as well, because it holds just the particles
        // that passed the size and alpha test.
        for (std::size_t k = systems; k < order.size(); ++k) {
            const Particle& p = list[order[k].second];
            pass.sprites.push_back({ps.worldPosition(p), p.size, linearColor(p.color) * tint.baseColor, p.rotation});
        }
        batch.count = static_cast<std::uint32_t>(pass.sprites.size()) - batch.first;
        if (batch.count > 0) pass.spriteBatches.push_back(batch);
    }
}

// Returns the cached coarse list for a mesh, or null where it saves too little. That verdict is
// cached too, so such a mesh is not simplified again on every call. The pointer leads into the
// cache entry, and a later rebuild of that entry replaces what it shows.
const CoarseTriangles* FrameBuilder::coarseFor(const Mesh& mesh, float cellSize) {
    CoarseEntry& e = coarse_[mesh.id()];
    e.lastFrame = frame_;
    // Moved vertices keep the list valid; a new vertex, triangle or slot count, or another cell, does not.
    if (e.cellSize != cellSize || e.vertexCount != mesh.vertices.size() || e.indexCount != mesh.triangles.size() ||
        e.slots != mesh.submeshCount()) {
        e.cellSize = cellSize;
        e.vertexCount = mesh.vertices.size();
        e.indexCount = mesh.triangles.size();
        e.slots = mesh.submeshCount();
        e.lists = coarseTriangles(mesh, cellSize);
        // Both sizes count indices, so the ratio equals that of the triangles. A mesh with 3000
        // indices keeps its coarse list at up to about 2400.
        e.worthIt = static_cast<float>(e.lists.triangles.size()) <= kCoarseWorthIt * static_cast<float>(mesh.triangles.size());
        if (!e.worthIt) e.lists = {};
    }
    return e.worthIt ? &e.lists : nullptr;
}

bool FrameBuilder::tooSmall(const CameraView& view, const Bounds& bounds, float tinyPixels, float renderScale) const {
    // Perspective views only: an orthographic one draws a thing the same size at any distance.
    if (!(tinyPixels > 0.0f) || view.projection[3][3] != 0.0f) return false;
    const float radius = glm::length(bounds.extents);
    const float distance = glm::length(bounds.center - view.position);
    // A camera inside the bounding sphere sees the object as large, and returning here also keeps
    // a distance of 0 out of the division below.
    if (distance <= radius) return false;
    const float scale = std::isfinite(renderScale) ? std::clamp(renderScale, 0.25f, 1.0f) : 1.0f;
    // The sphere's diameter covers 2 * radius / distance * projection[1][1] of a clip range that
    // is 2 high, so the twos cancel. With a radius of 0.5 at 100 m, a 60 degree view and a height
    // of 1080 at full scale, that is about 9.4 pixels.
    const float pixelsAcross = radius / distance * view.projection[1][1] * view.viewport.size.y * scale;
    return pixelsAcross < tinyPixels;
}

// Fits an orthographic box, seen from the sun, around the part of the camera's view between
// nearPlane and distance. Its size and position are held steady so that shadow edges do not crawl
// as the camera moves or turns.
glm::mat4 sunShadowMatrix(const CameraView& view, float nearPlane, float distance, const glm::vec3& sunDirection, int mapSize) {
    // Keeps some depth in the slice when the shadow distance lies short of the near plane; equal
    // planes would make the projection impossible to invert.
    const float farPlane = std::max(distance, nearPlane + 0.1f);
    const float aspect = view.viewport.empty() ? 1.0f : view.viewport.size.x / view.viewport.size.y;
    const glm::mat4 sliceProj = glm::perspectiveLH_NO(view.camera->effectiveFieldOfView() * kDeg2Rad, aspect, nearPlane, farPlane);
    const glm::mat4 inv = glm::inverse(sliceProj * view.view);
    glm::vec3 corners[8];
    glm::vec3 center(0.0f);
    for (int i = 0; i < 8; ++i) {
        // The three lowest bits of i pick the side on x, y and z, which covers the eight corners
        // of the clip cube. Dividing by w brings each back to its world position.
        glm::vec4 p = inv * glm::vec4((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1.0f);
        corners[i] = glm::vec3(p) / p.w;
        center += corners[i];
    }
    center /= 8.0f;
    // Starts the search for the corner farthest from the centre. A result of 37.13 is then rounded
    // up to the next quarter metre, 37.25, so the sphere still holds all the corners.
    float radius = 0.0f;
    for (const auto& c : corners) radius = std::max(radius, glm::length(c - center));
    // A sphere keeps the volume's size fixed while the camera turns; rounding
    // keeps it fixed against tiny numeric changes.
    radius = std::ceil(radius * 4.0f) / 4.0f;

    // The up vector must not run parallel to the view direction, so a sun almost straight overhead
    // takes +Z instead of +Y.
    const glm::quat q = lookRotation(sunDirection, std::fabs(sunDirection.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    // This is a rotation without translation, so the light's axes depend on the sun alone and the
    // texel grid below stays fixed in the world while the camera moves.
    const glm::mat4 lightView = glm::mat4_cast(glm::inverse(q));
    glm::vec3 c = glm::vec3(lightView * glm::vec4(center, 1.0f));
    // Moves the centre in whole shadow texels. A radius of 50 and a map of 2048 give texels of
    // about 0.049 m, so a centre at 10.03 snaps down to about 10.01.
    const float texel = 2.0f * radius / static_cast<float>(std::max(1, mapSize));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The light looks along +Z, so smaller z is nearer the sun. The near side is pushed out by
    // kCasterReach to take in objects that stand outside the view but throw their shadow into it.
    const glm::mat4 proj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - radius - kCasterReach, c.z + radius);
    return proj * lightView;
}

}  // namespace engine
