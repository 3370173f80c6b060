// Unknown audio events warn once per path; a checked empty path stays silent;
// volumes are clamped before they reach the audio service.

#include <gtest/gtest.h>

#include "effects/auralo_extentions.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"

using namespace effects;

namespace {

TEST(AuraloExtentions, AnUnknownPathWarnsAndAnEmptyCheckedOneIsSilent) {
    engine::LogCapture log;
    engine::audio::clearRequests();
    AuraloExtentions::PlayOneShot("event:/Nowhere", 1.0f, glm::vec3(0.0f));
    AuraloExtentions::PlayOneShot("event:/Nowhere", 1.0f, glm::vec3(0.0f));
    AuraloExtentions::PlayOneShot("event:/Nowhere/Else", 1.0f, glm::vec3(0.0f));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[Auralo] Event not found: event:/Nowhere"));
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 2u) << "once per path";
    AuraloExtentions::PlayOneShotWithChecker("", glm::vec3(0.0f));
    AuraloExtentions::PlayOneShotWithChecker("event:/Nowhere", glm::vec3(0.0f));
    EXPECT_TRUE(engine::audio::requests().empty());
    AuraloExtentions::PlayOneShot("event:/Glass/Break", 2.0f, glm::vec3(1, 2, 3));
    ASSERT_EQ(engine::audio::requests().size(), 1u);
    EXPECT_EQ(engine::audio::requests()[0].volume, 1.0f) << "volume clamped to 0..1";
}

}  // namespace
