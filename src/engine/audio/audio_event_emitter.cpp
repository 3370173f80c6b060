#include "engine/audio/audio_event_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

const AudioEventDescription* AudioEventEmitter::Event() {
    if (_Resolved && _ResolvedPath == eventPath) return _Event.get();
    // A new event: whatever played belongs to the old one.
    Stop();
    _Resolved = true;
    _ResolvedPath = eventPath;
    _Event = eventPath.empty() ? nullptr : findAudioEvent(eventPath);
    _Values = _Event ? _Event->defaultValues() : std::vector<float>{};
    if (!_Event && !eventPath.empty())
        log::error("[AudioEventEmitter] " + object().name() + ": no audio bank describes \"" + eventPath +
                   "\"; the emitter stays silent");
    return _Event.get();
}

void AudioEventEmitter::Play() {
    if (!isActiveAndEnabled()) return;
    const AudioEventDescription* event = Event();
    if (!event) return;
    Stop();
    _LastPosition = Position();
    _LastPositionStale = false;
    _Instance = audio::startEvent(*event, _LastPosition, _Values);
}

void AudioEventEmitter::Stop() {
    if (_Instance == 0 || !_Event) return;
    const AudioInstanceId instance = _Instance;
    _Instance = 0;
    audio::stopEvent(instance, *_Event, Position());
}

AudioParameterId AudioEventEmitter::FindParameterId(const std::string& name) {
    const AudioEventDescription* event = Event();
    if (!event) return 0;
    const AudioParameterId id = findAudioParameter(name);
    return event->parameterIndex(id) >= 0 ? id : 0;
}

bool AudioEventEmitter::SetParameter(AudioParameterId id, float value) {
    const AudioEventDescription* event = Event();
    const int index = event ? event->parameterIndex(id) : -1;
    // A value that is no number has no place in the range: the last one holds.
    if (index < 0 || std::isnan(value)) return false;
    const AudioParameterDescription& p = event->parameters[static_cast<std::size_t>(index)];
    const float held = std::clamp(value, p.min, p.max);
    _Values[static_cast<std::size_t>(index)] = held;
    // The position only goes into the request log.
    audio::setEventParameter(_Instance, *event, p, held, audio::keepsRequests() ? Position() : glm::vec3(0.0f));
    return true;
}

float AudioEventEmitter::GetParameter(AudioParameterId id) {
    const AudioEventDescription* event = Event();
    const int index = event ? event->parameterIndex(id) : -1;
    return index < 0 ? 0.0f : _Values[static_cast<std::size_t>(index)];
}

glm::vec3 AudioEventEmitter::Position() const { return transform().position(); }

void AudioEventEmitter::onStart() {
    if (playOnStart) Play();
}

void AudioEventEmitter::onDisable() { Stop(); }

void AudioEventEmitter::onAfterFrame() {
    if (_Instance == 0) return;
    // Only an output hears where the sound is; without one the emitter's world
    // position is not worth working out every frame. An output attached later
    // gets a still sound for its first frame.
    if (!audio::output()) {
        _LastPositionStale = true;
        return;
    }
    const glm::vec3 p = Position();
    const float dt = Time::deltaTime();
    const glm::vec3 velocity = dt > 0.0f && !_LastPositionStale ? (p - _LastPosition) / dt : glm::vec3(0.0f);
    _LastPosition = p;
    _LastPositionStale = false;
    audio::moveEvent(_Instance, p, velocity);
}

}  // namespace engine
