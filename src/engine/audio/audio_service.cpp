#include "engine/audio/audio_service.h"

namespace engine::audio {

namespace {
struct Service {
    std::deque<Request> requests;
    std::unique_ptr<AudioOutput> output;
    AudioInstanceId lastInstance = 0;
};
Service& service() {
    static Service s;
    return s;
}
void record(Request r) {
    auto& log = service().requests;
    if (log.size() >= kMaxRequests) log.pop_front();
    log.push_back(std::move(r));
}
}  // namespace

void PlayOneShot(const std::string& eventPath, const glm::vec3& worldPosition) {
    if (eventPath.empty()) return;
    record({Request::Kind::Event, eventPath, worldPosition, 1.0f});
    if (auto* out = service().output.get()) out->playEvent(eventPath, worldPosition);
}

void PlayClip(const AudioClip& clip, const glm::vec3& worldPosition, float volume) {
    record({Request::Kind::Clip, clip.name, worldPosition, volume});
    if (auto* out = service().output.get()) out->playClip(clip, worldPosition, volume);
}

AudioInstanceId startEvent(const AudioEventDescription& event, const glm::vec3& worldPosition,
                           std::span<const float> values) {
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
    Request r{Request::Kind::Parameter, event.path, worldPosition};
    r.instance = instance;
    r.parameter = parameter.name;
    r.value = value;
    record(std::move(r));
    // Written before the start: the output gets the value with the start instead.
    if (instance == 0) return;
    if (auto* out = service().output.get()) out->setEventParameter(instance, parameter.id, value);
}

std::unique_ptr<AudioOutput> setOutput(std::unique_ptr<AudioOutput> output) {
    std::swap(service().output, output);
    return output;
}

AudioOutput* output() { return service().output.get(); }

const std::deque<Request>& requests() { return service().requests; }

void clearRequests() { service().requests.clear(); }

}  // namespace engine::audio
