// A scene prop hangs still until the first hit, then falls, knocks once with
// one of the "HitClips" clips and is removed 5 s after that first hit, however
// often it is hit.

#include <gtest/gtest.h>

#include "damage/breakable/activate_on_collision.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"

using namespace damage;

namespace {

// Runs a prop with ActivateOnCollision in a simulated scene and watches it from outside. The
// fixture lays the ground, crate() builds and wakes the prop, dropBall() supplies a real hit and
// frame() moves the simulation on by 20 ms. Results come back through the prop's body, the list of
// audio requests and counters that a component raises when its object is destroyed. The clock and
// the audio requests are shared by the whole process, so they are reset before a test, and its
// requests are cleared again afterwards.
class DestroyCounter : public engine::Component {
    SANDBOX_COMPONENT(DestroyCounter)
public:
    int* count = nullptr;
    // The pointer is used unchecked, so count has to be set before the object can be destroyed.
    void onDestroy() override { ++*count; }
};

class Prop : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        engine::audio::clearRequests();
        ground = scene().createObject("Ground");
        // The box is 1 m high and centred at y = -0.5, which puts its top at y = 0.
        ground->transform().setPosition({0.0f, -0.5f, 0.0f});
        ground->addComponent<engine::BoxCollider>()->setSize({50.0f, 1.0f, 50.0f});
    }
    void TearDown() override { engine::audio::clearRequests(); }
    engine::Scene& scene() { return runtime.scene(); }

    // A crate hanging 2 m up inside a holder object, as props are laid out in scenes.
    ActivateOnCollision* crate(bool withHolder) {
        // Without a holder this stays null and the crate becomes a root object itself.
        engine::SceneObject* holder = withHolder ? scene().createStaged("CrateHolder") : nullptr;
        engine::SceneObject* o = scene().createStaged("Crate", holder);
        o->transform().setPosition({0.0f, 2.0f, 0.0f});
        o->addComponent<engine::BoxCollider>()->setSize({1.0f, 1.0f, 1.0f});
        auto* counter = o->addComponent<DestroyCounter>();
        counter->count = &destroyed;
        auto* prop = o->addComponent<ActivateOnCollision>();
        if (holder) {
            // Set while the objects are still staged, so the holder is already known when the prop
            // comes to life.
            prop->holder = engine::Handle<engine::SceneObject>(holder);
            holder->addComponent<DestroyCounter>()->count = &holdersDestroyed;
        }
        // Only the root is passed; a crate inside a holder comes to life along with it.
        scene().bringToLife({holder ? holder : o});
        return prop;
    }
    // A ball dropped onto the crate from `height`.
    void dropBall(float height) {
        engine::SceneObject* ball = scene().createObject("Ball");
        // The crate's top is at y = 2.5 and the ball's radius is 0.2, so a ball from 3.5 has 0.8 m
        // to fall. The 0.1 m offset still lands well within the crate's half width of 0.5 m.
        ball->transform().setPosition({0.1f, height, 0.0f});
        ball->addComponent<engine::SphereCollider>()->setRadius(0.2f);
        ball->addComponent<engine::RigidBody>()->setMass(5.0f);
    }
    static std::size_t clipsPlayed() {
        std::size_t n = 0;
        for (const auto& r : engine::audio::requests())
            if (r.kind == engine::audio::Request::Kind::Clip) ++n;
        return n;
    }
    void frame() { runtime.frame(0.02f); }

    engine::Runtime runtime;
    engine::LogCapture log;
    engine::SceneObject* ground = nullptr;
    int destroyed = 0, holdersDestroyed = 0;
};

TEST_F(Prop, CreationLoadsTheHitClipsAndHoldsTheBodyStill) {
    ActivateOnCollision* prop = crate(false);
    EXPECT_EQ(prop->hitClips.size(), 3u);
    ASSERT_TRUE(prop->aSource);
    ASSERT_TRUE(prop->rBody);
    EXPECT_EQ(prop->rBody.get(), prop->object().getComponent<engine::RigidBody>()) << "a body is added when there is none";
    EXPECT_FALSE(prop->rBody->useGravity());
    // One second of frames, in which a body under normal gravity would drop several metres.
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_NEAR(prop->transform().position().y, 2.0f, 1e-4f);
    EXPECT_FALSE(prop->active);
}

TEST_F(Prop, HitTwiceItKnocksOnceAndIsRemovedOnceFiveSecondsAfterTheFirstHit) {
    // Both rounds share one scene, so the requests and counters start from zero in each.
    for (bool withHolder : {false, true}) {
        SCOPED_TRACE(withHolder ? "with holder" : "own object");
        engine::audio::clearRequests();
        destroyed = holdersDestroyed = 0;
        ActivateOnCollision* prop = crate(withHolder);
        // A handle turns false once its object is gone, so it can be tested after the removal,
        // when prop must no longer be used.
        engine::Handle<engine::SceneObject> crateObject(&prop->object());
        dropBall(3.5f);

        // A negative time means not hit yet; the loop gives up after 100 frames, or 2 s.
        float firstHit = -1;
        for (int i = 0; i < 100 && firstHit < 0; ++i) {
            frame();
            if (prop->active) firstHit = engine::Time::time();
        }
        ASSERT_GE(firstHit, 0.0f) << "the ball never reached the crate";
        EXPECT_TRUE(prop->rBody->useGravity());
        EXPECT_EQ(clipsPlayed(), 1u);
        const std::string clip = engine::audio::requests().back().name;
        EXPECT_TRUE(clip == "hit_clank" || clip == "hit_knock" || clip == "hit_thud") << clip;

        // The crate falls onto the ground and a second ball hits it again.
        dropBall(3.0f);
        while (engine::Time::time() < firstHit + 4.9f) frame();
        // Stops the test here if the crate is gone, because the next line reads through prop. The
        // checks at 4.9 s and 5.1 s leave five frames on either side of the 5 s limit.
        ASSERT_TRUE(crateObject) << "removed too early";
        EXPECT_LT(prop->transform().position().y, 1.0f) << "it fell once hit";
        EXPECT_EQ(clipsPlayed(), 1u);

        while (engine::Time::time() < firstHit + 5.1f) frame();
        EXPECT_FALSE(crateObject);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(holdersDestroyed, withHolder ? 1 : 0);
        // Another 6 s, longer than the delay, so a removal started by a later hit would show up as
        // a second count.
        for (int i = 0; i < 300; ++i) frame();
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(clipsPlayed(), 1u);
    }
}

TEST_F(Prop, DirectHitsAfterTheFirstAreIgnored) {
    ActivateOnCollision* prop = crate(false);
    frame();
    engine::Collision hit;
    prop->onCollisionEnter(hit);
    // Gravity is switched off by hand to make a repeated activation visible: it would switch it on
    // again.
    prop->rBody->setUseGravity(false);
    prop->onCollisionEnter(hit);
    EXPECT_FALSE(prop->rBody->useGravity()) << "a second hit does not act again";
    EXPECT_EQ(clipsPlayed(), 1u);
}

}  // namespace
