// Glass breaks once: the glass slot shows the broken material (or the pane
// disappears), the shards appear and play, and the sound event plays once
// where the pane was.

#include "damage/breakable/glass_do.h"
#include "engine/render/particle_system.h"
#include "lamp_scene.h"

using namespace damage;
using breakable_testing::LampScene;

namespace {

// Builds a windscreen from a few switches, breaks it and checks what can then be seen and heard.
// pane() sets the fields first, then brings the object to life and runs one frame, so tests
// receive a pane that has already initialised. They break it with SetDamage() or Kill() and read
// the renderer's slots, the shards and the list of audio requests. That list is global: the base
// fixture clears it around each test, but panes within one test add to the same count.
class Glass : public LampScene {
protected:
    // The defaults describe a complete pane; a test names just the members it wants different.
    struct Setup {
        bool renderer = true;
        bool brokenMaterial = true;
        int glassIndex = 1;
        bool shards = true;
        std::string sound = "Impacts/Glass";
    };
    GlassDO* pane(const Setup& s) {
        engine::SceneObject* o = scene().createStaged("Windscreen");
        o->transform().setPosition({1.0f, 2.0f, 3.0f});
        if (s.renderer) o->addComponent<engine::MeshRenderer>()->setSharedMaterials({body, glass});
        auto* g = o->addComponent<GlassDO>();
        g->GlassMaterialIndex = s.glassIndex;
        if (s.brokenMaterial) g->BrokenGlassMaterial = broken;
        g->SoundEvent = s.sound;
        if (s.shards) {
            auto* ps = scene().createStaged("Shards", o)->addComponent<engine::ParticleSystem>();
            // Otherwise the shards might start by themselves, and isPlaying() would no longer
            // prove that breaking started them.
            ps->playOnAwake = false;
            ps->looping = false;
            g->ShardsParticles = engine::Handle<engine::ParticleSystem>(ps);
        }
        scene().bringToLife({o});
        frames(1);
        return g;
    }
    static std::size_t soundsPlayed() { return engine::audio::requests().size(); }
};

TEST_F(Glass, BreakingSwapsTheGlassSlotOrHidesThePane) {
    struct Case {
        const char* what;
        Glass::Setup setup;
        bool rendererOn;
        std::string slotShown;
    };
    // The renderer holds two materials, so slots 0 and 1 are valid; 2 is the first index past the
    // end.
    const Case cases[] = {
        {"broken material at the glass slot", {}, true, "broken"},
        {"no broken material: the pane disappears", {.brokenMaterial = false}, false, "glass"},
        {"glass slot outside the material list", {.glassIndex = 2}, false, "glass"},
        {"negative glass slot", {.glassIndex = -1}, false, "glass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GlassDO* g = pane(c.setup);
        ASSERT_TRUE(g->Renderer());
        EXPECT_TRUE(g->Renderer()->enabled());
        g->SetDamage(100);
        EXPECT_TRUE(g->IsDead());
        EXPECT_EQ(g->Renderer()->enabled(), c.rendererOn);
        EXPECT_EQ(glassShown(g), c.slotShown);
        // The body paint in slot 0 must survive whichever way the pane breaks.
        EXPECT_EQ(g->Renderer()->sharedMaterials()[0]->name, "body");
    }
}

TEST_F(Glass, SlotOutsideTheMaterialListIsReportedAtInitialisation) {
    GlassDO* g = pane({.glassIndex = 4});
    // An index outside the list leaves no default material, along with the warning below.
    EXPECT_FALSE(g->DefaultGlassMaterial());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[Windscreen] GlassMaterialIndex 4 is outside the renderer's 2 materials"));
    GlassDO* fine = pane({});
    ASSERT_TRUE(fine->DefaultGlassMaterial());
    EXPECT_EQ(fine->DefaultGlassMaterial()->name, "glass");
}

TEST_F(Glass, ShardsAreHiddenUntilTheGlassBreaksThenShownAndPlayed) {
    GlassDO* g = pane({});
    engine::ParticleSystem* shards = g->ShardsParticles.get();
    EXPECT_FALSE(shards->object().activeSelf());
    EXPECT_FALSE(shards->isPlaying());
    g->Kill();
    // The shards are a child of the pane, so this also requires the pane's object to stay active;
    // hiding the pane may switch off its renderer only.
    EXPECT_TRUE(shards->object().activeInHierarchy());
    EXPECT_TRUE(shards->isPlaying());
}

TEST_F(Glass, SoundEventPlaysOnceAtThePane) {
    GlassDO* g = pane({});
    // One hit of 60 leaves the pane whole and the second breaks it. The third hit and Kill() then
    // reach a dead pane and must not add another sound.
    g->SetDamage(60);
    EXPECT_EQ(soundsPlayed(), 0u);
    g->SetDamage(60);
    g->SetDamage(60);
    g->Kill();
    ASSERT_EQ(soundsPlayed(), 1u);
    const auto& played = engine::audio::requests().front();
    EXPECT_EQ(played.kind, engine::audio::Request::Kind::Event);
    EXPECT_EQ(played.name, "Impacts/Glass");
    EXPECT_EQ(played.position, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(Glass, WithoutRendererShardsOrSoundTheRestStillHappens) {
    GlassDO* bare = pane({.renderer = false});
    bare->Kill();
    EXPECT_TRUE(bare->ShardsParticles->isPlaying());
    EXPECT_EQ(soundsPlayed(), 1u);

    GlassDO* quiet = pane({.shards = false, .sound = ""});
    quiet->Kill();
    EXPECT_EQ(glassShown(quiet), "broken");
    // The count runs over both panes: the one request is still the bare pane's, and the quiet pane
    // added none.
    EXPECT_EQ(soundsPlayed(), 1u);
}

}  // namespace
