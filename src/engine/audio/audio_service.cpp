#include "engine/audio/audio_service.h"

namespace engine::audio {

namespace {
struct Service {
    std::deque<Request> requests;
    std::unique_ptr<AudioOutput> output;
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

std::unique_ptr<AudioOutput> setOutput(std::unique_ptr<AudioOutput> output) {
    std::swap(service().output, output);
    return output;
}

AudioOutput* output() { return service().output.get(); }

const std::deque<Request>& requests() { return service().requests; }

void clearRequests() { service().requests.clear(); }

}  // namespace engine::audio
