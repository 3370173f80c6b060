#pragma once
// What an audio event is once its bank is read: a path, named parameters and
// the sound it plays, with volume and pitch that follow parameters.
//
// Parameter identifiers belong to the parameter's name, not to one event: every
// event with a "Speed" parameter shares one identifier, so a component may look
// an identifier up once and use it on emitters of several events.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth_voice.h"
#include "engine/core/animation_curve.h"
#include "engine/core/reflection.h"

namespace engine {

using AudioParameterId = std::uint32_t;  // 0: no parameter

// The identifier of a parameter name, made on first use. Empty names get 0.
AudioParameterId internAudioParameter(const std::string& name);
// The identifier of a name some event declares, or 0 for a name no bank uses.
AudioParameterId findAudioParameter(const std::string& name);
// The name of an identifier ("" for 0 or one never made).
const std::string& audioParameterName(AudioParameterId id);

struct AudioParameterDescription {
    std::string name;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;  // within min..max
    AudioParameterId id = 0;    // set when the bank is read

    void reflect(Fields& f) {
        f("name", name);
        f("min", min);
        f("max", max);
        f("default", defaultValue);
    }
};

// A factor read from a curve of one parameter's value; with no parameter named
// the factor is 1.
struct AudioParameterCurve {
    std::string parameter;
    AnimationCurve curve;

    void reflect(Fields& f) {
        f("parameter", parameter);
        f("curve", curve);
    }
};

struct AudioEventDescription {
    std::string path;                                   // "event:/Ambience/Wind"
    std::vector<AudioParameterDescription> parameters;  // in declaration order
    std::string clip;        // "FOLDER/NAME": audio/FOLDER/NAME.wav; "" plays silence
    bool loop = false;       // loops until stopped; otherwise plays the clip once
    float volume = 1.0f;     // 0..1, before volumeBy
    float pitch = 1.0f;      // playback rate factor, before pitchBy
    AudioParameterCurve volumeBy;
    AudioParameterCurve pitchBy;
    AudioClipPtr clipData;   // the loaded clip; null when `clip` is empty or missing
    std::vector<VoiceDescription> voices;  // what an output plays, beside `clip`
    std::string bus = "bus:/Game";          // the mixer bus whose volume and pitch it follows

    void reflect(Fields& f) {
        f("path", path);
        f("parameters", parameters);
        f("clip", clip);
        f("loop", loop);
        f("volume", volume);
        f("pitch", pitch);
        f("volumeBy", volumeBy);
        f("pitchBy", pitchBy);
        f("voices", voices);
        f("bus", bus);
    }

    // Index into `parameters` of an identifier, or -1.
    int parameterIndex(AudioParameterId id) const;
    // The default of every parameter, in declaration order.
    std::vector<float> defaultValues() const;
    // Volume (0..1) and pitch for parameter values in declaration order.
    float volumeFor(std::span<const float> values) const;
    float pitchFor(std::span<const float> values) const;
};

}  // namespace engine
