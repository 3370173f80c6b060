/*
 * Plays one-shot sounds at a world position, given either a path or an already resolved event. The
 * path version with a volume resolves the event and passes it to its event overload, while the
 * checker versions go to the audio service without a volume.
 */
#include "effects/auralo_extentions.h"

#include <algorithm>
#include <set>

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"

namespace effects {

void AuraloExtentions::PlayOneShot(const std::string& path, float volume, const glm::vec3& position) {
    auto event = engine::findAudioEvent(path);
    if (!event) {
        // Once per path: a car grinding along a wall would repeat it ten times a second.
        static std::set<std::string> warned;
        // insert() reports true only for a path not yet in the set, which lasts for the whole run
        // and is shared by all callers.
        if (warned.insert(path).second) engine::log::warning("[Auralo] Event not found: " + path);
        return;
    }
    PlayOneShot(event, volume, position);
}

void AuraloExtentions::PlayOneShot(const engine::AudioEventPtr& event, float volume, const glm::vec3& position) {
    if (!event) return;
    // A volume of 1.5 plays as 1 and a negative one as 0.
    engine::audio::PlayOneShot(event->path, position, std::clamp(volume, 0.0f, 1.0f));
}

void AuraloExtentions::PlayOneShotWithChecker(const std::string& path, const glm::vec3& position) {
    if (path.empty() || !engine::findAudioEvent(path)) return;
    engine::audio::PlayOneShot(path, position);
}

void AuraloExtentions::PlayOneShotWithChecker(const engine::AudioEventPtr& event, const glm::vec3& position) {
    if (event) engine::audio::PlayOneShot(event->path, position);
}

}  // namespace effects
