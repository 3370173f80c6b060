/*
 * Fills one made-up frame with boxes, a light, a contact shadow, a ribbon, sprites and widgets, so
 * that drawing it once takes the renderer through its different states. All the work happens in
 * the constructor: small assets first, then boxes for the material looks, then the camera pass
 * that lists them, and the widgets last. Instances, draws and vertices are linked by index into
 * the frame's own vectors. The frame holds bare pointers to the mesh and textures, which the
 * object's shared pointers keep alive.
 */
#include "engine/render/gl/gl_warm_up.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/surface_textures.h"

namespace engine::gl {

namespace {
constexpr float kSize = 64.0f;  // pixels: the states matter, not the picture
}

WarmUpFrame::WarmUpFrame(const quality::Settings& level) {
    mesh_ = makeBoxMesh(glm::vec3(1.0f));
    surface_ = generateSurfaceTexture("asphalt", 16);
    image_ = makeSolidTexture(4, 4, 0xFFFFFFFFu);
    coverage_ = std::make_shared<Texture>();
    coverage_->format = Texture::Format::Alpha8;
    coverage_->width = coverage_->height = 4;
    // One byte per pixel, so 16 is the 4 x 4 size set above; a new size needs a new count here.
    coverage_->pixels.assign(16, 255);

    FrameSubmission& f = frame_;
    f.screen = glm::vec2(kSize);
    f.quality = level;
    f.sun = {true, glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f)), glm::vec3(2.0f), true};
    f.environment.skyTop = glm::vec3(0.1f, 0.2f, 0.6f);
    f.environment.skyHorizon = glm::vec3(0.5f, 0.6f, 0.7f);
    f.environment.ground = glm::vec3(0.1f);
    f.environment.fogDensity = 0.002f;

    // Boxes ahead of the camera, one for each look a lit surface can have, each
    // drawn alone with and without local lights and contact shadows and as a
    // pair of alike ones (one instanced draw): every lit variant the frames of
    // this quality level can ask for is built here.
    auto instance = [&](const glm::vec3& at) {
        // The caller gets an index, not a reference: later pushes may move the vector's storage,
        // while an index stays good for adjusting the instance afterwards.
        RenderInstance inst;
        inst.mesh = mesh_.get();
        inst.meshId = mesh_->id();
        inst.meshVersion = mesh_->version();
        inst.model = glm::translate(glm::mat4(1.0f), at);
        inst.bounds = Bounds(at, glm::vec3(1.0f));
        inst.seen = true;
        f.instances.push_back(inst);
        return static_cast<std::uint32_t>(f.instances.size() - 1);
    };
    auto draw = [&](std::uint32_t inst, const ResolvedMaterial& m) {
        f.draws.push_back({inst, mesh_->submesh(0), m});
        return static_cast<std::uint32_t>(f.draws.size() - 1);
    };
    ResolvedMaterial plain;
    ResolvedMaterial lacquer;
    lacquer.clearCoat = 1.0f;
    ResolvedMaterial decal;
    decal.texture = image_.get();
    // Copied from the decal, so texture and lacquer occur together; the road builds on the ground
    // in the same way.
    ResolvedMaterial paint = decal;
    paint.clearCoat = 1.0f;
    ResolvedMaterial ground;
    ground.texture = surface_.get();
    ground.worldTiling = 3.0f;
    ResolvedMaterial road = ground;
    road.markingLanes = 2;
    road.markingScale = {8.0f, 20.0f};
    ResolvedMaterial glass;
    glass.baseColor = glm::vec4(0.1f, 0.1f, 0.1f, 0.5f);
    glass.transparent = true;

    f.lights.push_back({LightType::Spot, {0, 2, 4}, {0, -1, 0}, glm::vec3(3.0f), 10.0f, 0.8f, 0.9f});
    f.contactShadows.push_back({{0, 1, 6}, {1, 0}, {1, 2}, 1.0f, 0.7f, Bounds({0, 0.5f, 6}, glm::vec3(4, 1, 4))});
    CameraPass pass;
    // Six opaque looks take four single boxes and a pair each, 36 in all, and glass adds four: 40
    // steps of 0.1 lead from -2 to 2. Another look needs a new start to stay centred.
    float x = -2.0f;  // 40 boxes across the view, 0.1 m apart
    auto alone = [&](const ResolvedMaterial& m, std::vector<std::uint32_t>& list) {
        // The two bits of lit switch the light and the contact shadow separately: 0 has neither, 1
        // the light, 2 the shadow, 3 both. A count of 1 goes with the one light and one contact
        // shadow pushed above.
        for (int lit = 0; lit < 4; ++lit) {
            const std::uint32_t i = instance({x, 0, 6});
            // Squashed: an unevenly scaled box is never drawn instanced, so this one stays single too.
            f.instances[i].model = glm::scale(f.instances[i].model, glm::vec3(1.0f, 0.8f, 1.0f));
            f.instances[i].lightCount = lit & 1 ? 1 : 0;
            f.instances[i].contactShadowCount = lit & 2 ? 1 : 0;
            list.push_back(draw(i, m));
            x += 0.1f;
        }
    };
    for (const ResolvedMaterial* m : {&plain, &lacquer, &decal, &paint, &ground, &road}) {
        alone(*m, pass.opaque);
        // The pair keeps its plain translation and shares mesh and material, which lets the two
        // merge into one instanced draw.
        for (int k = 0; k < 2; ++k, x += 0.1f) pass.opaque.push_back(draw(instance({x, 0, 5}), *m));
    }
    alone(glass, pass.transparent);

    pass.view.view = glm::lookAtLH(glm::vec3(0, 2, 0), glm::vec3(0, 0, 5), glm::vec3(0, 1, 0));
    pass.view.projection = glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.3f, 100.0f);
    pass.view.viewProjection = pass.view.projection * pass.view.view;
    pass.view.viewport = Rect(0.0f, 0.0f, kSize, kSize);
    pass.view.position = glm::vec3(0, 2, 0);
    pass.clear = CameraClear::Sky;
    pass.shadow.enabled = f.quality.shadowMapSize > 0;
    pass.shadow.mapSize = f.quality.shadowMapSize;
    pass.shadow.filterRadius = f.quality.shadowFilterRadius;
    // The sun points mostly down, so +Z serves as the up vector; +Y would be nearly parallel to
    // the view direction. A depth range of -50 to 50 keeps boxes on both sides of the origin
    // inside.
    pass.shadow.lightViewProjection = glm::orthoLH_NO(-10.0f, 10.0f, -10.0f, 10.0f, -50.0f, 50.0f) *
                                      glm::lookAtLH(glm::vec3(0), f.sun.direction, glm::vec3(0, 0, 1));
    // Each box got one draw right after its instance, so 0, 1 and 2 name the same boxes in either
    // vector: the first three plain ones.
    pass.shadow.casters = {0, 1, 2};

    // A tyre mark on the ground, a smoke puff and a glow.
    for (int i = 0; i < 4; ++i)
        f.ribbonVertices.push_back({glm::vec3(i % 2 ? 0.2f : -0.2f, 0.01f, 3.0f + (i / 2)), glm::vec4(0, 0, 0, 0.5f),
                                    glm::vec2(i % 2, i / 2)});
    // Vertices 0 and 1 lie at z = 3, 2 and 3 at z = 4; the two triangles share the edge from 1 to
    // 2 and wind the same way.
    f.ribbonIndices = {0, 1, 2, 1, 3, 2};
    f.ribbons.push_back({0, 6, nullptr, Bounds({0, 0, 3.5f}, glm::vec3(1)), 0});
    pass.ribbons = {0};
    pass.sprites.push_back({glm::vec3(0, 1, 4), 1.0f, glm::vec4(1, 1, 1, 0.5f), 0.0f});
    pass.sprites.push_back({glm::vec3(0.5f, 1, 4), 0.5f, glm::vec4(1, 0.6f, 0.2f, 1), 0.0f});
    pass.spriteBatches.push_back({0, 1, nullptr, false, 0.5f, true});
    pass.spriteBatches.push_back({1, 1, image_.get(), true, 0.5f, false});
    f.cameras.push_back(std::move(pass));

    // Widgets: a plain panel, an image and text coverage, one clipped.
    for (const Texture* t : {static_cast<const Texture*>(nullptr), static_cast<const Texture*>(image_.get()),
                             static_cast<const Texture*>(coverage_.get())}) {
        UiBatch batch;
        batch.texture = t;
        // Read before this batch's vertices are pushed, so the three batches start at 0, 3 and 6.
        batch.firstVertex = static_cast<std::uint32_t>(f.ui.vertices.size());
        batch.vertexCount = 3;
        for (const glm::vec2 p : {glm::vec2(2, 2), glm::vec2(30, 2), glm::vec2(2, 30)})
            f.ui.vertices.push_back({p, p / kSize, glm::vec4(1)});
        // The triangle reaches to 30, so a clip at 20 really cuts it.
        if (t == image_.get()) batch.clip = Rect(0.0f, 0.0f, 20.0f, 20.0f);
        f.ui.batches.push_back(batch);
    }
}

}  // namespace engine::gl
