// The collision routine: which reports count, how an enter or a stay report
// turns into contacts, the mass weight, the debug ring and log, and the switch
// off outside driving scenes.

#include "breakable_fixture.h"

using namespace damage;
using breakable_testing::contact;
using breakable_testing::gridMesh;
using breakable_testing::report;

namespace {

// Feeds hand-made collision reports straight into the controller's enter and stay methods and
// collects in records what OnDamageAction raises. One entry stands for one contact that did
// damage, so the size of records tells whether a report counted.
class Collisions : public breakable_testing::BreakableFixture {
protected:
    void SetUp() override {
        BreakableFixture::SetUp();
        car = stagedCar("Car", 1000);
        meshChild(car, "Front", gridMesh(-1, 1, 0, 1, 2, 0.25f));
        controller = car->getComponent<VehicleDamageController>();
        // A constant falloff and no noise take distance and randomness out of the damage, so the
        // results depend on the report alone.
        controller->DamageDistanceCurve = engine::AnimationCurve::constant(1);
        controller->UseNoise = false;
        start({car});
        // Start-up computes the centre from the mesh vertices, so the override has to come after
        // it. At this height and depth, a contact at (0, 0.5, 2) with normal -z points straight at
        // the centre.
        controller->LocalCenterPoint = {0, 0.5f, 0};
        sub = controller->OnDamageAction.subscribe([this](const DamageData& d) { records.push_back(d); });
        advance(1);  // past the first time window
    }
    // A head-on report on the front at `speed`.
    engine::Collision headOn(float speed, engine::RigidBody* other = nullptr) const {
        // The impulse is zero, so only the relative velocity can make this report count.
        return report({0, 0, -speed}, {contact({0, 0.5f, 2}, {0, 0, -1})}, glm::vec3(0.0f), other);
    }
    // A second body for the mass weight; the car weighs 1000, so a mass of 40 is 4 % of it.
    engine::RigidBody* body(float mass, bool kinematic = false) {
        engine::SceneObject* o = scene().createObject("Other");
        auto* rb = o->addComponent<engine::RigidBody>();
        rb->setMass(mass);
        rb->setKinematic(kinematic);
        return rb;
    }

    engine::SceneObject* car = nullptr;
    VehicleDamageController* controller = nullptr;
    engine::Subscription sub;
    std::vector<DamageData> records;
};

TEST_F(Collisions, ASecondCollisionWithinTheTimeWindowIsIgnoredCompletely) {
    struct Case {
        float gap;
        bool counted;
    };
    const Case cases[] = {{0.05f, false}, {0.15f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gap);
        records.clear();
        // A whole second takes the clock past the window the previous case left open.
        advance(1);
        controller->onCollisionEnter(headOn(10));
        const float first = controller->LastHitTime;
        EXPECT_EQ(first, engine::Time::time());
        advance(k.gap);
        controller->onCollisionEnter(headOn(10));
        EXPECT_EQ(records.size(), k.counted ? 2u : 1u);
        // An ignored collision must not move LastHitTime. If it did, a stream of close reports
        // would keep extending the window and later hits would never count.
        EXPECT_EQ(controller->LastHitTime, k.counted ? engine::Time::time() : first);
    }
}

TEST_F(Collisions, TheFirstDamagingCollisionWaitsForTheTimeWindowFromTheStart) {
    // This undoes the second that SetUp advanced. A hit at 0.05 s is refused although nothing was
    // hit before it, and one at 0.11 s counts.
    engine::Time::reset();
    advance(0.05f);
    controller->onCollisionEnter(headOn(10));
    EXPECT_TRUE(records.empty());
    advance(0.06f);
    controller->onCollisionEnter(headOn(10));
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(Collisions, EnterReportsAreJudgedByRelativeSpeedTimesDamageFactor) {
    struct Case {
        float speed, damageFactor;
        bool counted;
    };
    // The products are 0.8, 1.0, 1.2, 1.6 and 0.9. The limit of 1 is exclusive, so exactly 1.0 is
    // still rejected, and the factor can lift a slow hit over the limit or hold a fast one below
    // it.
    const Case cases[] = {{0.8f, 1, false}, {1.0f, 1, false}, {1.2f, 1, true}, {0.8f, 2, true}, {3, 0.3f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.speed << " m/s x " << k.damageFactor);
        records.clear();
        advance(1);
        controller->DamageFactor = k.damageFactor;
        const float before = controller->LastHitTime;
        // A big impulse does not count for an enter report.
        controller->onCollisionEnter(report({0, 0, -k.speed}, {contact({0, 0.5f, 2}, {0, 0, -1})}, {0, 0, 30000}));
        EXPECT_EQ(records.size(), k.counted ? 1u : 0u);
        // A report that is too weak leaves the time window alone, so it cannot shield the car from
        // a real hit right after it.
        EXPECT_EQ(controller->LastHitTime != before, k.counted);
    }
}

TEST_F(Collisions, LightBodiesHitWithTheSquareRootOfTheirMassRatio) {
    struct Case {
        const char* what;
        float mass;
        bool kinematic, none;
        float massFactor;
    };
    // Up to and including a tenth of the car's mass the weight is the square root of the ratio: 40
    // / 1000 = 0.04 gives 0.2, and 100 / 1000 gives about 0.316. Just above that it jumps to 1.
    // Kinematic bodies and reports without a body keep full weight whatever their mass.
    const Case cases[] = {
        {"4 % of the car", 40, false, false, 0.2f},
        {"exactly 10 %", 100, false, false, std::sqrt(0.1f)},
        {"11 %", 110, false, false, 1},
        {"half the car", 500, false, false, 1},
        {"heavier than the car", 5000, false, false, 1},
        {"a light kinematic body", 40, true, false, 1},
        {"a static wall", 0, false, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        records.clear();
        advance(1);
        controller->onCollisionEnter(headOn(10, k.none ? nullptr : body(k.mass, k.kinematic)));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NEAR(records[0].MassFactor, k.massFactor, 1e-6f);
    }
}

TEST_F(Collisions, EnterReportsUseTheRelativeVelocityAndEachContactsNormal) {
    // Three contacts are sent but the limit lets two through, in report order. The second has a
    // slanted normal, which shows that the normal is taken per contact while the force is the same
    // for both.
    controller->onCollisionEnter(report({0, 0, -10}, {contact({0, 0.5f, 2}, {0, 0, -1}), contact({0.5f, 0.5f, 2}, {0.6f, 0, -0.8f}),
                                                      contact({-0.5f, 0.5f, 2}, {0, 0, -1})}));
    ASSERT_EQ(records.size(), 2u) << "MaxContactPoints 2";
    EXPECT_EQ(records[0].DamagePoint, glm::vec3(0, 0.5f, 2));
    EXPECT_EQ(records[1].DamagePoint, glm::vec3(0.5f, 0.5f, 2));
    EXPECT_EQ(records[1].SurfaceNormal, glm::vec3(0.6f, 0, -0.8f));
    EXPECT_EQ(records[1].DamageForce, glm::vec3(0, 0, -10)) << "not clamped in the record";
    EXPECT_EQ(records[0].MassFactor, 1);
}

TEST_F(Collisions, StayReportsUseTheImpulseWhenItIsTheLargerAndPointItInward) {
    // Impulse 20,000 N s: 20 after scaling, above the relative speed of 0.5.
    controller->onCollisionStay(report({0, 0, -0.5f}, {contact({0, 0.5f, 2}, {0, 0, -1}), contact({0.5f, 0.5f, 2}, {0, 0, -1})},
                                       {0, 0, -20000}));
    ASSERT_EQ(records.size(), 2u);
    for (const DamageData& d : records) {
        EXPECT_NEAR(d.DamageForce.z, -20, 1e-4f);
        EXPECT_NEAR(d.SurfaceNormal.z, -1, 1e-6f) << "the impulse's direction, not the contact's normal";
    }
    // Beyond MaxImpulseMagnitude the scaled impulse is clamped to it.
    records.clear();
    // The stay report above restarted the window, so the clock has to move before the next one can
    // count.
    advance(1);
    // The impulse scales to 90 and is cut to 35. Unlike the relative velocity of an enter report,
    // it is already limited when it reaches the record.
    controller->onCollisionStay(report({0, 0, 0}, {contact({0, 0.5f, 2}, {0, 0, -1})}, {0, 0, -90000}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].DamageForce.z, -35, 1e-4f);

    // An impulse that points out of the car is turned round for that contact.
    records.clear();
    advance(1);
    // The contact lies in front of the centre, so an impulse along +z leads away from it. Force
    // and normal flip together and the magnitude of 20 stays.
    controller->onCollisionStay(report({0, 0, 0}, {contact({0, 0.5f, 2}, {0, 0, -1})}, {0, 0, 20000}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].DamageForce.z, -20, 1e-4f);
    EXPECT_NEAR(records[0].SurfaceNormal.z, -1, 1e-6f);
}

TEST_F(Collisions, StayReportsUseTheRelativeVelocityWhenItIsTheLarger) {
    // The relative speed of 6 beats the scaled impulse of 2, so the impulse plays no part in the
    // force or the normals.
    controller->onCollisionStay(report({0, 0, 6}, {contact({0, 0.5f, 2}, {0, 0, 1}), contact({0.5f, 0.5f, 2}, {0.6f, 0, 0.8f})},
                                       {0, 0, -2000}));
    // Both contacts get the relative velocity with their own normal; it points
    // out of the car, so each is turned round together with its normal.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].DamageForce, glm::vec3(0, 0, -6));
    EXPECT_EQ(records[0].SurfaceNormal, glm::vec3(0, 0, -1));
    EXPECT_EQ(records[1].DamageForce, glm::vec3(0, 0, -6));
    EXPECT_EQ(records[1].SurfaceNormal, glm::vec3(-0.6f, 0, -0.8f));
}

TEST_F(Collisions, StayReportsBelowOneOrWithEqualMagnitudesDoNoDamage) {
    const float before = controller->LastHitTime;
    // Both measures are below 1 here: speed 0.5 and scaled impulse 0.9. The report is dropped
    // before it can touch the window.
    controller->onCollisionStay(report({0, 0, -0.5f}, {contact({0, 0.5f, 2}, {0, 0, -1})}, {0, 0, -900}));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(controller->LastHitTime, before);
    // Equal relative speed and scaled impulse leave the impact vector at zero:
    // the collision counts (the window restarts) but no contact does anything.
    const float same = 4000 * 0.001f;
    controller->onCollisionStay(report({0, 0, -same}, {contact({0, 0.5f, 2}, {0, 0, -1})}, {0, 0, -4000}));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(controller->LastHitTime, engine::Time::time());
}

TEST_F(Collisions, ACollisionWithoutContactsStillRestartsTheWindow) {
    // The speed of 10 passes the threshold, and the window restarts on that alone, whether or not
    // a contact follows.
    controller->onCollisionEnter(report({0, 0, -10}, {}));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(controller->LastHitTime, engine::Time::time());
}

TEST_F(Collisions, DebugRingWrapsAndTheLogNamesTheMagnitude) {
    controller->EnableLogAndGizmo = true;
    // The limit is raised above 21 so that every contact reaches the ring and makes it wrap.
    controller->MaxContactPoints = 30;
    std::vector<engine::ContactPoint> contacts;
    // Each contact gets its own x, from -0.5 to 0.5, so a slot can be matched to the contact that
    // filled it.
    for (int i = 0; i < 21; ++i) contacts.push_back(contact({static_cast<float>(i) * 0.05f - 0.5f, 0.5f, 2}, {0, 0, -1}));
    log.clear();
    controller->onCollisionEnter(report({0, 0, -12.5f}, contacts));
    // The first record goes to slot 1, the 20th wraps to slot 0 and the 21st
    // overwrites slot 1.
    EXPECT_EQ(controller->CurrentGizmoIndex, 1);
    EXPECT_EQ(controller->GizmosData[1].ContactPoint, contacts[20].point);
    EXPECT_EQ(controller->GizmosData[0].ContactPoint, contacts[19].point);
    // Slot 2 still holds the second contact, since the ring has not come round to it again.
    EXPECT_EQ(controller->GizmosData[2].ContactPoint, contacts[1].point);
    EXPECT_EQ(controller->GizmosData[1].Force, glm::vec3(0, 0, -12.5f));
    EXPECT_EQ(controller->GizmosData[1].Normal, glm::vec3(0, 0, -1));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "relativeVelocity 12.5"));

    advance(1);
    log.clear();
    controller->onCollisionStay(report({0, 0, -3}, {contact({0, 0.5f, 2}, {0, 0, -1})}, {0, 0, -20000}));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "impuls 20"));
    EXPECT_EQ(log.entries().size(), 1u);
    // The index carries on from 1 across reports; it does not restart with each collision.
    EXPECT_EQ(controller->CurrentGizmoIndex, 2);

    // Without the switch nothing is logged or recorded.
    controller->EnableLogAndGizmo = false;
    advance(1);
    log.clear();
    controller->onCollisionEnter(headOn(10));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(controller->CurrentGizmoIndex, 2);
}

class NoDrivingScene : public breakable_testing::BreakableFixture {};

TEST_F(NoDrivingScene, TheControllerSwitchesItselfOffAndNeverDeforms) {
    // The controller decides at start-up, so the object has to be gone, with its pending
    // destruction processed, before the car is started.
    scene().destroy(*gc);
    scene().processDestroyed();
    engine::SceneObject* car = stagedCar("Car");
    meshChild(car, "Front", gridMesh(-1, 1, 0, 1, 2, 0.25f));
    auto* controller = car->getComponent<VehicleDamageController>();
    controller->DamageDistanceCurve = engine::AnimationCurve::constant(1);
    start({car});
    EXPECT_FALSE(controller->enabled());
    EXPECT_TRUE(controller->DamageableMeshes.empty());
    int raised = 0;
    auto sub = controller->OnDamageAction.subscribe([&](const DamageData&) { ++raised; });
    // Moving past the first time window makes sure that the refusal below comes from the
    // switched-off controller and not from the clock.
    advance(1);
    // A forwarded report (a loose part calls the routine directly) changes nothing either.
    controller->onCollisionEnter(report({0, 0, -20}, {contact({0, 0.5f, 2}, {0, 0, -1})}));
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(controller->LastHitTime, 0);
}

}  // namespace
