/*
 * Keeps a process-wide table between parameter names and identifiers, and works out an event's
 * volume and pitch from its parameter values. Identifiers are never removed, so they stay valid
 * when banks are read again.
 */
#include "engine/audio/audio_event.h"

#include <map>

#include "engine/math/math.h"

namespace engine {

namespace {
struct ParameterNames {
    std::map<std::string, AudioParameterId> ids;
    std::vector<std::string> names{""};  // index 0 is "no parameter"
};
ParameterNames& parameterNames() {
    static ParameterNames n;
    return n;
}

// values[i] belongs to event.parameters[i]; if the list is too short to reach the parameter, the
// factor stays 1.
float curveFactor(const AudioEventDescription& event, const AudioParameterCurve& by, std::span<const float> values) {
    if (by.parameter.empty()) return 1.0f;
    for (std::size_t i = 0; i < event.parameters.size() && i < values.size(); ++i)
        if (event.parameters[i].name == by.parameter) return by.curve.evaluate(values[i]);
    return 1.0f;
}
}  // namespace

AudioParameterId internAudioParameter(const std::string& name) {
    if (name.empty()) return 0;
    auto& n = parameterNames();
    if (auto it = n.ids.find(name); it != n.ids.end()) return it->second;
    // The identifier is the name's index in `names`, so the first name gets 1.
    const auto id = static_cast<AudioParameterId>(n.names.size());
    n.names.push_back(name);
    n.ids.emplace(name, id);
    return id;
}

AudioParameterId findAudioParameter(const std::string& name) {
    const auto& n = parameterNames();
    auto it = n.ids.find(name);
    return it == n.ids.end() ? 0 : it->second;
}

// The reference points into a growing vector: use or copy it before another name is interned.
const std::string& audioParameterName(AudioParameterId id) {
    const auto& n = parameterNames();
    return id < n.names.size() ? n.names[id] : n.names[0];
}

int AudioEventDescription::parameterIndex(AudioParameterId id) const {
    // Parameters not yet interned also hold 0 and would match otherwise.
    if (id == 0) return -1;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

std::vector<float> AudioEventDescription::defaultValues() const {
    std::vector<float> values;
    values.reserve(parameters.size());
    for (const auto& p : parameters) values.push_back(p.defaultValue);
    return values;
}

float AudioEventDescription::volumeFor(std::span<const float> values) const {
    // Clamped after multiplying: 0.8 times a factor of 1.5 gives 1, not 1.2. Pitch is not clamped.
    return clamp01(volume * curveFactor(*this, volumeBy, values));
}

float AudioEventDescription::pitchFor(std::span<const float> values) const {
    return pitch * curveFactor(*this, pitchBy, values);
}

}  // namespace engine
