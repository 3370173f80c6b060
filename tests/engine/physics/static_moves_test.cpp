// Colliders without a body are placed again in the physics world whenever their
// world pose changes, by whatever way it changed, while the physics looks at
// their poses only after a watched transform moved.

#include <gtest/gtest.h>

#include <functional>

#include "physics_fixture.h"

using namespace engine;

namespace {

class StaticMovesTest : public physics_testing::PhysicsFixture {
protected:
    // What a ray straight down at x finds (null: nothing), with the stand-in ground.
    const SceneObject* hitAt(float x, LayerMask mask = LayerMask::everything()) {
        RaycastHit hit;
        if (!world().raycast({x, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit, 20.0f, mask)) return nullptr;
        return &hit.collider->object();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world().step(dt());
    }
};

TEST_F(StaticMovesTest, CrateIsFoundWhereItWasMovedTo) {
    // Grandparent, parent and the crate; all start at x = 0, the crate 1 m up.
    struct Case {
        const char* name;
        std::function<void(SceneObject& top, SceneObject& middle, SceneObject& crate, SceneObject& elsewhere)> move;
    };
    const Case cases[] = {
        {"its own transform", [](SceneObject&, SceneObject&, SceneObject& c, SceneObject&) { c.transform().setPosition({20, 1, 0}); }},
        {"its parent", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.transform().setPosition({20, 0, 0}); }},
        {"the top of the chain", [](SceneObject& t, SceneObject&, SceneObject&, SceneObject&) { t.transform().setPosition({20, 0, 0}); }},
        {"the top, after the parent's pose was read",
         [](SceneObject& t, SceneObject& m, SceneObject&, SceneObject&) {
             t.transform().setPosition({10, 0, 0});
             (void)m.transform().position();  // parent clean again, the crate still dirty
             t.transform().setPosition({20, 0, 0});
         }},
        {"the top turned half round about x = 10",
         [](SceneObject& t, SceneObject&, SceneObject&, SceneObject&) {
             t.transform().setPositionAndRotation({20, 0, 0}, glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
         }},
        {"a new parent elsewhere",
         [](SceneObject&, SceneObject&, SceneObject& c, SceneObject& e) { c.transform().setParent(&e.transform(), false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene.clear();
        ground();
        SceneObject* top = object("Top", {0, 0, 0});
        SceneObject* middle = object("Middle", {0, 0, 0}, top);
        SceneObject* crate = object("Crate", {0, 1, 0}, middle);
        crate->addComponent<BoxCollider>()->setSize(glm::vec3(1.0f));
        SceneObject* elsewhere = object("Elsewhere", {20, 0, 0});
        steps(3);
        ASSERT_EQ(hitAt(0.0f), crate);
        // A second move after a quiet while: the first one left nothing stale.
        k.move(*top, *middle, *crate, *elsewhere);
        steps(2);
        EXPECT_EQ(hitAt(20.0f), crate);
        EXPECT_NE(hitAt(0.0f), crate);
        crate->transform().setPosition({40, 1, 0});
        steps(1);
        EXPECT_EQ(hitAt(40.0f), crate);
        EXPECT_NE(hitAt(20.0f), crate);
    }
}

TEST_F(StaticMovesTest, LayerAndTriggerChangesOfRestingCollidersAreSeen) {
    ground();
    SceneObject* crate = staticBox("Crate", {0, 1, 0}, glm::vec3(1.0f));
    steps(3);
    ASSERT_EQ(hitAt(0.0f, LayerMask::of(0)), crate);
    crate->setLayer(8);  // nothing moved anywhere
    steps(1);
    EXPECT_NE(hitAt(0.0f, LayerMask::of(0)), crate);
    EXPECT_EQ(hitAt(0.0f, LayerMask::of(8)), crate);
    crate->getComponent<BoxCollider>()->setTrigger(true);
    steps(1);
    EXPECT_EQ(hitAt(0.0f, LayerMask::of(8)), nullptr) << "rays pass through triggers";
}

TEST_F(StaticMovesTest, PanelLeftByItsBodyIsFoundWhereItIsMovedLater) {
    world().setGravity(glm::vec3(0.0f));
    ground();
    RigidBody* cart = dynamicBox("Cart", {0, 1, 0}, {1, 1, 1}, 10.0f);
    SceneObject* panel = object("Panel", {0, 3, 0}, &cart->object());
    panel->addComponent<BoxCollider>()->setSize({1, 0.2f, 1});
    steps(2);
    ASSERT_EQ(hitAt(0.0f), panel);
    panel->transform().setParent(nullptr);  // no body above it any more: static
    steps(2);
    ASSERT_EQ(hitAt(0.0f), panel);
    panel->transform().setPosition({20, 3, 0});
    steps(1);
    EXPECT_EQ(hitAt(20.0f), panel);
    EXPECT_EQ(hitAt(0.0f), &cart->object());
}

}  // namespace
