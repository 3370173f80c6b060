#pragma once
// Audio banks: JSON files that describe events, under the asset folder as
// audio/banks/NAME.json:
//
//   {"events": [
//     {"path": "event:/Ambience/Wind",          required; unique over all banks
//      "parameters": [{"name": "Speed", "min": 0, "max": 100, "default": 0}],
//      "clip": "HitClips/hit_thud",              audio/HitClips/hit_thud.wav; none: silence
//      "loop": true,                              default false: the clip plays once
//      "volume": 0.8, "pitch": 1,                 defaults 1
//      "volumeBy": {"parameter": "Speed", "curve": [[0, 0], [60, 1]]},
//      "pitchBy": {"parameter": "Speed", "curve": [[0, 0.8], [60, 1.3]]}}
//   ]}
//
// "volumeBy" and "pitchBy" multiply the volume and pitch by their curve read at
// the parameter's value (keys [value, factor], optionally with tangents).
//
// Every bank is read on the first look-up, in file-name order, and again when
// the asset root changes. A file that is not JSON, or has no "events" array, is
// reported with its place and skipped. Inside a bank, problems are reported at
// their JSON path: a bad value keeps its default, a bad parameter or curve is
// left out, a missing clip plays silence, and an event without a path (or with
// one an earlier event took) is skipped.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_event.h"

namespace engine {

using AudioEventPtr = std::shared_ptr<const AudioEventDescription>;

// Appends the events of one bank document to `events`, which holds the events
// of the banks read before it (for the unique paths).
void readAudioBank(const Json& document, ReadContext& ctx, std::vector<AudioEventDescription>& events);

// The event of a path, or null when no bank describes it.
AudioEventPtr findAudioEvent(const std::string& path);
// Adds an event built in code (tests, tools) next to the banks' ones, until the
// banks are read again. False (logged) when the path is empty or taken.
bool addAudioEvent(AudioEventDescription event);
// Links an event's voices to its parameters and clips (done for banks as they
// are read); a voice naming an unknown parameter silences the event, logged.
void resolveAudioVoices(AudioEventDescription& event);
// Forgets every event; the next look-up reads the banks again.
void clearAudioBanks();

}  // namespace engine
