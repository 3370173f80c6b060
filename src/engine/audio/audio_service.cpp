/*
 * Sound requests are written to a bounded log and then passed to the installed output, if there is
 * one; moves, listener, buses and frame time skip the log. All of it works on one Service object
 * without locking, so calls belong on one thread. Bus settings are kept here and not just in the
 * output, which lets setOutput replay them into a newly installed one.
 */
#include "engine/audio/audio_service.h"

#include <algorithm>
#include <vector>

namespace engine::audio {

namespace {
struct Service {
    std::deque<Request> requests;
    std::unique_ptr<AudioOutput> output;
    AudioInstanceId lastInstance = 0;
    struct Bus {
        float volume = 1.0f;
        float pitch = 1.0f;
    };
    std::map<std::string, Bus> buses;
    bool keepRequests = true;
};
// Built on the first call, so it is ready even for code that runs during static initialisation
// elsewhere.
Service& service() {
    static Service s;
    return s;
}
void record(Request r) {
    if (!service().keepRequests) return;
    auto& log = service().requests;
    // Dropping the oldest first keeps the size within kMaxRequests: at 1024 entries one leaves,
    // and the new one makes 1024 again.
    if (log.size() >= kMaxRequests) log.pop_front();
    log.push_back(std::move(r));
}
}  // namespace

void PlayOneShot(const std::string& eventPath, const glm::vec3& worldPosition) {
    if (eventPath.empty()) return;
    record({Request::Kind::Event, eventPath, worldPosition, 1.0f});
    if (auto* out = service().output.get()) out->playEvent(eventPath, worldPosition);
}

void PlayOneShot(const std::string& eventPath, const glm::vec3& worldPosition, float volume) {
    if (eventPath.empty()) return;
    record({Request::Kind::Event, eventPath, worldPosition, volume});
    if (auto* out = service().output.get()) out->playEventAt(eventPath, worldPosition, volume);
}

void moveEvent(AudioInstanceId instance, const glm::vec3& worldPosition, const glm::vec3& velocity) {
    if (instance == 0) return;
    if (auto* out = service().output.get()) out->moveEvent(instance, worldPosition, velocity);
}

void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up, const glm::vec3& velocity) {
    if (auto* out = service().output.get()) out->setListener(position, forward, up, velocity);
}

namespace {
void applyBus(const std::string& path) {
    // operator[] adds a missing path with volume 1 and pitch 1; resetBuses relies on this after it
    // has emptied the map.
    const auto& bus = service().buses[path];
    if (auto* out = service().output.get()) out->setBus(path, bus.volume, bus.pitch);
}
}  // namespace

void setBusPitch(const std::string& busPath, float pitch) {
    // Pitch has a floor but no ceiling: -0.5 is stored as 0, while 1.5 stays 1.5.
    service().buses[busPath].pitch = std::max(0.0f, pitch);
    applyBus(busPath);
}

void setBusVolume(const std::string& busPath, float volume) {
    service().buses[busPath].volume = std::clamp(volume, 0.0f, 1.0f);
    applyBus(busPath);
}

float busPitch(const std::string& busPath) {
    // find, unlike operator[], leaves the map alone, so a mere query adds no bus for setOutput to
    // replay.
    const auto it = service().buses.find(busPath);
    return it == service().buses.end() ? 1.0f : it->second.pitch;
}

float busVolume(const std::string& busPath) {
    const auto it = service().buses.find(busPath);
    return it == service().buses.end() ? 1.0f : it->second.volume;
}

void resetBuses() {
    // The paths are copied because clear() destroys the keys, and the output must still be told to
    // put these buses back to 1. The entries come back with defaults through applyBus.
    std::vector<std::string> paths;
    for (const auto& [path, bus] : service().buses) paths.push_back(path);
    service().buses.clear();
    for (const auto& path : paths) applyBus(path);
}

void update(float realDeltaTime) {
    if (auto* out = service().output.get()) out->update(realDeltaTime);
}

void PlayClip(const AudioClip& clip, const glm::vec3& worldPosition, float volume) {
    record({Request::Kind::Clip, clip.name, worldPosition, volume});
    if (auto* out = service().output.get()) out->playClip(clip, worldPosition, volume);
}

AudioInstanceId startEvent(const AudioEventDescription& event, const glm::vec3& worldPosition,
                           std::span<const float> values) {
    // Incrementing first makes the first id 1, which keeps 0 free for "no instance". An id is
    // given out even with no output installed.
    const AudioInstanceId instance = ++service().lastInstance;
    Request r{Request::Kind::Start, event.path, worldPosition, event.volumeFor(values)};
    r.instance = instance;
    record(std::move(r));
    if (auto* out = service().output.get()) out->startEvent(instance, event, worldPosition, values);
    return instance;
}

void stopEvent(AudioInstanceId instance, const AudioEventDescription& event, const glm::vec3& worldPosition) {
    Request r{Request::Kind::Stop, event.path, worldPosition};
    r.instance = instance;
    record(std::move(r));
    if (auto* out = service().output.get()) out->stopEvent(instance);
}

void setEventParameter(AudioInstanceId instance, const AudioEventDescription& event,
                       const AudioParameterDescription& parameter, float value, const glm::vec3& worldPosition) {
    // Written every frame for every car: without the log and an output this
    // costs nothing beyond the two tests.
    if (service().keepRequests) {
        Request r{Request::Kind::Parameter, event.path, worldPosition};
        r.instance = instance;
        r.parameter = parameter.name;
        r.value = value;
        record(std::move(r));
    }
    // Written before the start: the output gets the value with the start instead.
    if (instance == 0) return;
    if (auto* out = service().output.get()) out->setEventParameter(instance, parameter.id, value);
}

std::unique_ptr<AudioOutput> setOutput(std::unique_ptr<AudioOutput> output) {
    // After the swap the parameter holds the previous output, which passes to the caller and is
    // destroyed if the result is ignored. Only bus settings carry over; instances started on the
    // old output are not started again on the new one.
    std::swap(service().output, output);
    if (auto* out = service().output.get())
        for (const auto& [path, bus] : service().buses) out->setBus(path, bus.volume, bus.pitch);
    return output;
}

AudioOutput* output() { return service().output.get(); }

// This is the live log, not a copy: later requests change what the caller sees through the
// reference.
const std::deque<Request>& requests() { return service().requests; }

bool keepsRequests() { return service().keepRequests; }

bool keepRequests(bool keep) {
    const bool was = service().keepRequests;
    // Turning the log off keeps the entries already in it; clearRequests is what drops them.
    service().keepRequests = keep;
    return was;
}

void clearRequests() { service().requests.clear(); }

}  // namespace engine::audio
