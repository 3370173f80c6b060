// Real crashes: a boxy car with a deformable body and a convex body collider
// driven into a static wall. The dent has to be visible at a hard hit, absent
// at a bump, and the collider has to follow the dented shape.

#include <algorithm>
#include <functional>

#include "breakable_fixture.h"
#include "engine/mesh/mesh.h"
#include "engine/physics/raycast_hit.h"

using namespace damage;

namespace {

class Crash : public breakable_testing::BreakableFixture {
protected:
    // A 2 x 1 x 4 m, 1200 kg car floating (no gravity) with its nose (+z) 3 m
    // from a wall, moving at `speed` towards it.
    // `addParts` adds parts to the staged car before it starts.
    void build(float speed, float damageFactor, const std::function<void()>& addParts = {}) {
        world().setGravity(glm::vec3(0.0f));
        const float x = 40.0f * static_cast<float>(builds++);  // cases of one test side by side
        car = stagedCar("Car", 1200);
        car->transform().setPosition({x, 0, 0});
        body = meshChild(car, "Body", engine::makeBoxMesh({2, 1, 4}, 16));
        auto* hull = body->addComponent<engine::MeshCollider>();
        hull->setConvex(true);
        controller = car->getComponent<VehicleDamageController>();
        // Full push at the contact, fading to nothing at the edge of the radius.
        controller->DamageDistanceCurve = engine::AnimationCurve({{0, 1, 0, 0}, {1, 0, -2, 0}});
        controller->DamageFactor = damageFactor;
        engine::SceneObject* wall = scene().createObject("Wall");
        wall->transform().setPosition({x, 0, 5.5f});
        wall->addComponent<engine::BoxCollider>()->setSize({20, 20, 1});
        wall->setLayer(1);  // out of the way of the rays that find the car's nose
        if (addParts) addParts();
        start({car});
        car->getComponent<engine::RigidBody>()->setVelocity({0, 0, speed});
        original = controller->DamageableMeshes[0].Mesh->vertices;
    }
    void drive(float seconds) {
        const int n = static_cast<int>(seconds / engine::Time::fixedDeltaTime() + 0.5f);
        for (int i = 0; i < n; ++i) runtime.frame(engine::Time::fixedDeltaTime());
    }
    // Deepest push (m) of the nose's vertices into the car.
    float deepestDent() const {
        const auto& now = controller->DamageableMeshes[0].Mesh->vertices;
        float deepest = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (original[i].z > 1.99f) deepest = std::max(deepest, original[i].z - now[i].z);
        return deepest;
    }
    // Where a ray from inside the car along +z leaves the collider, in car space.
    float noseOfCollider() {
        engine::RaycastHit hit;
        const glm::vec3 from = car->transform().transformPoint({0, 0, 3});
        const glm::vec3 back = -car->transform().forward();
        EXPECT_TRUE(world().raycast(from, back, hit, 10.0f, engine::LayerMask::of(0)));
        return car->transform().inverseTransformPoint(hit.point).z;
    }

    engine::SceneObject* car = nullptr;
    engine::SceneObject* body = nullptr;
    VehicleDamageController* controller = nullptr;
    std::vector<glm::vec3> original;
    int builds = 0;
};

TEST_F(Crash, AHardHitDentsTheNoseAndTheColliderFollows) {
    build(15, 1);
    controller->MaxDeformRadiusInMaxMag = 6;  // 1.8 m at 15 m/s: the whole nose, corners included
    controller->DeformMultiplier = 1;
    const float noseBefore = noseOfCollider();
    EXPECT_NEAR(noseBefore, 2.0f, 0.01f);
    drive(0.5f);
    ASSERT_GT(controller->LastHitTime, 0) << "the car reached the wall";
    // Per contact: 15 m/s x (w 0.6 x 0.01) x DeformMultiplier 1 x curve 1 x noise 0.5..1.5.
    // The flat nose meets the wall over its face, so the collision brings
    // MaxContactPoints contacts, each pushing the nose within its radius.
    EXPECT_GT(deepestDent(), 0.5f * 0.09f);
    EXPECT_LT(deepestDent(), static_cast<float>(controller->MaxContactPoints) * 1.5f * 0.09f + 1e-4f);
    const auto& now = controller->DamageableMeshes[0].Mesh->vertices;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (original[i].z < 0.1f) {
            EXPECT_EQ(now[i], original[i]) << "the tail is out of reach";
        }
    }
    const float noseAfter = noseOfCollider();
    EXPECT_LT(noseAfter, noseBefore - 0.01f) << "the hull was rebuilt from the dented vertices";
}

TEST_F(Crash, ABumpAtWalkingPaceLeavesNoMarkOnceTheDamageFactorFiltersIt) {
    struct Case {
        float damageFactor;
        bool dented;
    };
    // 3 m/s x 1 passes the threshold of 1 and dents a few millimetres; 3 x 0.3 does not.
    const Case cases[] = {{1, true}, {0.3f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.damageFactor);
        build(3, k.damageFactor);
        drive(1.5f);
        EXPECT_NEAR(car->transform().position().z, 3.0f, 0.05f) << "it reached the wall";
        if (k.dented) {
            EXPECT_GT(deepestDent(), 0.0f);
            EXPECT_LT(deepestDent(), 1.5f * 3 * 0.006f * 0.3f + 1e-5f);
        } else {
            EXPECT_EQ(deepestDent(), 0.0f);
            EXPECT_EQ(controller->LastHitTime, 0);
        }
    }
}

TEST_F(Crash, AHardHitKnocksTheBumperLooseOntoItsHingeDuringTheStep) {
    // A bumper in front of the nose, hinged along its top edge, strong enough
    // not to break when the wall holds it against the dented nose.
    DetachableObject* bumper = nullptr;
    build(15, 1, [&] {
        engine::SceneObject* o = scene().createStaged("Bumper", car);
        o->transform().setLocalPosition({0, 0, 2.1f});
        o->addComponent<engine::BoxCollider>()->setSize({1.8f, 0.3f, 0.2f});
        bumper = o->addComponent<DetachableObject>();
        bumper->LooseForce = 5;  // a 15 m/s hit tells it about 9 at its centre
        bumper->Mass = 5;
        bumper->BreakForce = 1e6f;
        PartJoint top;
        top.hingeAnchor = {0, 0.15f, 0};
        top.hingeAxis = {1, 0, 0};
        bumper->Joints = {top};
    });
    ASSERT_EQ(controller->DetachableObjects.size(), 1u);
    drive(0.5f);
    EXPECT_TRUE(bumper->IsLoose());
    EXPECT_FALSE(bumper->IsDetached());
    ASSERT_NE(bumper->Hinge(), nullptr);
    EXPECT_EQ(car->getComponent<engine::RigidBody>()->mass(), 1195);
    EXPECT_EQ(world().jointCount(), 1u);
    EXPECT_LT(glm::distance(bumper->transform().transformPoint(bumper->Hinge()->anchor()), car->transform().transformPoint({0, 0.15f, 2.1f})), 0.2f)
        << "it hangs where it was mounted, well inside the 0.5 m drift limit";
}

TEST_F(Crash, AWeakHingeTearsAndTheBumperFallsOff) {
    DetachableObject* bumper = nullptr;
    build(15, 1, [&] {
        engine::SceneObject* o = scene().createStaged("Bumper", car);
        o->transform().setLocalPosition({0, 0, 2.1f});
        o->addComponent<engine::BoxCollider>()->setSize({1.8f, 0.3f, 0.2f});
        bumper = o->addComponent<DetachableObject>();
        bumper->LooseForce = 5;
        bumper->Mass = 5;
        bumper->Joints = {PartJoint{}};  // default break force of 25 N: the crash tears it
    });
    drive(0.5f);
    EXPECT_TRUE(bumper->IsDetached());
    EXPECT_EQ(bumper->transform().parent(), nullptr);
    EXPECT_EQ(world().jointCount(), 0u);
}

}  // namespace
