// Glass, lamps, lighting and props are read from data files by their type and
// field names, and a clone's lamp lists point at the clone's own lamps.

#include <gtest/gtest.h>

#include "damage/breakable/activate_on_collision.h"
#include "damage/breakable/breakable_types.h"
#include "damage/breakable/car_lighting.h"
#include "damage/breakable/glass_do.h"
#include "damage/breakable/light_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"

using namespace damage;

namespace {

// Loads a small vehicle from JSON, runs it for one frame and checks that field values and object
// references arrived, then clones it and checks that the references moved to the copy. The ids
// link components to objects that may appear later in the text, as MainLights does with object 3,
// or to an ancestor, as the cone's holder does with object 1. The test finds Spare and Cone by
// their positions among the van's children, so their order matters.
const char* kVan = R"({"objects": [
  {"id": 1, "name": "Van", "components": [
     {"type": "CarLighting", "fields": {"TurnsSwitchHalfRepeatTime": 0.3, "MainLights": [{"id": 3}]}}],
   "children": [
     {"id": 2, "name": "Head", "components": [
        {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 1, 1]}, {"color": [1, 1, 1, 0.4]}]}},
        {"type": "LightObject", "fields": {"Health": 40, "GlassMaterialIndex": 1, "CarLightType": "Main",
           "OnLightMaterial": {"emission": [3, 3, 3]}, "IsSoftSwitch": true, "OnSwitchSpeed": 4,
           "OffSwitchSpeed": 1, "Intensity": 3, "EnableOnStart": true, "LightGO": {"id": 4},
           "SoundEvent": "Impacts/Lamp", "ShardsParticles": {"id": 5}}}],
      "children": [
        {"id": 4, "name": "Beam", "components": [{"type": "Light", "fields": {"type": "Spot"}}]},
        {"id": 5, "name": "Shards", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]}]},
     {"id": 3, "name": "Spare", "active": false, "components": [
        {"type": "LightObject", "fields": {"CarLightType": "Main"}}]},
     {"id": 6, "name": "Cone", "components": [
        {"type": "BoxCollider"},
        {"type": "ActivateOnCollision", "fields": {"triggerRadius": 2.5, "holder": {"id": 1}}}]}]}
]})";

TEST(BreakableData, PartsAreReadFromDataFilesAndClonedWithTheirReferences) {
    engine::Time::reset();
    // Engine and breakable types have to be registered before buildObjects, which looks components
    // up by their type names.
    engine::registerEngineTypes();
    registerBreakableTypes();
    engine::LogCapture log;
    engine::Runtime runtime;
    engine::ReadContext ctx("van.json");
    auto roots = engine::buildObjects(engine::Json::parse(kVan), runtime.scene(), ctx);
    ASSERT_EQ(ctx.problems(), 0);
    ASSERT_EQ(roots.size(), 1u);
    runtime.scene().bringToLife(roots);
    // The first frame runs the start of the components, which collects the lamps and lights the
    // one with EnableOnStart.
    runtime.frame(0.02f);

    auto* lighting = roots[0]->getComponent<CarLighting>();
    ASSERT_TRUE(lighting);
    EXPECT_FLOAT_EQ(lighting->TurnsSwitchHalfRepeatTime, 0.3f);
    // Spare comes from the file and is inactive, so start does not collect it; Head is active and
    // is appended behind it.
    ASSERT_EQ(lighting->MainLights.size(), 2u) << "the scene's lamp, then the one start found";
    EXPECT_EQ(lighting->MainLights[0]->object().name(), "Spare");
    LightObject* head = lighting->MainLights[1].get();
    EXPECT_EQ(head->object().name(), "Head");
    EXPECT_FLOAT_EQ(head->Health, 40.0f);
    EXPECT_EQ(head->SoundEvent, "Impacts/Lamp");
    EXPECT_FLOAT_EQ(head->OnSwitchSpeed, 4.0f);
    EXPECT_FLOAT_EQ(head->OffSwitchSpeed, 1.0f);
    EXPECT_TRUE(head->LightIsOn());
    // The emission is already at its full value of 3 after a single 0.02 s frame, although
    // IsSoftSwitch is set, so a lamp lit on start does not fade in.
    EXPECT_EQ(head->MaterialBlock().color(head->EmissionColorPropertyID()), engine::Color::white() * 3.0f);
    EXPECT_TRUE(head->LightGO->object().activeSelf());
    // The shards object stays inactive while the lamp is whole.
    EXPECT_FALSE(head->ShardsParticles->object().activeSelf());

    // Child 2 is the cone, after Head and Spare.
    auto* prop = roots[0]->transform().children()[2]->object().getComponent<ActivateOnCollision>();
    ASSERT_TRUE(prop);
    EXPECT_FLOAT_EQ(prop->triggerRadius, 2.5f);
    EXPECT_EQ(prop->holder.get(), roots[0]);

    engine::SceneObject* copy = runtime.scene().clone(*roots[0]);
    auto* copiedLighting = copy->getComponent<CarLighting>();
    ASSERT_FALSE(copiedLighting->MainLights.empty());
    // Compares addresses, since the original's Spare has the same name and would pass a check by
    // name.
    EXPECT_EQ(&copiedLighting->MainLights[0]->object().transform(), copy->transform().children()[1]);
    auto* copiedProp = copy->transform().children()[2]->object().getComponent<ActivateOnCollision>();
    // The holder was the original root, so it must now be the root of the copy.
    EXPECT_EQ(copiedProp->holder.get(), copy);
    // The file lists no player: the prop added it when it came to life. The clone copies it, and
    // the copied prop has to use that one instead of adding a second.
    EXPECT_EQ(copiedProp->object().getComponents<engine::AudioClipPlayer>().size(), 1u) << "the copied player is kept";
}

}  // namespace
