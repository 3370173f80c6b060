// A sound device that goes away while the game runs, played by a stand-in
// link over the loopback device: the output goes silent without a crash,
// looks for the device again at a modest rate, and when it is back the events
// still running are heard again.

#include <gtest/gtest.h>

#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_banks.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/openal_output.h"
#include "engine/core/log.h"
#include "support/signal_measures.h"

using namespace engine;

namespace {

constexpr int kRate = 22050;

struct DeviceState {
    bool present = true;    // open() finds it
    bool connected = true;  // once open
    int opens = 0;          // attempts
};

class StandInDevice : public SoundDeviceLink {
public:
    explicit StandInDevice(std::shared_ptr<DeviceState> state) : state_(std::move(state)) {}
    void* open(std::string& why) override {
        ++state_->opens;
        if (!state_->present) {
            why = "unplugged";
            return nullptr;
        }
        auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        state_->connected = true;
        return openLoopback ? openLoopback(nullptr) : nullptr;
    }
    bool connected(void*) override { return state_->connected; }
    bool rendersOnRequest() const override { return true; }
    int sampleRate() const override { return kRate; }

private:
    std::shared_ptr<DeviceState> state_;
};

using audio_test::rms;

class DeviceLoss : public ::testing::Test {
protected:
    void SetUp() override {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) GTEST_SKIP() << "no loopback device";
        std::string why;
        auto out = OpenAlOutput::openDevice(std::make_unique<StandInDevice>(state), why);
        ASSERT_TRUE(out) << why;
        output = out.get();
        audio::setOutput(std::move(out));
        audio::setListener(glm::vec3(0.0f), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), glm::vec3(0.0f));
    }
    void TearDown() override {
        audio::setOutput(nullptr);
        audio::resetBuses();
    }
    std::vector<float> render(double seconds) {
        std::vector<float> stereo(static_cast<std::size_t>(seconds * kRate) * 2);
        output->render(stereo.data(), static_cast<int>(stereo.size() / 2));
        return stereo;
    }
    std::shared_ptr<DeviceState> state = std::make_shared<DeviceState>();
    OpenAlOutput* output = nullptr;
    LogCapture log;
};

TEST_F(DeviceLoss, TheGameGoesSilentLooksForTheDeviceEveryFewSecondsAndIsHeardAgainWhenItIsBack) {
    const auto engineEvent = findAudioEvent("event:/Engine/Inline4");
    ASSERT_TRUE(engineEvent);
    const auto& rpm = engineEvent->parameters[static_cast<std::size_t>(engineEvent->parameterIndex(findAudioParameter("RPM")))];
    const AudioInstanceId engine = audio::startEvent(*engineEvent, glm::vec3(0, 0, 2), engineEvent->defaultValues());
    audio::update(0.02f);
    ASSERT_GT(rms(render(0.3)), 0.005) << "the engine is heard";

    state->connected = false;
    state->present = false;
    audio::update(0.02f);
    EXPECT_TRUE(output->silent());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "[Audio] the sound device was disconnected"));
    const int opensAtLoss = state->opens;

    // The game goes on while the device is away: every request is taken.
    const auto tyres = findAudioEvent("event:/Tyres/Asphalt");
    ASSERT_TRUE(tyres);
    const AudioInstanceId squeal = audio::startEvent(*tyres, glm::vec3(1, 0, 0), tyres->defaultValues());
    audio::setEventParameter(engine, *engineEvent, rpm, 4000.0f, glm::vec3(0.0f));
    audio::moveEvent(engine, glm::vec3(0, 0, 3), glm::vec3(0, 0, 10));
    audio::PlayOneShot("event:/Impacts/Heavy", glm::vec3(0, 0, 2), 1.0f);
    audio::setBusVolume("bus:/Game", 0.9f);
    audio::stopEvent(squeal, *tyres, glm::vec3(0.0f));
    const auto silence = render(0.1);
    EXPECT_EQ(rms(silence), 0.0);

    // Ten seconds of frames without the device: a try every two seconds, and
    // a frame time that is no number counts for nothing.
    audio::update(std::numeric_limits<float>::quiet_NaN());
    for (int frame = 0; frame < 40; ++frame) audio::update(0.25f);
    EXPECT_EQ(state->opens - opensAtLoss, 5);
    EXPECT_TRUE(output->silent());
    EXPECT_EQ(log.count(LogLevel::Warning), 1u) << "one warning for the loss, none per try";

    state->present = true;
    for (int frame = 0; frame < 8; ++frame) audio::update(0.25f);
    ASSERT_FALSE(output->silent());
    EXPECT_TRUE(log.contains(LogLevel::Info, "[Audio] the sound device is back"));
    EXPECT_EQ(output->voiceCount(), 1u) << "the engine waited for the device; the stopped squeal and the one-shot did not";
    EXPECT_GT(rms(render(0.3)), 0.005) << "the engine is heard again";

    // Lost a second time, the same way.
    state->connected = false;
    audio::update(0.02f);
    EXPECT_TRUE(output->silent());
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
}

TEST_F(DeviceLoss, ALinkThatNeverOpensGivesNoOutput) {
    auto none = std::make_shared<DeviceState>();
    none->present = false;
    std::string why;
    EXPECT_EQ(OpenAlOutput::openDevice(std::make_unique<StandInDevice>(none), why), nullptr);
    EXPECT_EQ(why, "unplugged");
}

}  // namespace
