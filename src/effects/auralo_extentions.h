#pragma once
// One-shot audio events with a volume, and the warning for event paths that
// no bank describes.

#include <string>

#include <glm/glm.hpp>

#include "engine/audio/audio_banks.h"

namespace effects {

class AuraloExtentions {
public:
    // Resolves the path and plays it once; an unknown path logs
    // "[Auralo] Event not found: PATH" (the first time) and plays nothing.
    static void PlayOneShot(const std::string& path, float volume, const glm::vec3& position);
    static void PlayOneShot(const engine::AudioEventPtr& event, float volume, const glm::vec3& position);
    // Plays the event once through the service's own one-shot call, unless
    // the path is empty or unknown (then silently nothing).
    static void PlayOneShotWithChecker(const std::string& path, const glm::vec3& position);
    static void PlayOneShotWithChecker(const engine::AudioEventPtr& event, const glm::vec3& position);
};

}  // namespace effects
