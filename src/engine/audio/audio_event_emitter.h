#pragma once
// Plays one audio event from its object (wind at the camera, a car's tyres):
// started and stopped by its owner or when it starts, steered through the
// event's parameters, and stopped when switched off or destroyed.
//
// The event is looked up by path on first use and again whenever `eventPath`
// changes. An unknown path is reported once per emitter; the emitter then
// plays nothing, finds no parameter and writes nothing. A sound that does not
// loop counts as playing until it is stopped: without an output nothing can
// tell when its clip ends.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_banks.h"
#include "engine/audio/audio_service.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class AudioEventEmitter : public Component {
    SANDBOX_COMPONENT(AudioEventEmitter)
public:
    std::string eventPath;     // "event:/Ambience/Wind"; "" plays nothing
    bool playOnStart = false;  // play when the component starts

    // Starts the event at the object's position; a playing one starts over.
    // Does nothing while switched off or on an inactive object.
    void Play();
    void Stop();
    bool IsPlaying() const { return _Instance != 0; }
    // The identifier of the event's parameter `name`; 0 when the event has no
    // such parameter or is unknown.
    AudioParameterId FindParameterId(const std::string& name);
    // Sets a parameter of the event, clamped to its range; it holds across
    // plays. False, and nothing written, when the event has no such parameter
    // or the value is no number (NaN).
    bool SetParameter(AudioParameterId id, float value);
    // The value a parameter holds now (its default until set); 0 when unknown.
    float GetParameter(AudioParameterId id);
    glm::vec3 Position() const;
    // The event played, or null when the path names none.
    const AudioEventDescription* Event();

    void reflect(Fields& f) override {
        f("eventPath", eventPath);
        f("playOnStart", playOnStart);
    }
    void onStart() override;
    void onDisable() override;
    // A playing sound follows its object, with the object's velocity for Doppler.
    void onAfterFrame() override;

private:
    std::string _ResolvedPath;  // the path `_Event` was looked up for
    bool _Resolved = false;
    AudioEventPtr _Event;
    std::vector<float> _Values;  // the event's parameter values, in declaration order
    AudioInstanceId _Instance = 0;
    glm::vec3 _LastPosition{0.0f};
    bool _LastPositionStale = false;  // frames went by without an output
};

}  // namespace engine
