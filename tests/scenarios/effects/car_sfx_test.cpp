// A car's sounds as the game drives them: the engine event's parameters every
// frame, tyre emitters per surface, impacts by band and strength, and scrapes that
// fade out. What reaches the audio service is read from its request log.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/auralo_extentions.h"
#include "effects/car_sfx.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/render_loop.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/ground_config.h"
#include "vehicle/wheel.h"

using namespace effects;

namespace {

// Serves both as the upper limit of an open impact band and as an out-of-range parameter value.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The tests either drive the car and let its frames update the sounds, or call the CarSFX handlers
// directly with a made-up collision. Both paths end in the audio request log, which is shared
// state, so it has to be cleared just before the action whose requests are checked.
class CarSounds : public testing_support::SceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadScene("proving_ground"));
        engine::installNullRenderer(*runtime);
        car = playerCar("hatchback");
        ASSERT_NE(car, nullptr);
        sfx = car->object().getComponentInChildren<CarSFX>();
        ASSERT_NE(sfx, nullptr) << "the car prefab carries its sounds";
        run(1.0f);
        // Drops the requests made while the sounds started and the car settled.
        engine::audio::clearRequests();
    }
    // A report of the car hitting the ground collider head-on (or at `angleDegrees` to the normal).
    engine::Collision hit(float speed, float angleDegrees = 0.0f) {
        engine::Collision c;
        c.collider = groundCollider();
        // The contact normal is +y, so the cosine is the share of the speed along the normal and
        // the sine the share along the surface. hit(10, 80) gives about 1.7 m/s into the ground
        // and 9.8 m/s along it, while the magnitude stays 10.
        const float a = glm::radians(angleDegrees);
        c.relativeVelocity = speed * glm::vec3(std::sin(a), std::cos(a), 0.0f);
        c.contacts.push_back({car->transform().position(), glm::vec3(0, 1, 0)});
        return c;
    }
    // Takes the first collider that does not sit under a vehicle, so a car's own colliders are
    // never used as the thing it hits.
    engine::Collider* groundCollider() {
        for (auto* c : runtime->scene().findComponents<engine::Collider>())
            if (!c->object().getComponentInParent<vehicle::VehicleController>()) return c;
        return nullptr;
    }
    const engine::audio::Request* lastOneShot() const {
        const auto& r = engine::audio::requests();
        // Searches from the newest request back and skips parameter changes. The result points
        // into the log, so it must be used before the log is cleared or grows.
        for (auto it = r.rbegin(); it != r.rend(); ++it)
            if (it->kind == engine::audio::Request::Kind::Event) return &*it;
        return nullptr;
    }
    vehicle::CarController* car = nullptr;
    CarSFX* sfx = nullptr;
};

TEST_F(CarSounds, TheEngineEventFollowsTheEngineEveryFrame) {
    EXPECT_FALSE(log->contains(engine::LogLevel::Error, "SFX")) << "both cars' sounds start cleanly";
    auto* engineEmitter = sfx->EngineEmitter.get();
    ASSERT_NE(engineEmitter, nullptr);
    EXPECT_TRUE(engineEmitter->IsPlaying());
    // An id of 0 means that the event has no such parameter.
    ASSERT_NE(sfx->RPMID, 0u);
    ASSERT_NE(sfx->LoadID, 0u);
    driver->values.acceleration = 1;
    run(2.0f);
    // Well above the minimum, so the equality below is tested on a revving engine and not on a
    // starting value.
    EXPECT_GT(car->EngineRPM(), car->Engine.MinRPM + 500);
    // Compared with the current engine speed after the last frame, so a value left over from an
    // earlier frame would show up as a difference.
    EXPECT_FLOAT_EQ(engineEmitter->GetParameter(sfx->RPMID), car->EngineRPM());
    EXPECT_FLOAT_EQ(engineEmitter->GetParameter(sfx->LoadID), std::clamp(car->EngineLoad(), -1.0f, 1.0f));
    // Fails only for a turbo engine whose event has no turbo parameter; a car without a turbo
    // passes with an id of 0.
    EXPECT_EQ(sfx->TurboID == 0 && car->Engine.EnableTurbo, false);

    // The tyres: one emitter for the surface under all four wheels, fed the car's speed.
    ASSERT_EQ(sfx->WheelSounds.size(), 1u);
    const auto& [path, tyres] = *sfx->WheelSounds.begin();
    EXPECT_EQ(path, car->Wheels[0]->CurrentGroundConfig()->Event);
    ASSERT_TRUE(tyres.Emitter);
    EXPECT_TRUE(tyres.Emitter->IsPlaying());
    EXPECT_NEAR(tyres.Emitter->GetParameter(VehicleSFX::SpeedID), car->CurrentSpeed(), 0.5f);
}

TEST_F(CarSounds, LoadAndTurboOutsideTheirRangesAreHeldAtTheEdgesAndNoNumberIsRefused) {
    engine::AudioEventEmitter* e = sfx->EngineEmitter.get();
    ASSERT_NE(e, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* parameter;
        float value;
        float held;  // what the event gets; 0.25 is the value before
    };
    // Load is held to -1 to 1 and Turbo to 0 to 1.5. Infinities are clamped like other large
    // values, so only NaN leaves the earlier 0.25 in place.
    const Case cases[] = {
        {"Load", 1.7f, 1.0f},   {"Load", -3.0f, -1.0f}, {"Load", kInf, 1.0f},     {"Load", nan, 0.25f},
        {"Turbo", -0.5f, 0.0f}, {"Turbo", 9.0f, 1.5f},  {"Turbo", -kInf, 0.0f},   {"Turbo", nan, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parameter << " = " << c.value);
        const engine::AudioParameterId id = e->FindParameterId(c.parameter);
        ASSERT_NE(id, 0u);
        // 0.25 lies inside both ranges and equals none of their limits, so a refused value can be
        // told from a clamped one.
        e->SetParameter(id, 0.25f);
        engine::audio::clearRequests();
        const bool taken = e->SetParameter(id, c.value);
        EXPECT_FLOAT_EQ(e->GetParameter(id), c.held);
        const auto& requests = engine::audio::requests();
        if (std::isnan(c.value)) {
            EXPECT_FALSE(taken);
            EXPECT_TRUE(requests.empty()) << "nothing reaches the sound";
        } else {
            EXPECT_TRUE(taken);
            // One request carrying the held value shows that the clamping happens before the value
            // reaches the audio service.
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_FLOAT_EQ(requests.back().value, c.held);
        }
    }
}

TEST_F(CarSounds, AnImpactsEventAndVolumeComeFromItsBand) {
    struct Case {
        const char* what;
        float min, max, divider;
        float magnitude;
        const char* event;
        float volume;
    };
    // Volume is the magnitude over a divider. A closed band divides by its own maximum, 10 / 15.
    // An open one uses the default, 10 / 20 = 0.5, and a default of 60 is cut to 40, giving 10 /
    // 40 = 0.25. With a band starting at 12, a magnitude of 10 misses it and plays the default
    // event at 10 / 20.
    const Case cases[] = {
        {"inside a band", 5, 15, 20, 10, "event:/Impacts/Light", 10.0f / 15.0f},
        {"an open band takes the default divider", 5, kInf, 20, 10, "event:/Impacts/Light", 0.5f},
        {"the divider is limited to 40", 5, kInf, 60, 10, "event:/Impacts/Light", 0.25f},
        {"below every band: the default event", 12, kInf, 20, 10, "event:/Impacts/Medium", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A mask of -1 has its bits all set, so the layer of the collider cannot rule the band out
        // and only the magnitude decides.
        sfx->CollisionEvents = {{"event:/Impacts/Light", engine::LayerMask(-1), c.min, c.max}};
        sfx->DefaultCollisionEvent = "event:/Impacts/Medium";
        sfx->DefaultMagnitudeDivider = c.divider;
        // Puts the last impact far enough back that the minimum time between impacts cannot
        // silence this one. Without it, each case after the first would be too soon after the one
        // before.
        sfx->LastCollisionTime = -10;
        engine::audio::clearRequests();
        sfx->PlayCollisionSound(car, hit(c.magnitude));
        const auto* r = lastOneShot();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, c.event);
        EXPECT_NEAR(r->volume, c.volume, 1e-4f);
    }

    // A second impact sooner than MinTimeBetweenCollisions is silent.
    engine::audio::clearRequests();
    sfx->LastCollisionTime = engine::Time::time() - 0.05f;
    sfx->PlayCollisionSound(car, hit(10));
    EXPECT_EQ(lastOneShot(), nullptr);
    // An unknown event is warned about and skipped.
    sfx->LastCollisionTime = -10;
    sfx->DefaultCollisionEvent = "event:/Impacts/Nothing";
    // With no bands left, the impact has to fall back on the unknown default event.
    sfx->CollisionEvents.clear();
    sfx->PlayCollisionSound(car, hit(10));
    EXPECT_TRUE(log->contains(engine::LogLevel::Warning, "[Auralo] Event not found: event:/Impacts/Nothing"));
    EXPECT_EQ(lastOneShot(), nullptr);
}

TEST_F(CarSounds, AGlancingHitScrapesAndTheScrapeFadesOut) {
    // Standing still, a scrape plays nothing.
    ASSERT_LT(car->CurrentSpeed(), 1.0f);
    // At 85 degrees the hit is nearly all sliding, so only the car's low speed keeps it silent.
    sfx->PlayCollisionStayAction(car, hit(3, 85));
    for (const auto& [path, data] : sfx->FrictionSounds) EXPECT_FALSE(data.Emitter->IsPlaying()) << path;

    driver->values.acceleration = 1;
    run(2.0f);  // a scrape needs the car moving
    ASSERT_GT(car->CurrentSpeed(), 1.0f);
    sfx->LastCollisionTime = -10;
    sfx->PlayCollisionSound(car, hit(10, 80));  // cosine 0.17
    EXPECT_EQ(lastOneShot(), nullptr) << "no impact";
    // Checked before the lookup below, because operator[] would quietly insert an empty entry for
    // a missing key.
    ASSERT_TRUE(sfx->FrictionSounds.count(sfx->CurrentFrictionEvent));
    auto& scrape = sfx->FrictionSounds[sfx->CurrentFrictionEvent];
    ASSERT_TRUE(scrape.Emitter);
    EXPECT_TRUE(scrape.Emitter->IsPlaying());
    // No further contact is reported from here on, so the time parameter counts up from the one
    // above.
    run(0.3f);
    EXPECT_NEAR(scrape.Emitter->GetParameter(VehicleSFX::FrictionTimeID), 0.3f, 0.03f) << "time since the contact";
    run(0.3f);
    EXPECT_FALSE(scrape.Emitter->IsPlaying()) << "stopped after PlayFrictionTime";
    // 0.6 s have passed since the contact, yet the parameter stays at PlayFrictionTime, the moment
    // the scrape was stopped.
    EXPECT_FLOAT_EQ(scrape.Emitter->GetParameter(VehicleSFX::FrictionTimeID), sfx->PlayFrictionTime);
}

}  // namespace

namespace {

// The sports car has a turbo: blow-offs when the driver lifts, spaced by real time.
class TurboSounds : public testing_support::SceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadScene("proving_ground"));
        engine::installNullRenderer(*runtime);
        car = playerCar("sportscar");
        ASSERT_NE(car, nullptr);
        sfx = car->object().getComponentInChildren<CarSFX>();
        ASSERT_NE(sfx, nullptr);
        ASSERT_TRUE(car->Engine.EnableTurbo);
        run(1.0f);
    }
    // The blow-off values written since the requests were cleared (the rises, not the zeros).
    std::vector<float> blowOffs() const {
        std::vector<float> v;
        for (const auto& r : engine::audio::requests())
            if (r.kind == engine::audio::Request::Kind::Parameter && r.parameter == "TurboBlowOff" && r.value > 0) v.push_back(r.value);
        return v;
    }
    // Full throttle until the turbo has built up, then a lift of one frame.
    void spoolAndLift(float spoolSeconds) {
        driver->values.acceleration = 1;
        run(spoolSeconds);
        // Cleared after the spool-up, because gear changes at full throttle also blow off and
        // would be counted with the lift.
        engine::audio::clearRequests();
        driver->values.acceleration = 0;
        // The pedal stays released after this frame until the test presses it again.
        run(0.02f);
    }
    vehicle::CarController* car = nullptr;
    CarSFX* sfx = nullptr;
};

TEST_F(TurboSounds, LittlePressureNeverBlowsOffWhateverThePedalDoes) {
    // Builds up so slowly that the pressure after each spool stays above 0 but below 0.2.
    car->Engine.TurboIncreaseSpeed = 0.03f;  // a turbo that hardly builds up
    for (int lift = 0; lift < 4; ++lift) {
        SCOPED_TRACE(lift);
        spoolAndLift(2.0f);
        EXPECT_GT(car->CurrentTurbo(), 0.0f) << "some pressure";
        EXPECT_LT(car->CurrentTurbo(), 0.2f);
        EXPECT_TRUE(blowOffs().empty());
        // With the next 2 s spool this puts the lifts about 2.6 s apart, so the silence comes from
        // the low pressure and not from the one-second spacing.
        run(0.6f);
    }
}

TEST_F(TurboSounds, AGearChangeAtFullThrottleBlowsOff) {
    driver->values.acceleration = 1;
    run(0.5f);
    engine::audio::clearRequests();
    float turboAtShift = 0.0f;
    bool shifted = false;
    // Stops at the first frame that starts a gear change, or after 600 frames if none comes.
    for (int frame = 0; frame < 600 && !shifted; ++frame) {
        // Read before the frame, because the pressure may already have changed by the time the
        // shift is noticed.
        const float turbo = car->CurrentTurbo();
        run(0.02f);
        if (car->ChangeGearTimer > 0) {
            shifted = true;
            turboAtShift = turbo;
        }
    }
    ASSERT_TRUE(shifted) << "the gearbox shifts up at full throttle";
    ASSERT_GT(turboAtShift, 0.2f);
    // Rules out a lift as the cause, leaving the gear change.
    EXPECT_EQ(car->CurrentAcceleration(), 1.0f) << "the driver kept the pedal down";
    const auto values = blowOffs();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], turboAtShift, 0.1f);
}

TEST_F(TurboSounds, LiftingBlowsOffOnceASecondOfRealTime) {
    EXPECT_NE(sfx->TurboBlowOffID, 0u);
    spoolAndLift(3.0f);
    ASSERT_GT(car->CurrentTurbo(), 0.2f) << "the turbo has pressure";
    auto first = blowOffs();
    ASSERT_EQ(first.size(), 1u);
    // The value written is the turbo pressure at the moment of the lift, not a fixed strength.
    EXPECT_NEAR(first[0], car->CurrentTurbo(), 0.05f);

    spoolAndLift(0.5f);  // lifting again 0.5 s later
    EXPECT_TRUE(blowOffs().empty());
    // This also shows that the silent lift did not restart the one-second wait: counted from that
    // one, only about 0.6 s would have passed and this lift would be silent too.
    spoolAndLift(0.6f);  // now 1.1 s after the first
    ASSERT_GT(car->CurrentTurbo(), 0.2f);
    EXPECT_EQ(blowOffs().size(), 1u);
}

}  // namespace
