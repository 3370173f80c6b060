/*
 * Builds event descriptions from bank JSON and keeps them in one process-wide map by path. A
 * look-up first makes sure the map belongs to the current asset root and reads the sorted bank
 * files if it does not. Each event goes through its fields, parameters, curves, clip and voices in
 * that order, because curves and voices are checked against the parameters that were kept.
 * Finished descriptions are shared as const pointers, so a holder keeps its event after the map is
 * emptied. Events added in code join the same map.
 */
#include "engine/audio/audio_banks.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

namespace {

// Expects e.parameters as readFields left it, with entry i coming from JSON element i. Without a
// "parameters" array the event ends up with no parameters.
void readParameters(const Json& event, ReadContext& ctx, AudioEventDescription& e) {
    // Read again one by one: a bad parameter is dropped, and the place must be its own index.
    std::vector<AudioParameterDescription> kept;
    const auto it = event.find("parameters");
    if (it != event.end() && it->is_array()) {
        ReadContext::Scope s(ctx, "parameters");
        std::set<std::string> names;
        for (std::size_t i = 0; i < e.parameters.size(); ++i) {
            if (!(*it)[i].is_object()) continue;  // reported when read
            ReadContext::Scope si(ctx, i);
            AudioParameterDescription p = e.parameters[i];
            if (p.name.empty()) {
                ctx.error("a parameter needs a \"name\"; it is left out");
            } else if (!names.insert(p.name).second) {
                ctx.error("parameter \"" + p.name + "\" is declared twice; the second is left out");
            } else if (p.min > p.max) {
                ctx.error("parameter \"" + p.name + "\" has min above max; it is left out");
            } else {
                // min <= max holds in this branch, which std::clamp requires. With a range of
                // 0..100, a default of 120 becomes 100 and the parameter is kept.
                if (p.defaultValue < p.min || p.defaultValue > p.max) {
                    ctx.error("the default of \"" + p.name + "\" is outside min..max; it is clamped");
                    p.defaultValue = std::clamp(p.defaultValue, p.min, p.max);
                }
                p.id = internAudioParameter(p.name);
                kept.push_back(std::move(p));
            }
        }
    }
    e.parameters = std::move(kept);
}

// Must run after readParameters, so that a curve on a dropped parameter is caught too. Resetting
// the curve empties its parameter name, which curveFactor reads as a factor of 1.
void checkCurve(ReadContext& ctx, const char* key, AudioEventDescription& e, AudioParameterCurve& by) {
    if (by.parameter.empty()) return;
    for (const auto& p : e.parameters)
        if (p.name == by.parameter) return;
    ReadContext::Scope s(ctx, key);
    ReadContext::Scope sp(ctx, "parameter");
    ctx.error("the event has no parameter \"" + by.parameter + "\"; the curve is ignored");
    by = {};
}

// "HitClips/hit_thud" splits into the folder "HitClips" and the name "hit_thud". The whole folder
// is loaded through the clip cache, so events that use the same file share its samples.
void loadClip(ReadContext& ctx, AudioEventDescription& e) {
    if (e.clip.empty()) return;
    const std::filesystem::path ref(e.clip);
    const std::string name = ref.filename().string();
    for (const auto& clip : audioClipsInFolder(ref.parent_path().generic_string()))
        if (clip->name == name) {
            e.clipData = clip;
            return;
        }
    ReadContext::Scope s(ctx, "clip");
    ctx.error("no readable clip audio/" + e.clip + ".wav; the event plays silence");
}

// Compares names rather than identifiers, so it also works on an event whose parameters have no id
// yet.
int parameterIndexOf(const AudioEventDescription& e, const std::string& name) {
    for (std::size_t i = 0; i < e.parameters.size(); ++i)
        if (e.parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// A voice that names a parameter the event lacks would play a sound nobody
// designed; the whole event stays silent instead, and the place is reported.
bool resolveVoice(ReadContext& ctx, const AudioEventDescription& e, VoiceDescription& v) {
    static const std::set<std::string> types{"engine", "tone", "noise", "clip"};
    if (!types.count(v.type)) {
        ReadContext::Scope s(ctx, "type");
        ctx.error("unknown voice type \"" + v.type + "\" (engine, tone, noise or clip); the event is silent");
        return false;
    }
    // Stores the index even when the search fails, leaving -1 there, and reports the problem under
    // the JSON key that held the name.
    auto resolve = [&](const char* key, const std::string& name, int& index) {
        index = parameterIndexOf(e, name);
        if (index >= 0) return true;
        ReadContext::Scope s(ctx, key);
        ctx.error("the event has no parameter \"" + name + "\"; the event is silent");
        return false;
    };
    // Only the "engine" type needs these two parameters. The || stops at the first failure, so a
    // voice with both names wrong reports just the rpm one.
    if (v.type == "engine" && (!resolve("rpmParameter", v.rpmParameter, v.rpmIndex) ||
                               !resolve("loadParameter", v.loadParameter, v.loadIndex)))
        return false;
    // A trigger is optional: an empty name is no error and leaves triggerIndex as it was.
    if (!v.trigger.empty() && !resolve("trigger", v.trigger, v.triggerIndex)) return false;
    for (auto* list : {&v.gainBy, &v.pitchBy}) {
        ReadContext::Scope s(ctx, list == &v.gainBy ? "gainBy" : "pitchBy");
        for (std::size_t i = 0; i < list->size(); ++i) {
            ReadContext::Scope si(ctx, i);
            if (!resolve("parameter", (*list)[i].parameter, (*list)[i].index)) return false;
        }
    }
    // A missing clip is reported but does not fail the voice, so the event's other voices still
    // play.
    if (v.type == "clip") {
        const std::filesystem::path ref(v.clip);
        for (const auto& clip : audioClipsInFolder(ref.parent_path().generic_string()))
            if (clip->name == ref.filename().string()) v.clipData = clip;
        if (!v.clipData) {
            ReadContext::Scope s(ctx, "clip");
            ctx.error("no readable clip audio/" + v.clip + ".wav; the voice plays silence");
        }
    }
    return true;
}

// One bad voice clears every voice and the event's own clip as well. The event itself stays, so
// its path and parameters can still be found.
void resolveVoices(ReadContext& ctx, AudioEventDescription& e) {
    ReadContext::Scope s(ctx, "voices");
    for (std::size_t i = 0; i < e.voices.size(); ++i) {
        ReadContext::Scope si(ctx, i);
        if (!resolveVoice(ctx, e, e.voices[i])) {
            e.voices.clear();
            e.clipData = nullptr;
            return;
        }
    }
}

}  // namespace

// "(code)" stands where a bank's file name would be in reported places, since this event has no
// file.
void resolveAudioVoices(AudioEventDescription& event) {
    ReadContext ctx("(code)");
    resolveVoices(ctx, event);
}

void readAudioBank(const Json& document, ReadContext& ctx, std::vector<AudioEventDescription>& events) {
    const auto list = document.is_object() ? document.find("events") : document.end();
    if (!document.is_object() || list == document.end() || !list->is_array()) {
        ctx.error("expected {\"events\": [...]}; the bank is skipped");
        return;
    }
    ReadContext::Scope s(ctx, "events");
    for (std::size_t i = 0; i < list->size(); ++i) {
        ReadContext::Scope si(ctx, i);
        const Json& j = (*list)[i];
        if (!j.is_object()) {
            ctx.error(std::string("expected an event object, got ") + jsonTypeName(j) + "; it is skipped");
            continue;
        }
        AudioEventDescription e;
        readFields(reflector(e), j, ctx);
        if (e.path.empty()) {
            ctx.error("an event needs a \"path\"; it is skipped");
            continue;
        }
        // `events` also holds the earlier banks' events, so the first description of a path wins:
        // a.json beats b.json. Checking before the clips are loaded spares a skipped event that
        // work and its further messages.
        if (std::any_of(events.begin(), events.end(), [&](const auto& other) { return other.path == e.path; })) {
            ReadContext::Scope sp(ctx, "path");
            ctx.error("\"" + e.path + "\" is already described by an earlier event; this one is skipped");
            continue;
        }
        readParameters(j, ctx, e);
        checkCurve(ctx, "volumeBy", e, e.volumeBy);
        checkCurve(ctx, "pitchBy", e, e.pitchBy);
        loadClip(ctx, e);
        // Has to follow loadClip: silencing an event resets clipData, and a clip loaded afterwards
        // would make it sound again.
        resolveVoices(ctx, e);
        events.push_back(std::move(e));
    }
}

namespace {

struct Banks {
    bool loaded = false;
    std::filesystem::path root;  // the asset root they were read from
    std::map<std::string, AudioEventPtr> events;
};

Banks& banks() {
    static Banks b;
    return b;
}

Banks& loadedBanks() {
    Banks& b = banks();
    // A changed asset root makes the whole map stale, including events that were added in code.
    if (b.loaded && b.root == resources().root()) return b;
    b = {};
    // Set even if no bank is found, so a missing folder is not searched again on every look-up.
    b.loaded = true;
    b.root = resources().root();

    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code overloads keep a missing folder from throwing; the loop then ends at once.
    // Subfolders are not entered.
    for (std::filesystem::directory_iterator it(b.root / "audio" / "banks", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is unspecified; sorting makes the winner among duplicate paths the same on
    // each run.
    std::sort(files.begin(), files.end());

    std::vector<AudioEventDescription> events;
    for (const auto& file : files) {
        std::string error;
        const auto doc = readJsonFile(file, error);
        if (!doc) {
            log::error("Audio bank skipped: " + error);
            continue;
        }
        ReadContext ctx(file.string());
        readAudioBank(*doc, ctx, events);
    }
    for (auto& e : events) {
        // Copied first, because the move below takes the string out of e.path before emplace would
        // read it as the key.
        const std::string path = e.path;
        b.events.emplace(path, std::make_shared<const AudioEventDescription>(std::move(e)));
    }
    return b;
}

}  // namespace

AudioEventPtr findAudioEvent(const std::string& path) {
    const Banks& b = loadedBanks();
    const auto it = b.events.find(path);
    return it == b.events.end() ? nullptr : it->second;
}

// Loads the banks first, so a path they describe counts as taken. Parameters only get identifiers
// here: the caller must keep their names unique and min <= max, and must set clipData itself if
// the event has a clip.
bool addAudioEvent(AudioEventDescription event) {
    Banks& b = loadedBanks();
    if (event.path.empty() || b.events.count(event.path)) {
        log::error("Audio event not added: the path \"" + event.path + "\" is empty or already described");
        return false;
    }
    for (auto& p : event.parameters) p.id = internAudioParameter(p.name);
    resolveAudioVoices(event);
    const std::string path = event.path;
    b.events.emplace(path, std::make_shared<const AudioEventDescription>(std::move(event)));
    return true;
}

// Also resets `loaded`, which triggers the next read. Cached clips and parameter identifiers are
// left alone.
void clearAudioBanks() { banks() = {}; }

}  // namespace engine
