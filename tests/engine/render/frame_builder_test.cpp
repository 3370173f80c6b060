// What the frame builder hands to a backend: draws per camera in the right
// order, material slots per sub-mesh, local lights per surface, shadow casters.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/contact_shadow.h"
#include "engine/render/frame_builder.h"
#include "engine/render/light.h"
#include "engine/render/quality.h"
#include "render_scene.h"

using namespace engine;

namespace {

// Builds frames from a small scene at a fixed quality level. The level is shared by the whole
// program, so it is saved before each test and put back afterwards; otherwise one test's setting
// would change the results of the next.
class RenderFrame : public render_test::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        savedQuality = quality::level();
        quality::setLevel(3);
    }
    void TearDown() override {
        quality::setLevel(savedQuality);
        RenderScene::TearDown();
    }
    MaterialPtr material(float alpha) {
        auto m = std::make_shared<Material>();
        m->color = Color(1, 1, 1, alpha);
        return m;
    }
    Light* light(LightType type, const glm::vec3& position, float range = 10.0f) {
        SceneObject* o = scene.createObject("Light");
        o->transform().setPosition(position);
        // The light points down and a little towards +X and +Z. Directional lights take their
        // shadow direction from this, and it matters to the off-screen caster test.
        o->transform().setRotation(lookRotation({0.3f, -1, 0.4f}));
        auto* l = o->addComponent<Light>();
        l->type = type;
        l->range = range;
        return l;
    }
    // The same builder and frame serve every build in a test, so lists left from an earlier build
    // would show up in the counts. The returned reference is to that one frame: read what you need
    // before building again.
    const FrameSubmission& build() {
        builder.build(system(), screenSize(), frame);
        return frame;
    }
    // Goes from draw to instance to bounds, and measures from the world origin. It equals the
    // distance to the camera only when the camera stands at the origin.
    float distanceOf(std::uint32_t draw) const {
        return glm::length(frame.instances[frame.draws[draw].instance].bounds.center);
    }

    FrameBuilder builder;
    FrameSubmission frame;
    int savedQuality = 0;
};

TEST_F(RenderFrame, OpaqueFrontToBackAndSeeThroughBackToFront) {
    camera({0, 0, 0});
    // The boxes are added out of order on purpose, so that creation order cannot pass for sorting.
    // Expected: 10, 20, 30 for the opaque ones and 35, 22, 12 for the see-through ones.
    for (float z : {30.0f, 10.0f, 20.0f}) box({0, 0, z})->setSharedMaterial(material(1.0f));
    for (float z : {12.0f, 35.0f, 22.0f}) box({1, 0, z})->setSharedMaterial(material(0.4f));
    box({0, 0, -10});  // behind: drawn by nobody
    build();
    ASSERT_EQ(frame.cameras.size(), 1u);
    const CameraPass& pass = frame.cameras[0];
    ASSERT_EQ(pass.opaque.size(), 3u);
    ASSERT_EQ(pass.transparent.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        // Near opaque surfaces first lets the depth test reject what they hide; see-through ones
        // must go far to near because each blends over what is already there.
        EXPECT_LT(distanceOf(pass.opaque[i - 1]), distanceOf(pass.opaque[i]));
        EXPECT_GT(distanceOf(pass.transparent[i - 1]), distanceOf(pass.transparent[i]));
    }
}

TEST_F(RenderFrame, CamerasComeInDepthOrderWithTheirViewports) {
    // The overlay is made first but has the higher order, so only sorting by order can put the
    // base camera in front of it. The disabled camera gets no pass.
    Camera* overlay = camera({0, 0, 0});
    overlay->order = 5;
    overlay->viewport = Rect(0.0f, 0.5f, 1.0f, 0.5f);
    Camera* base = camera({0, 0, 0});
    base->order = -1;
    Camera* off = camera({0, 0, 0});
    off->setEnabled(false);
    build();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].view.camera, base);
    EXPECT_EQ(frame.cameras[1].view.camera, overlay);
    EXPECT_EQ(frame.cameras[1].view.viewport, Rect(0, 250, 1000, 250));
}

TEST_F(RenderFrame, EachSubMeshTakesItsSlotAndExtraOnesTakeTheLast) {
    camera({0, 0, -5});
    MeshRenderer* r = box({0, 0, 0});
    Mesh* mesh = r->object().getComponent<MeshFilter>()->mesh();
    // Three slots of 12 indices each (the box has 36).
    mesh->submeshes = {{0, 12}, {12, 12}, {24, 12}};
    // Two materials for three sub-meshes: the third has no slot of its own and falls back to the
    // last, the one with alpha 0.5.
    r->setSharedMaterials({material(1.0f), material(0.5f)});
    build();
    ASSERT_EQ(frame.draws.size(), 3u);
    EXPECT_FLOAT_EQ(frame.draws[0].material.baseColor.w, 1.0f);
    EXPECT_FLOAT_EQ(frame.draws[1].material.baseColor.w, 0.5f);
    EXPECT_FLOAT_EQ(frame.draws[2].material.baseColor.w, 0.5f);
    EXPECT_EQ(frame.draws[2].range.firstIndex, 24u);
}

TEST_F(RenderFrame, BrokenSubMeshRangesAreCutToTheTriangles) {
    camera({0, 0, -5});
    MeshRenderer* r = box({0, 0, 0});
    Mesh* mesh = r->object().getComponent<MeshFilter>()->mesh();
    // The box has 36 indices. The first range starts at 30, so its 100 are cut to 36 - 30 = 6; the
    // second starts past the end and nothing remains.
    mesh->submeshes = {{30, 100}, {500, 3}};
    build();
    ASSERT_EQ(frame.draws.size(), 1u) << "the slot past the end draws nothing";
    EXPECT_EQ(frame.draws[0].range.firstIndex, 30u);
    EXPECT_EQ(frame.draws[0].range.indexCount, 6u);
}

TEST_F(RenderFrame, SurfacesGetOnlyTheLocalLightsThatReachThem) {
    camera({0, 0, -5});
    MeshRenderer* near = box({0, 0, 0});
    MeshRenderer* far = box({100, 0, 0});
    light(LightType::Point, {2, 0, 0}, 5);
    light(LightType::Spot, {-3, 0, 0}, 5);
    light(LightType::Point, {97, 0, 0}, 5);  // reaches the far box, which nobody sees
    light(LightType::Point, {0, 0, 0}, 5)->intensity = 0.0f;  // dark: skipped
    light(LightType::Directional, {0, 10, 0});
    build();
    // Five lights are made, but the dark one is dropped and the directional one goes to frame.sun,
    // which leaves three. The light by the unseen box still counts here, since this list belongs
    // to the frame and not to a surface.
    EXPECT_EQ(frame.lights.size(), 3u);
    EXPECT_TRUE(frame.sun.present);
    for (const auto& inst : frame.instances) {
        if (inst.bounds.center.x == near->transform().position().x) {
            // The point light at distance 2 and the spot at distance 3 are both within their range
            // of 5; the one at x = 97 is far out of reach.
            EXPECT_EQ(inst.lightCount, 2);
        } else if (inst.bounds.center.x == far->transform().position().x) {
            EXPECT_EQ(inst.lightCount, 0) << "not seen, so not lit";
        }
    }
}

TEST_F(RenderFrame, LightsPerSurfaceAreCappedByQuality) {
    camera({0, 0, -5});
    box({0, 0, 0});
    // Twelve lights in a grid of 4 by 3, x from -1.5 to 1.5 and z from 0 to 2, all with range 8,
    // so each reaches the box. The check needs at least as many lights as the highest cap tested.
    for (int i = 0; i < 12; ++i) light(LightType::Point, {static_cast<float>(i % 4) - 1.5f, 1, static_cast<float>(i / 4)}, 8);
    struct Case {
        int level;
    } cases[] = {{0}, {2}, {5}};
    for (const auto& c : cases) {
        quality::setLevel(c.level);
        build();
        ASSERT_EQ(frame.instances.size(), 1u);
        // Two limits apply, the level's own and the fixed number a draw can hold; the smaller one
        // wins.
        EXPECT_EQ(frame.instances[0].lightCount, std::min(quality::settings().maxLocalLights, kMaxLightsPerDraw)) << c.level;
    }
}

TEST_F(RenderFrame, ShadowCastersIncludeOffScreenBoxesButNotGlass) {
    camera({0, 2, -10});
    light(LightType::Directional, {0, 0, 0});
    MeshRenderer* inView = box({0, 0, 0});
    // Out of the camera's sight at z -14, but the sun shines towards +Z, so its shadow runs
    // forward into the view.
    MeshRenderer* behindCamera = box({0, 0, -14});
    MeshRenderer* glass = box({2, 0, 0});
    glass->setSharedMaterial(material(0.3f));
    MeshRenderer* noShadow = box({-2, 0, 0});
    noShadow->castShadows = false;
    build();
    const ShadowPass& sh = frame.cameras.at(0).shadow;
    ASSERT_TRUE(sh.enabled);
    // Casters are indices into frame.draws, and each draw names its instance. Boxes are told apart
    // by the centre of their bounds, so every box in this test needs a different place.
    auto casts = [&](const MeshRenderer* r) {
        for (std::uint32_t d : sh.casters)
            if (frame.instances[frame.draws[d].instance].bounds.center == r->bounds().center) return true;
        return false;
    };
    EXPECT_TRUE(casts(inView));
    EXPECT_TRUE(casts(behindCamera)) << "its shadow may still fall into view";
    EXPECT_FALSE(casts(glass));
    EXPECT_FALSE(casts(noShadow));
    // Casting a shadow does not count as being seen, although the box has a draw.
    EXPECT_FALSE(behindCamera->isVisible());
}

TEST_F(RenderFrame, NoShadowsOnTheLowestLevelOrWithoutASun) {
    camera({0, 2, -10});
    box({0, 0, 0});
    // Built at level 3, which does have shadows, so the missing sun is the only reason for none
    // here.
    build();
    EXPECT_FALSE(frame.cameras.at(0).shadow.enabled) << "no sun";
    light(LightType::Directional, {0, 0, 0});
    quality::setLevel(0);
    build();
    EXPECT_FALSE(frame.cameras.at(0).shadow.enabled);
    // Every level with a shadow map draws it, at its size; every level without draws none.
    int withShadows = 0;
    for (int level = 0; level < quality::count(); ++level) {
        quality::setLevel(level);
        build();
        const bool mapped = quality::settings().shadowMapSize > 0;
        EXPECT_EQ(frame.cameras.at(0).shadow.enabled, mapped) << level;
        if (mapped) EXPECT_EQ(frame.cameras.at(0).shadow.mapSize, quality::settings().shadowMapSize) << level;
        withShadows += mapped;
    }
    // Without this the loop would also pass if every level had a map size of 0.
    EXPECT_GE(withShadows, 3);
}

TEST_F(RenderFrame, EmissionFromTheBlockIsFilteredByTheMaterialsTint) {
    camera({0, 2, -10});
    MeshRenderer* lamp = box({0, 0, 0});
    auto lens = material(1.0f);
    lens->emissionTint = Color(1.0f, 0.1f, 0.0f, 1.0f);  // a red lens
    lamp->setSharedMaterial(lens);
    MaterialPropertyBlock block;
    // The block changes this renderer's emission and leaves the shared material alone; the
    // material's tint still applies on top.
    block.setColor(shader_property::emission(), Color(2.0f, 2.0f, 2.0f, 1.0f));  // switched on in white
    lamp->setPropertyBlock(block);
    build();
    ASSERT_EQ(frame.draws.size(), 1u);
    // Multiplied channel by channel: 2 * 1 = 2, 2 * 0.1 = 0.2 and 2 * 0 = 0.
    EXPECT_EQ(frame.draws[0].material.emission, glm::vec3(2.0f, 0.2f, 0.0f));
}

TEST_F(RenderFrame, UnusableValuesAreSanitised) {
    Camera* cam = camera({0, 0, -5});
    cam->fieldOfView = std::nanf("");
    cam->nearPlane = -1.0f;
    cam->farPlane = -10.0f;
    MeshRenderer* r = box({0, 0, 0});
    auto m = material(std::nanf(""));
    m->emissionColor = Color(INFINITY, -2, 1, 1);
    m->smoothness = 7.0f;
    r->setSharedMaterial(m);
    build();
    ASSERT_EQ(frame.draws.size(), 1u);
    const ResolvedMaterial& rm = frame.draws[0].material;
    // An alpha that is not a number becomes 1, so the surface is drawn solid rather than lost or
    // sorted as see-through.
    EXPECT_FLOAT_EQ(rm.baseColor.w, 1.0f);
    // One unusable channel turns the whole emission black, including the blue that was a valid 1.
    EXPECT_EQ(rm.emission, glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(rm.smoothness, 1.0f);
    const glm::mat4 vp = frame.cameras.at(0).view.viewProjection;
    // A bad field of view or bad clip planes would spread through every product with this matrix,
    // so all 16 entries are checked.
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(vp[c][k]));
}

}  // namespace

namespace {

// Contact shadows: what lies under the object gets them, the object itself and
// what is out of reach does not, and a shadow without size or strength is none.
class RenderContactShadows : public RenderFrame {
protected:
    // Makes a car whose own object carries the shadow and whose body is its only child, half a
    // metre up. The split lets a test check that a shadow skips what belongs to its own object.
    // The footprint is 2 across and 4 long.
    ContactShadow* shadowed(const glm::vec3& position) {
        SceneObject* car = scene.createObject("Car");
        car->transform().setPosition(position);
        auto* body = box({0, 0, 0}, 1.0f);
        body->object().setParent(car, false);
        body->object().transform().setLocalPosition({0, 0.5f, 0});
        auto* s = car->addComponent<ContactShadow>();
        s->size = {2.0f, 4.0f};
        s->height = 1.0f;
        return s;
    }
    // The contact shadows the instance drawn by `r` receives.
    int shadowsOn(const Renderer* r) const {
        // Finds the draw by mesh, so it works only while no two boxes share one. The -1 for a
        // renderer that was not drawn keeps that case apart from one drawn without shadows, which
        // gives 0.
        for (const DrawCall& d : frame.draws) {
            const RenderInstance& inst = frame.instances[d.instance];
            const auto* mr = dynamic_cast<const MeshRenderer*>(r);
            if (mr && inst.mesh == mr->drawnMesh()) return inst.contactShadowCount;
        }
        return -1;
    }
};

TEST_F(RenderContactShadows, TheGroundUnderACarReceivesItsShadowAndTheCarDoesNot) {
    camera({0, 3, -10});
    MeshRenderer* ground = box({0, -0.5f, 0}, 1.0f);
    // Scaled, the ground reaches 10 to each side and its top lies at y 0, just below the car at
    // 0.1 and within the shadow's height of 1.
    ground->object().transform().setLocalScale({20.0f, 1.0f, 20.0f});
    MeshRenderer* faraway = box({0, -0.5f, 0}, 1.0f);
    // 30 along Z is far outside the footprint, which ends 2 from the car.
    faraway->object().transform().setPosition({0, -0.5f, 30.0f});
    ContactShadow* s = shadowed({0, 0.1f, 0});
    const auto* body = s->object().transform().child(0)->object().getComponent<MeshRenderer>();
    build();
    ASSERT_EQ(frame.contactShadows.size(), 1u);
    const ContactShadowData& d = frame.contactShadows[0];
    EXPECT_NEAR(d.center.y, 0.1f, 1e-5f);
    EXPECT_NEAR(d.halfSize.x, 1.0f, 1e-5f);
    EXPECT_NEAR(d.halfSize.y, 2.0f, 1e-5f);
    EXPECT_EQ(shadowsOn(ground), 1);
    EXPECT_EQ(shadowsOn(faraway), 0);
    EXPECT_EQ(shadowsOn(body), 0) << "a car darkens its own paint";

    // Turned a quarter round, the footprint's across axis follows.
    s->object().transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    build();
    // The axis lies on the ground, with world Z in its y. A quarter turn takes the across
    // direction from X to Z; its sign depends on the turning sense and does not matter to the
    // footprint, hence fabs.
    EXPECT_NEAR(std::fabs(frame.contactShadows[0].axis.y), 1.0f, 1e-4f);
}

TEST_F(RenderContactShadows, ShadowsWithoutSizeStrengthOrHeightAreLeftOut) {
    camera({0, 3, -10});
    box({0, -0.5f, 0}, 1.0f)->object().transform().setLocalScale({20.0f, 1.0f, 20.0f});
    struct Case {
        glm::vec2 size;
        float height, strength;
        bool kept;
    } cases[] = {
        {{2, 4}, 1.0f, 0.7f, true},
        {{0, 4}, 1.0f, 0.7f, false},
        {{2, 4}, 0.0f, 0.7f, false},
        {{2, 4}, 1.0f, 0.0f, false},
        {{2, 4}, 1.0f, std::nanf(""), false},
        {{std::nanf(""), 4}, 1.0f, 0.7f, false},
        {{-2, -4}, 1.0f, 3.0f, true},  // sizes taken as lengths, strength limited to 1
    };
    // One shadow serves all the cases, so each must set all three values again, and a dropped case
    // also shows that the previous entry has left the frame.
    ContactShadow* s = shadowed({0, 0.1f, 0});
    for (const Case& c : cases) {
        s->size = c.size;
        s->height = c.height;
        s->strength = c.strength;
        build();
        // Not-a-number fails every ordering comparison, so a plain "is it zero or less" test would
        // let those two cases through.
        ASSERT_EQ(frame.contactShadows.size(), c.kept ? 1u : 0u) << c.size.x << " " << c.height << " " << c.strength;
        if (c.kept) {
            EXPECT_LE(frame.contactShadows[0].strength, 1.0f);
            EXPECT_GT(frame.contactShadows[0].halfSize.x, 0.0f);
        }
    }
}

TEST_F(RenderFrame, SurfaceLooksReachTheDrawsWithinTheirRanges) {
    // Each row gives raw material values and what the draw should carry: negative or not-a-number
    // tiling and coat become 0, a coat of 7 becomes 1, and lanes are held between 0 and 16.
    camera({0, 0, 0});
    struct Case {
        float tiling, clearCoat;
        int lanes;
        glm::vec2 scale;
        bool textured;
        float wantTiling, wantCoat;
        int wantLanes;
    } cases[] = {
        {3.0f, 1.0f, 4, {24, 100}, true, 3.0f, 1.0f, 4},
        {3.0f, 0.5f, 2, {8, 190}, false, 0.0f, 0.5f, 2},  // no texture: nothing to lay in world space
        {-2.0f, 7.0f, -3, {24, 100}, true, 0.0f, 1.0f, 0},
        {std::nanf(""), std::nanf(""), 99, {std::nanf(""), 0}, true, 0.0f, 0.0f, 16},
    };
    // Only the presence of a texture matters here, not its colour.
    const TexturePtr grain = makeSolidTexture(2, 2, 0x808080FFu);
    std::vector<const MeshRenderer*> boxes;
    float z = 5.0f;
    for (const Case& c : cases) {
        auto m = std::make_shared<Material>();
        m->texture = c.textured ? grain : nullptr;
        m->worldTiling = c.tiling;
        m->clearCoat = c.clearCoat;
        m->markingLanes = c.lanes;
        m->markingScale = c.scale;
        MeshRenderer* r = box({0, 0, z});
        r->setSharedMaterial(m);
        boxes.push_back(r);
        z += 3.0f;
    }
    build();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const DrawCall* draw = nullptr;
        // Draw order need not follow creation order, so each box is looked up by its mesh.
        for (const DrawCall& d : frame.draws)
            if (frame.instances[d.instance].mesh == boxes[i]->drawnMesh()) draw = &d;
        ASSERT_NE(draw, nullptr);
        const ResolvedMaterial& r = draw->material;
        EXPECT_FLOAT_EQ(r.worldTiling, c.wantTiling);
        EXPECT_FLOAT_EQ(r.clearCoat, c.wantCoat);
        EXPECT_EQ(r.markingLanes, c.wantLanes);
        // A comparison with not-a-number is false, so this also fails if either scale kept one.
        EXPECT_TRUE(std::isfinite(r.markingScale.x) && r.markingScale.x > 0.0f && r.markingScale.y > 0.0f);
    }
}

// Far meshes that allow it draw their coarse list (over the same vertices),
// near ones and those that do not allow it their full mesh; the distance is
// the quality level's.
TEST_F(RenderFrame, FarMeshesThatAllowItDrawACoarseListFromTheLevelsDistance) {
    struct Case {
        int level;
        float z;
        float cell;
        bool coarse;
    };
    const Case cases[] = {
        {3, 10.0f, 0.5f, false},   // High, inside 40 m
        {3, 100.0f, 0.5f, true},   // High, beyond it
        {3, 100.0f, 0.0f, false},  // never coarse
        {5, 100.0f, 0.5f, false},  // Ultra keeps detail out to 150 m
        {1, 30.0f, 0.5f, true},    // Low from 20 m
        {1, 15.0f, 0.5f, false},
    };
    const MeshPtr dense = makeBoxMesh(glm::vec3(2.0f), 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << c.z << " m, cell " << c.cell);
        quality::setLevel(c.level);
        // Clearing removes the camera too, so each case makes its own; without it, boxes from
        // earlier cases would add to the opaque count.
        scene.clear();
        camera({0, 0, 0});
        MeshRenderer* r = box({0, 0, c.z});
        r->object().getComponent<MeshFilter>()->setSharedMesh(dense);
        r->coarseCellSize = c.cell;
        build();
        ASSERT_EQ(frame.cameras.size(), 1u);
        ASSERT_EQ(frame.cameras[0].opaque.size(), 1u);
        // The pass holds indices into frame.draws, not draws themselves.
        const DrawCall& d = frame.draws[frame.cameras[0].opaque[0]];
        const RenderInstance& inst = frame.instances[d.instance];
        EXPECT_EQ(inst.coarse != nullptr, c.coarse);
        if (c.coarse) {
            ASSERT_NE(inst.coarse, nullptr);
            // The coarse list must save real work: less than a quarter of the full index count.
            EXPECT_LT(d.range.indexCount, dense->triangles.size() / 4);
            ASSERT_LE(d.range.firstIndex + d.range.indexCount, inst.coarse->triangles.size());
            // Coarse triangles reuse the full mesh's vertices, so an index past them would read
            // outside the vertex buffer.
            for (std::uint32_t i = 0; i < d.range.indexCount; ++i)
                ASSERT_LT(inst.coarse->triangles[d.range.firstIndex + i], dense->vertices.size());
        } else {
            EXPECT_EQ(d.range.indexCount, dense->triangles.size());
        }
    }
}

// A far mesh that changes its material slots (or its triangles) gets a coarse
// list made again, with a range for every slot.
TEST_F(RenderFrame, ACoarseListFollowsAMeshWhoseSlotsChange) {
    camera({0, 0, 0});
    MeshRenderer* r = box({0, 0, 100});
    MeshPtr dense = makeBoxMesh(glm::vec3(2.0f), 16);
    r->object().getComponent<MeshFilter>()->setSharedMesh(dense);
    r->coarseCellSize = 0.5f;
    r->setSharedMaterials({material(1.0f), material(1.0f)});
    build();
    // Two materials but a single draw, because the mesh is not yet split into sub-meshes.
    ASSERT_EQ(frame.draws.size(), 1u);
    ASSERT_NE(frame.instances[0].coarse, nullptr);

    const auto half = static_cast<std::uint32_t>(dense->triangles.size() / 2);
    dense->submeshes = {{0, half}, {half, half}};
    // The ranges were edited directly, so the mesh has to be told; the coarse list made by the
    // first build still has one range.
    dense->markChanged();
    build();
    ASSERT_EQ(frame.draws.size(), 2u);
    // Fetched again after the second build, because the list from the first may be gone.
    const CoarseTriangles* coarse = frame.instances[0].coarse;
    ASSERT_NE(coarse, nullptr);
    ASSERT_EQ(coarse->submeshes.size(), 2u);
    for (const DrawCall& d : frame.draws) {
        // Coarsening must not empty a slot, or part of the object would vanish at a distance.
        EXPECT_GT(d.range.indexCount, 0u);
        EXPECT_LE(d.range.firstIndex + d.range.indexCount, coarse->triangles.size());
    }
}

// What would cover under a pixel or so is not drawn, but still counts as seen.
TEST_F(RenderFrame, ThingsTooSmallToSeeAreLeftOutOfTheDrawsButStayVisible) {
    struct Case {
        int level;
        float size, z;
        bool drawn;
    };
    // 1000 x 500 screen, 60 degrees: a 0.1 m box at 200 m spans about 0.4 pixels, a 1 m one about 4.
    const Case cases[] = {
        {3, 0.1f, 200.0f, false}, {3, 1.0f, 200.0f, true}, {5, 0.1f, 200.0f, true},  // Ultra draws everything
        {1, 1.0f, 400.0f, false}, {1, 0.1f, 10.0f, true},
    };
    // By the same measure, 1 m at 400 m spans about 2 pixels, which level 1 drops, while 0.1 m at
    // 10 m spans about 8 and is drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.size << " m at " << c.z << " m");
        quality::setLevel(c.level);
        scene.clear();
        Camera* cam = camera({0, 0, 0});
        // The size in pixels depends on the field of view, so it is fixed here to match the
        // figures above.
        cam->fieldOfView = 60.0f;
        MeshRenderer* r = box({0, 0, c.z}, c.size);
        build();
        ASSERT_EQ(frame.cameras.size(), 1u);
        EXPECT_EQ(frame.cameras[0].opaque.size(), c.drawn ? 1u : 0u);
        // Visibility follows from being in view, not from being drawn, so code that asks for it
        // gets the same answer at each of these levels.
        EXPECT_TRUE(r->isVisible());
    }
}

}  // namespace
