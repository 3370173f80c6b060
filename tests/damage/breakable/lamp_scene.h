#pragma once
// A live scene for glass and lamp tests: a vehicle root with lamps on child
// objects, each with a renderer whose slot 1 is the glass (slot 0 is the
// body paint), a spot light on a child and the "LightIsOn" / "IsBroken"
// animation parameters, as a car's data would set them up.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "damage/breakable/car_lighting.h"
#include "damage/breakable/light_object.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/animation_controller.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"

namespace breakable_testing {

inline engine::MaterialPtr namedMaterial(const std::string& name) {
    auto m = std::make_shared<engine::Material>();
    m->name = name;
    return m;
}

struct LampSetup {
    damage::CarLightType type = damage::CarLightType::Main;
    bool soft = false;
    bool renderer = true;
    bool light = true;
    bool animator = true;
    bool enableOnStart = false;
};

class LampScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        engine::audio::clearRequests();
    }
    void TearDown() override { engine::audio::clearRequests(); }

    engine::Scene& scene() { return runtime.scene(); }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) runtime.frame(dt);
    }

    // A staged lamp below `parent`; bring the root to life afterwards.
    damage::LightObject* addLamp(engine::SceneObject* parent, const std::string& name, const LampSetup& setup = {}) {
        engine::SceneObject* o = scene().createStaged(name, parent);
        if (setup.renderer) o->addComponent<engine::MeshRenderer>()->setSharedMaterials({body, glass});
        if (setup.animator) {
            auto* animator = o->addComponent<engine::AnimationController>();
            engine::Json j = {{"parameters", {{{"name", "LightIsOn"}}, {{"name", "IsBroken"}}}}};
            engine::ReadContext ctx("test");
            engine::readFields(engine::reflector(*animator), j, ctx);
        }
        auto* lamp = o->addComponent<damage::LightObject>();
        lamp->CarLightType = setup.type;
        lamp->GlassMaterialIndex = 1;
        lamp->OnLightMaterial = lit;
        lamp->BrokenGlassMaterial = broken;
        lamp->IsSoftSwitch = setup.soft;
        lamp->EnableOnStart = setup.enableOnStart;
        if (setup.light) {
            engine::SceneObject* beam = scene().createStaged(name + "Beam", o);
            auto* light = beam->addComponent<engine::Light>();
            light->type = engine::LightType::Spot;
            lamp->LightGO = engine::Handle<engine::Light>(light);
        }
        return lamp;
    }

    // The material in the glass slot as the renderer shows it ("" without one).
    static std::string glassShown(const damage::GlassDO* part) {
        const engine::Renderer* r = part->Renderer();
        if (!r || r->sharedMaterials().size() < 2 || !r->sharedMaterials()[1]) return "";
        return r->sharedMaterials()[1]->name;
    }
    static engine::Color emission(const damage::LightObject* lamp) {
        return lamp->MaterialBlock().color(lamp->EmissionColorPropertyID()).value_or(engine::Color::clear());
    }
    static bool beamShown(const damage::LightObject* lamp) { return lamp->LightGO->object().activeSelf(); }

    engine::Runtime runtime;
    engine::LogCapture log;
    engine::MaterialPtr body = namedMaterial("body"), glass = namedMaterial("glass"), lit = namedMaterial("lit"),
                        broken = namedMaterial("broken");
};

}  // namespace breakable_testing
