// Hinged parts: the force budget, coming loose onto a hinge with the body's
// motion, breaking what is mounted on them, falling off when the hinge breaks or
// drifts, and forwarding their own hits while they hang loose.

#include "breakable_fixture.h"
#include "engine/physics/joint.h"
#include "vehicle/vehicle_controller.h"

using namespace damage;
using breakable_testing::contact;
using breakable_testing::report;

namespace {

// A 1000 kg box car with a bonnet just above its roof (5 cm clear, so that a
// loose bonnet without a hinge does not rest on it), hinged at its rear edge about x.
class Hinged : public breakable_testing::BreakableFixture {
protected:
    void SetUp() override {
        BreakableFixture::SetUp();
        // Without gravity, loose parts keep the motion a test gives them; tests that need a swing
        // or a fall turn it back on.
        world().setGravity(glm::vec3(0.0f));
        makeCar();
    }
    // A fresh car (tables build one per case in the same scene).
    void makeCar() {
        // Overwrites the fixture's pointers, so after a second call they refer to the newest car
        // only. Nothing is started here, which lets a test still change the part's fields before
        // begin().
        car = stagedCar("Car", 1000);
        car->transform().setPosition({0, 1, 0});
        car->addComponent<engine::BoxCollider>()->setSize({2, 1, 4});
        vehicle = car->addComponent<vehicle::VehicleController>();
        controller = car->getComponent<VehicleDamageController>();
        // A flat curve takes distance out of the sum: a point within the radius gets the full
        // force, however far from the contact it lies.
        controller->DamageDistanceCurve = engine::AnimationCurve::constant(1);
        bonnet = scene().createStaged("Bonnet", car);
        bonnet->transform().setLocalPosition({0, 0.6f, 1.0f});
        bonnet->addComponent<engine::BoxCollider>()->setSize({1.6f, 0.1f, 1.0f});
        part = bonnet->addComponent<DetachableObject>();
        PartJoint joint;
        // In the bonnet's own space. With the bonnet at z = 1, the hinge lies at z = 0.5 in the
        // car's space.
        joint.hingeAnchor = {0, 0, -0.5f};
        joint.hingeAxis = {1, 0, 0};
        part->Joints = {joint};
    }
    void begin() { start({car}); }
    void frames(int n) {
        // Steps by exactly the fixed timestep, so that frames and physics steps go together.
        for (int i = 0; i < n; ++i) runtime.frame(engine::Time::fixedDeltaTime());
    }
    engine::RigidBody* carBody() const { return car->getComponent<engine::RigidBody>(); }

    engine::SceneObject* car = nullptr;
    engine::SceneObject* bonnet = nullptr;
    vehicle::VehicleController* vehicle = nullptr;
    VehicleDamageController* controller = nullptr;
    DetachableObject* part = nullptr;
};

TEST_F(Hinged, ForcesAddUpInTheLooseHealthOrCountOneByOne) {
    struct Case {
        const char* what;
        bool useLoseHealth;
        float looseForce;
        std::vector<float> forces;
        int looseAfter;  // index of the force that makes it loose, -1 for never
    };
    // With the budget, 10 goes to 6, 2 and then -1, so the third force releases the part. Without
    // it, each force has to reach 10 by itself.
    const Case cases[] = {
        {"4 + 4 + 3 reach a budget of 10", true, 10, {4, 4, 3}, 2},
        {"4, 4 and 3 alone stay below 10", false, 10, {4, 4, 3}, -1},
        {"a single 10 is enough", false, 10, {10}, 0},
        {"below zero never comes loose", true, -1, {100, 1e6f}, -1},
        {"without the budget either", false, -1, {100, 1e6f}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        makeCar();
        part->UseLoseHealth = k.useLoseHealth;
        part->LooseForce = k.looseForce;
        begin();
        EXPECT_FALSE(part->IsLoose());
        // The budget starts at LooseForce even when it is negative or when UseLoseHealth is off.
        EXPECT_EQ(part->LooseHealth, k.looseForce);
        for (std::size_t i = 0; i < k.forces.size(); ++i) {
            part->SetDamageForce(k.forces[i]);
            // Checked after each force, so coming loose too early fails as well as too late. An
            // index of -1 expects the part to hold throughout.
            EXPECT_EQ(part->IsLoose(), k.looseAfter >= 0 && static_cast<int>(i) >= k.looseAfter) << "after force " << i;
        }
    }
}

TEST_F(Hinged, ZeroLooseForceHangsOnTheHingeFromTheStart) {
    world().setGravity({0, -9.81f, 0});
    carBody()->setKinematic(true);  // the car holds still; the bonnet swings
    part->LooseForce = 0;
    begin();
    ASSERT_TRUE(part->IsLoose());
    engine::HingeJoint* hinge = part->Hinge();
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->connectedBody(), carBody());
    EXPECT_FALSE(hinge->autoConfigureConnectedAnchor());
    // The bonnet's position (0, 0.6, 1) plus the anchor (0, 0, -0.5), expressed in the car's
    // space.
    EXPECT_EQ(hinge->connectedAnchor(), glm::vec3(0, 0.6f, 0.5f));
    EXPECT_EQ(hinge->anchor(), glm::vec3(0, 0, -0.5f));
    // The bonnet has to pass through the car's own collider, or the roof 5 cm below it would stop
    // the swing.
    EXPECT_FALSE(hinge->enableCollision());
    // makeCar() sets no BreakForce, so this is the part's default.
    EXPECT_EQ(hinge->breakForce(), 25);
    EXPECT_EQ(part->OnStartJointPos, glm::vec3(0, 0.6f, 0.5f));
    frames(20);
    EXPECT_FALSE(part->IsDetached());
    // A part that is loose but not detached stays a child of the car.
    EXPECT_EQ(bonnet->transform().parent(), &car->transform());
    const glm::vec3 anchor = bonnet->transform().transformPoint({0, 0, -0.5f});
    EXPECT_LT(glm::distance(anchor, glm::vec3(0, 1.6f, 0.5f)), 0.05f) << "held at the hinge";
    // It began at 1.6, so its centre has sunk by more than 10 cm, further than the 5 cm gap above
    // the roof.
    EXPECT_LT(bonnet->transform().position().y, 1.5f) << "and swung down about it";
}

TEST_F(Hinged, ComingLooseTakesTheBodysMotionAndItsMassForGood) {
    part->Mass = 50;
    // With no joint to choose from, coming loose creates no hinge, and the part is free to fly
    // off.
    part->Joints.clear();
    begin();
    frames(1);
    carBody()->setVelocity({5, 0, 0});
    carBody()->setAngularVelocity({0, 1, 0});
    // Velocity at the bonnet's place, not at the body's centre. A spin of 1 rad/s about y adds 1
    // m/s along x for each metre the bonnet lies ahead of the centre of mass, so copying the
    // body's plain velocity would fail.
    const glm::vec3 expected = carBody()->pointVelocity(bonnet->transform().position());
    part->SetAsLoose();
    ASSERT_NE(part->RB.get(), nullptr);
    EXPECT_EQ(part->RB->mass(), 50);
    EXPECT_EQ(part->RB->velocity(), expected);
    EXPECT_EQ(part->RB->angularVelocity(), glm::vec3(0, 1, 0));
    // The part's 50 kg leave the body's 1000 kg at the moment it comes loose, not when it
    // detaches.
    EXPECT_EQ(carBody()->mass(), 950);
    EXPECT_FALSE(part->IsDetached()) << "without a hinge it falls off on the next frame";
    frames(1);
    EXPECT_TRUE(part->IsDetached());
    EXPECT_EQ(bonnet->transform().parent(), nullptr);
    EXPECT_FALSE(part->enabled());
    EXPECT_LT(glm::distance(part->RB->velocity(), expected), 1e-3f) << "it keeps flying as it came off";
    EXPECT_EQ(carBody()->mass(), 950) << "falling off gives nothing back";
    part->SetAsLoose();  // once only
    EXPECT_EQ(carBody()->mass(), 950);
}

TEST_F(Hinged, PartsMountedOnItBreakInTheFirstFrameAfterItComesLoose) {
    // A damageable component on the bonnet itself has to break too, not just those on its
    // children.
    auto* own = bonnet->addComponent<DamageableObject>();
    engine::SceneObject* lampObject = scene().createStaged("Lamp", bonnet);
    auto* lamp = lampObject->addComponent<DamageableObject>();
    lamp->Health = 40;
    begin();
    std::vector<float> changes;
    int deaths = 0;
    auto s1 = lamp->OnChangeHealthAction.subscribe([&](float d) { changes.push_back(d); });
    auto s2 = lamp->OnDeathAction.subscribe([&] { ++deaths; });
    frames(1);
    EXPECT_FALSE(lamp->IsDead()) << "nothing while attached";
    part->SetAsLoose();
    // SetAsLoose() itself breaks nothing; the mounted parts go in the next frame.
    EXPECT_FALSE(lamp->IsDead());
    frames(1);
    EXPECT_TRUE(lamp->IsDead());
    EXPECT_TRUE(own->IsDead());
    // One change that takes the lamp's whole health, rather than several smaller ones.
    EXPECT_EQ(changes, std::vector<float>{-40});
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(part->ChildsIsDestroyed);
}

TEST_F(Hinged, AHingeThatDriftsMoreThanHalfAMetreLetsGo) {
    struct Case {
        float drift;
        bool detached;
    };
    // The limit is exclusive. Moving back by 0.5 puts the hinge point at z = 0 against 0.5 at the
    // start, exactly half a metre, and it holds; 0.6 is past the limit.
    const Case cases[] = {{0.5f, false}, {0.6f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.drift);
        makeCar();
        // An unbreakable hinge leaves distance as the sole reason to detach.
        part->BreakForce = INFINITY;
        begin();
        part->SetAsLoose();
        // Pulled straight back, as a crash would drag it, before the physics pulls it in.
        bonnet->transform().setLocalPosition(glm::vec3(0, 0.6f, 1.0f - k.drift));
        // Called directly, because a whole frame would also step the physics and could pull the
        // bonnet back first.
        part->onFrame();
        EXPECT_EQ(part->IsDetached(), k.detached);
        EXPECT_EQ(bonnet->transform().parent() == nullptr, k.detached);
        EXPECT_NE(part->Hinge(), nullptr) << "the hinge stays unless the engine broke it";
    }
}

TEST_F(Hinged, ABrokenHingeDetachesAndMovesThePartToItsLayer) {
    world().setGravity({0, -9.81f, 0});
    carBody()->setKinematic(true);
    // Released level, the hinge first carries a quarter of the bonnet's 0.98 N.
    part->BreakForce = 0.1f;
    part->SetNewLayerAfterDetach = true;
    part->LayerAfterDetach = 12;
    begin();
    part->SetAsLoose();
    // One step is enough, as a quarter of 0.98 N is about 0.25 N, more than the 0.1 N the hinge
    // can bear.
    frames(1);
    EXPECT_TRUE(part->IsDetached());
    EXPECT_EQ(bonnet->transform().parent(), nullptr);
    EXPECT_EQ(bonnet->layer(), 12);
    EXPECT_FALSE(part->enabled());
    // A hinge broken by load is gone from the world, unlike one given up for drifting.
    EXPECT_EQ(world().jointCount(), 0u);
    frames(25);
    // The roof is at 1 + 0.5 = 1.5, and the bonnet's half thickness of 0.05 puts its resting
    // centre at 1.55.
    EXPECT_NEAR(bonnet->transform().position().y, 1.55f, 0.01f) << "free, it drops onto the roof it no longer passes through";
}

TEST_F(Hinged, WithoutABodyAboveItThePartFallsOffAlone) {
    engine::SceneObject* rack = scene().createStaged("Rack");
    engine::SceneObject* panel = scene().createStaged("Panel", rack);
    panel->addComponent<engine::BoxCollider>();
    auto* loosePanel = panel->addComponent<DetachableObject>();
    // The panel does have a joint to choose, so the missing hinge below comes from having no body
    // to connect it to.
    loosePanel->Joints = part->Joints;
    start({rack});
    EXPECT_FALSE(loosePanel->ParentBody);
    EXPECT_FALSE(loosePanel->VehicleDamageController);
    loosePanel->SetAsLoose();
    // The parent is dropped at once here, whereas a part below a vehicle body keeps it until the
    // next frame.
    EXPECT_EQ(panel->transform().parent(), nullptr);
    EXPECT_EQ(loosePanel->Hinge(), nullptr);
    frames(1);
    EXPECT_TRUE(loosePanel->IsDetached());
}

TEST_F(Hinged, TheVehicleBodyIsTheTopmostBodyAbove) {
    engine::SceneObject* mount = scene().createStaged("Mount", car);
    // A nearer body between the mirror and the car. Choosing it instead of the car's would hang
    // the mirror on the mount and take its mass from the wrong body.
    mount->addComponent<engine::RigidBody>();
    engine::SceneObject* mirror = scene().createStaged("Mirror", mount);
    auto* m = mirror->addComponent<DetachableObject>();
    begin();
    EXPECT_EQ(m->ParentBody.get(), carBody());
    EXPECT_EQ(m->VehicleDamageController.get(), controller);
    EXPECT_EQ(m->Vehicle.get(), vehicle);
    EXPECT_EQ(m->DestroyableChilds.size(), 0u);
    EXPECT_EQ(part->Colliders.size(), 1u);
}

TEST_F(Hinged, TheControllerTellsThePartOncePerCheckPointInReach) {
    // Two check points 0.5 m apart around a contact on the bonnet, a third far away.
    part->DamageCheckPoints = {{-0.25f, 0, 0}, {0.25f, 0, 0}, {0, 0, -3}};
    // Far above the force of this hit, so the part stays attached and the budget shows the exact
    // sum.
    part->LooseForce = 1000;
    begin();
    controller->LocalCenterPoint = {0, 0, 1};  // straight below the bonnet
    // Straight down onto the bonnet at 20 m/s: damage 20, radius 1.2, w 0.6.
    DamageData hit{bonnet->transform().position(), {0, -20, 0}, {0, -1, 0}, 1};
    controller->SetDamage(hit);
    // Each point near the contact passes on 20 * 0.6 = 12, which leaves 976. The third point, 3 m
    // back, is beyond the radius and adds nothing; counting the part just once would leave 988.
    EXPECT_NEAR(part->LooseHealth, 1000 - 2 * 20 * 0.6f, 1e-3f);
}

TEST_F(Hinged, OnlyALoosePartForwardsItsHits) {
    int actions = 0;
    auto sub = vehicle->CollisionAction.subscribe([&](vehicle::VehicleController* v, const engine::Collision&) {
        EXPECT_EQ(v, vehicle);
        ++actions;
    });
    begin();
    // Moves the clock off zero, so that a LastHitTime of 0 means no hit was taken.
    advance(1);
    const glm::vec3 top = bonnet->transform().position() + glm::vec3(0, 0.05f, 0);
    const engine::Collision hit = report({0, -8, 0}, {contact(top, {0, -1, 0})});
    part->onCollisionEnter(hit);
    EXPECT_EQ(actions, 0) << "attached: the vehicle's own body gets its collisions";
    EXPECT_EQ(controller->LastHitTime, 0);

    part->SetAsLoose();
    part->onCollisionEnter(hit);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(controller->LastHitTime, engine::Time::time()) << "the controller took it as a damaging hit";

    // Called by hand in place of the physics engine, which detaches the part without a real
    // overload.
    part->onJointBreak(30);
    ASSERT_TRUE(part->IsDetached());
    advance(1);
    part->onCollisionEnter(hit);
    EXPECT_EQ(actions, 1) << "a detached part is on its own";
}

TEST_F(Hinged, ABallHittingTheLooseBonnetReachesTheControllerAndTheVehicle) {
    carBody()->setKinematic(true);
    part->LooseForce = 0;
    begin();
    engine::SceneObject* ball = scene().createObject("Ball");
    // The ball's underside is at 2.8 and the bonnet's top at 1.65. With no gravity it crosses the
    // 1.15 m at a steady 10 m/s, in about 0.12 s.
    ball->transform().setPosition({0, 3, 1});
    ball->addComponent<engine::SphereCollider>()->setRadius(0.2f);
    auto* ballBody = ball->addComponent<engine::RigidBody>();
    ballBody->setMass(1);
    ballBody->setVelocity({0, -10, 0});
    std::vector<engine::RigidBody*> receivers;
    auto sub = vehicle->CollisionAction.subscribe(
        [&](vehicle::VehicleController*, const engine::Collision& c) { receivers.push_back(c.thisRigidbody); });
    std::vector<DamageData> hits;
    auto sub2 = controller->OnDamageAction.subscribe([&](const DamageData& d) { hits.push_back(d); });
    frames(15);
    ASSERT_FALSE(receivers.empty());
    // The body named in the report is the bonnet's, which tells a forwarded hit from one the car's
    // own body received.
    EXPECT_EQ(receivers[0], part->RB.get()) << "the bonnet's own report, forwarded";
    ASSERT_FALSE(hits.empty());
    // The square root of 1 kg over 1000 kg, about 0.032. Weighing the ball against the light
    // bonnet would give a far larger factor.
    EXPECT_NEAR(hits[0].MassFactor, std::sqrt(1.0f / 1000), 1e-4f) << "weighed against the vehicle's mass";
    // The force keeps the full approach speed; the masses enter through MassFactor alone.
    EXPECT_NEAR(hits[0].DamageForce.y, -10, 0.5f);
}

}  // namespace
