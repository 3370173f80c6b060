// Material instances and mesh copies: made on first request, owned by one
// renderer or filter, never shared by accident (also not through a clone).

#include <gtest/gtest.h>

#include "engine/render/frame_builder.h"
#include "engine/render/light.h"
#include "render_scene.h"

using namespace engine;

namespace {

// Exercises the split between shared assets and the copies a renderer owns. Asking for material()
// or materials() replaces shared slots with copies and returns those same copies afterwards, while
// sharedMaterial() and sharedMaterials() read the slots as they stand; MeshFilter does the same
// with mesh() and sharedMesh(). The tests mostly change one side and then look at the other,
// across renderers and across a clone. The last two follow a property block into a built frame and
// map property names to material values.
class RenderMaterials : public render_test::RenderScene {
protected:
    MaterialPtr shared(const char* name, Color c) {
        auto m = std::make_shared<Material>();
        m->name = name;
        m->color = c;
        return m;
    }
};

TEST_F(RenderMaterials, FirstRequestCopiesEverySharedSlotOnce) {
    MaterialPtr paint = shared("paint", Color::red()), glass = shared("glass", Color(1, 1, 1, 0.3f));
    MeshRenderer* r = box({0, 0, 0});
    r->setSharedMaterials({paint, glass});
    const auto first = r->materials();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], paint);
    EXPECT_NE(first[1], glass);
    EXPECT_EQ(first[0]->color, Color::red());
    // MaterialPtr compares by pointer, so equal vectors mean the very same objects, not copies
    // that look alike.
    EXPECT_EQ(r->materials(), first) << "a second request returns the same instances";
    EXPECT_EQ(r->sharedMaterials(), first) << "the slots now hold the instances";
    first[0]->color = Color::blue();
    EXPECT_EQ(paint->color, Color::red()) << "the shared asset is untouched";
}

TEST_F(RenderMaterials, TwoRenderersOfOneAssetNeverShareInstances) {
    MaterialPtr paint = shared("paint", Color::white());
    MeshRenderer* a = box({0, 0, 0});
    MeshRenderer* b = box({2, 0, 0});
    a->setSharedMaterial(paint);
    b->setSharedMaterial(paint);
    a->material()->emissionColor = Color(2, 2, 2, 1);
    // This call makes b's copy only after a's has been changed, so black also shows that the
    // change did not reach paint, the source of both copies.
    EXPECT_EQ(b->material()->emissionColor, Color::black());
    EXPECT_EQ(b->sharedMaterials().front()->emissionColor, Color::black());
}

TEST_F(RenderMaterials, AssigningASharedMaterialMakesItCopiedOnTheNextRequest) {
    // A lamp swaps its glass slot between its own unlit instance and a shared lit material.
    MaterialPtr unlit = shared("glass", Color::white()), lit = shared("lit", Color(1, 1, 0.8f, 1));
    MeshRenderer* r = box({0, 0, 0});
    r->setSharedMaterial(unlit);
    // The vector is a local copy: changing mats[0] does nothing to the renderer until setMaterials
    // hands the list back.
    auto mats = r->materials();
    const MaterialPtr ownUnlit = mats[0];
    mats[0] = lit;
    r->setMaterials(mats);
    EXPECT_EQ(r->sharedMaterial(), lit) << "exactly what was assigned";
    mats[0] = ownUnlit;
    r->setMaterials(mats);
    // The renderer has to remember which instances it made even while they are out of its slots.
    // ownUnlit was replaced by lit and then put back; without that memory it would count as shared
    // and be copied again, losing its identity.
    EXPECT_EQ(r->materials()[0], ownUnlit) << "its own instance is not copied again";
    mats[0] = lit;
    r->setMaterials(mats);
    const MaterialPtr again = r->materials()[0];
    EXPECT_NE(again, lit);
    EXPECT_EQ(again->color, lit->color);
}

TEST_F(RenderMaterials, EmptyAndMissingSlotsStayAsTheyAre) {
    MeshRenderer* r = box({0, 0, 0});
    // With no slots at all, material() returns null and does not create a slot or a default
    // material.
    EXPECT_EQ(r->material(), nullptr);
    EXPECT_TRUE(r->materials().empty());
    // A null slot keeps its index, so the material after it stays in slot 1 and is still copied.
    r->setSharedMaterials({nullptr, shared("x", Color::green())});
    const auto mats = r->materials();
    EXPECT_EQ(mats[0], nullptr);
    EXPECT_NE(mats[1], nullptr);
}

TEST_F(RenderMaterials, CloneGetsItsOwnCopiesOfTheOriginalsInstances) {
    MaterialPtr paint = shared("paint", Color::white());
    MeshRenderer* original = box({0, 0, 0});
    original->setSharedMaterial(paint);
    // Asking for material() first gives the original its own red instance, so the clone has an
    // instance to copy and not just the shared paint.
    original->material()->color = Color::red();
    SceneObject* copy = scene.clone(original->object());
    auto* cloned = copy->getComponent<MeshRenderer>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->sharedMaterial()->color, Color::red()) << "the clone looks like the original";
    original->material()->color = Color::blue();
    // Read through sharedMaterial(), which makes no copy. Red therefore shows that the clone got
    // its own instance during cloning, not on a later request.
    EXPECT_EQ(cloned->sharedMaterial()->color, Color::red()) << "later changes of the original do not reach the clone";
    cloned->material()->color = Color::green();
    EXPECT_EQ(original->material()->color, Color::blue());
}

TEST_F(RenderMaterials, MeshFilterCopiesOnFirstRequestAndCloneKeepsCopiesApart) {
    MeshRenderer* r = box({0, 0, 0});
    auto* filter = r->object().getComponent<MeshFilter>();
    const MeshPtr sharedMesh = filter->sharedMesh();
    // The pointer is raw because the filter keeps ownership; the test must not delete it.
    Mesh* own = filter->mesh();
    ASSERT_NE(own, sharedMesh.get());
    EXPECT_EQ(filter->mesh(), own);
    own->vertices[0].x += 1.0f;
    EXPECT_NE(own->vertices[0].x, sharedMesh->vertices[0].x);
    EXPECT_NE(own->id(), sharedMesh->id()) << "the renderer's cache must see a different mesh";

    // Cloned after the edit, so the clone starts with the moved vertex; the later shift by 5 must
    // then stay with the original.
    SceneObject* copy = scene.clone(r->object());
    auto* copyFilter = copy->getComponent<MeshFilter>();
    EXPECT_FLOAT_EQ(copyFilter->sharedMesh()->vertices[0].x, own->vertices[0].x);
    own->vertices[0].x += 5.0f;
    EXPECT_NE(copyFilter->sharedMesh()->vertices[0].x, own->vertices[0].x);
}

TEST_F(RenderMaterials, PropertyBlockOverridesOnlyItsRenderer) {
    camera({0, 0, -5});
    MaterialPtr lampGlass = shared("lamp", Color::white());
    MeshRenderer* left = box({-1, 0, 0});
    MeshRenderer* right = box({1, 0, 0});
    left->setSharedMaterial(lampGlass);
    right->setSharedMaterial(lampGlass);
    MaterialPropertyBlock block;
    block.setColor(propertyId("_EmissionColor"), Color(2, 2, 2, 1));
    left->setPropertyBlock(block);

    FrameBuilder builder;
    FrameSubmission frame;
    builder.build(system(), screenSize(), frame);
    ASSERT_EQ(frame.draws.size(), 2u);
    // Finds a renderer's draw by the x of its bounds centre. The boxes stand at -1 and 1, so x
    // tells them apart. The fallback of -1 matches neither expected emission, so a missing draw
    // fails the test.
    auto emissionOf = [&](const MeshRenderer* r) {
        for (const auto& d : frame.draws)
            if (frame.instances[d.instance].bounds.center.x == r->transform().position().x) return d.material.emission;
        return glm::vec3(-1.0f);
    };
    EXPECT_EQ(emissionOf(left), glm::vec3(2.0f));
    EXPECT_EQ(emissionOf(right), glm::vec3(0.0f));
    EXPECT_EQ(lampGlass->emissionColor, Color::black()) << "no instance was made";
    MaterialPropertyBlock readBack;
    left->getPropertyBlock(readBack);
    EXPECT_EQ(readBack.color(propertyId("_EmissionColor")).value(), Color(2, 2, 2, 1));
}

TEST(RenderMaterialProperties, NamedPropertiesMapToTheLitShader) {
    // Names with and without a leading underscore reach the built-in fields here. A name without a
    // field, such as _RimColor, is stored under its id, and a colour that was never set reads as
    // clear.
    Material m;
    m.setColor(propertyId("_EmissionColor"), Color(3, 0, 0, 1));
    m.setColor(propertyId("Color"), Color::green());
    m.setFloat(propertyId("Smoothness"), 0.9f);
    m.setColor(propertyId("_RimColor"), Color::blue());
    EXPECT_EQ(m.emissionColor, Color(3, 0, 0, 1)) << "emission may exceed 1";
    EXPECT_EQ(m.color, Color::green());
    EXPECT_FLOAT_EQ(m.smoothness, 0.9f);
    EXPECT_EQ(m.getColor(propertyId("_RimColor")), Color::blue()) << "unknown names are kept";
    EXPECT_EQ(m.getColor(propertyId("_NeverSet")), Color::clear());
    EXPECT_EQ(propertyId("_EmissionColor"), propertyId("_EmissionColor"));
    EXPECT_NE(propertyId("_EmissionColor"), propertyId("LightIsOn"));
}

}  // namespace
