// The stepping world walks only the objects that may move in the passes where
// Bullet walks every collision object; it must leave every object exactly as
// Bullet's own world does, step after step, while objects come and go.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/stepping_world.h"

namespace {

// One Bullet world with a scene built the same way every time: many sleeping
// static boxes, stacks of boxes that settle and sleep, a hinged pair, a kinematic
// slab that sweeps through a stack, and objects added and removed on the way.
template <class World>
struct Sandbox {
    // The world keeps pointers to the four members above it, so they must be declared first. The
    // shapes are shared by many objects and have to outlive them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape slab{btVector3(20.0f, 0.5f, 20.0f)};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btRigidBody> kinematic;
    std::unique_ptr<btHingeConstraint> hinge;

    Sandbox() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Contacts are solved in pair order, and the order changes the rounding; sorted pairs keep
        // it from depending on how the pair cache was filled.
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        addStatic(slab, btVector3(0, -0.5f, 0));
        // Fifteen columns by ten rows, 2.5 m apart: i = 17 is column 2, row 1, at x = -13, z =
        // 8.5.
        for (int i = 0; i < 150; ++i)
            addStatic(box, btVector3(-18.0f + 2.5f * static_cast<float>(i % 15), 0.5f, 6.0f + 2.5f * static_cast<float>(i / 15)));
        // Four stacks of three. Layers are 1.05 m apart for boxes 1 m high, so each stack first
        // drops through small gaps and then settles: i = 6 starts at x = 0, y = 1.55.
        for (int i = 0; i < 12; ++i) addBody(btVector3(-6.0f + 3.0f * static_cast<float>(i % 4), 0.5f + 1.05f * static_cast<float>(i / 4), -4.0f));
        // Joins the bottom boxes of the first two stacks, 3 m apart, at pivots about halfway
        // between them.
        hinge = std::make_unique<btHingeConstraint>(*bodies[0], *bodies[1], btVector3(1.5f, 0, 0), btVector3(-1.5f, 0, 0),
                                                    btVector3(0, 0, 1), btVector3(0, 0, 1));
        world.addConstraint(hinge.get(), true);
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &box);
        kinematic = std::make_unique<btRigidBody>(info);
        kinematic->setCollisionFlags(kinematic->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet skips sleeping bodies when it works out kinematic velocities from the saved pose,
        // so this one must never fall asleep.
        kinematic->forceActivationState(DISABLE_DEACTIVATION);
        kinematic->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-12.0f, 0.5f, -4.0f)));
        world.addRigidBody(kinematic.get());
    }
    // Members are destroyed in reverse order, which frees the objects before the world. Everything
    // still registered must therefore be taken out here, the hinge before the bodies it joins.
    ~Sandbox() {
        world.removeConstraint(hinge.get());
        for (auto& b : bodies)
            if (b->isInWorld()) world.removeRigidBody(b.get());
        world.removeRigidBody(kinematic.get());
        // Removal clears the broadphase handle, so a null handle marks a static that step() has
        // already taken out.
        for (auto& s : statics)
            if (s->getBroadphaseHandle()) world.removeCollisionObject(s.get());
    }
    void addStatic(btCollisionShape& shape, const btVector3& at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        o->forceActivationState(ISLAND_SLEEPING);  // as the physics world sets its static colliders
        // Statics are filtered against each other, so the many resting boxes form no pairs among
        // themselves or with the floor slab.
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(o));
    }
    void addBody(const btVector3& at) {
        btVector3 inertia;
        box.calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box, inertia);
        // With no motion state, the body takes its starting pose from here, so it must be set
        // before the body is constructed.
        info.m_startWorldTransform = btTransform(btQuaternion(btVector3(0, 1, 0), 0.1f), at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    void step(int i) {
        // The slab slides along x through the first stack, then back.
        const float x = -12.0f + 0.04f * static_cast<float>(i < 300 ? i : 600 - i);
        // Moves 0.04 m per 0.02 s step, or 2 m/s: x is -12 at step 0, 0 at step 300 and -12 again
        // at step 600, after which it carries on beyond its start. The pose is set before stepping
        // so that the step can derive the velocity from it.
        kinematic->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, 0.5f, -4.0f)));
        if (i == 200) {
            world.removeCollisionObject(statics[3].get());  // reorders the world's list
            // The middle box of the fourth stack, so the one above loses its support. It stays in
            // the vector, which keeps it owned and the other indices unchanged.
            world.removeRigidBody(bodies[7].get());
            addBody(btVector3(0.0f, 4.0f, -4.0f));
        }
        if (i == 350) addStatic(box, btVector3(0.0f, 0.5f, 2.0f));
        // The elapsed time equals the fixed step, so each call runs one step without
        // interpolating.
        world.stepSimulation(0.02f, 1, 0.02f);
    }
};

// Compares bits, not values: 0.0 and -0.0 count as different, so even a sign change in rounding
// shows.
bool same(const btTransform& a, const btTransform& b) {
    btTransformFloatData x, y;
    a.serializeFloat(x);
    b.serializeFloat(y);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

TEST(SteppingWorld, LeavesEveryObjectAsBulletsOwnWorldDoes) {
    auto ours = std::make_unique<Sandbox<engine::physics_detail::SteppingWorld>>();
    auto bullets = std::make_unique<Sandbox<btDiscreteDynamicsWorld>>();
    int sleepers = 0;
    for (int i = 0; i < 700; ++i) {
        ours->step(i);
        bullets->step(i);
        const auto& a = ours->world.getCollisionObjectArray();
        const auto& b = bullets->world.getCollisionObjectArray();
        // Objects are matched by index, so both worlds must also keep their lists in the same
        // order, including after removals.
        ASSERT_EQ(a.size(), b.size());
        for (int k = 0; k < a.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "step " << i << ", object " << k);
            ASSERT_TRUE(same(a[k]->getWorldTransform(), b[k]->getWorldTransform()));
            ASSERT_EQ(a[k]->getIslandTag(), b[k]->getIslandTag());
            ASSERT_EQ(a[k]->getCompanionId(), b[k]->getCompanionId());
            ASSERT_EQ(a[k]->getHitFraction(), b[k]->getHitFraction());
            ASSERT_EQ(a[k]->getActivationState(), b[k]->getActivationState());
            // Null for the plain static colliders, which have no velocity to compare.
            const btRigidBody* ra = btRigidBody::upcast(a[k]);
            if (ra) {
                // Twelve bytes are the x, y and z floats; the vector's unused fourth component is
                // left out.
                ASSERT_EQ(std::memcmp(&ra->getLinearVelocity(), &btRigidBody::upcast(b[k])->getLinearVelocity(), 12), 0);
            }
        }
        ASSERT_EQ(ours->dispatcher.getNumManifolds(), bullets->dispatcher.getNumManifolds());
        // Counted after 4 s of simulation, just before step 200 starts removing and adding
        // objects.
        if (i == 199)
            for (auto& body : ours->bodies) sleepers += body->getActivationState() == ISLAND_SLEEPING;
    }
    EXPECT_GT(sleepers, 0) << "the scene has sleeping bodies to keep apart from the moving ones";
    EXPECT_GT(ours->kinematic->getLinearVelocity().length(), 1.0f) << "the kinematic slab's saved pose gives its speed";
}

}  // namespace
