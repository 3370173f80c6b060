// Mixer and synthesis cost: one 10 ms block of the loopback mix with N voices
// playing at once (engines, squealing tyres, gravel and scrapes in turn), 3D
// placed around the listener. Budget: 0.3 ms per block for 32 voices.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_banks.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/openal_output.h"
#include "engine/core/resources.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = kRate / 100;  // 10 ms

void BM_MixTenMilliseconds(benchmark::State& state) {
    if (const char* assets = std::getenv("SANDBOX_ASSETS")) engine::resources().setRoot(assets);
    std::string why;
    auto out = engine::OpenAlOutput::openLoopback(kRate, why);
    if (!out) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::OpenAlOutput* output = out.get();
    engine::audio::setOutput(std::move(out));
    engine::audio::setListener(glm::vec3(0.0f), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), glm::vec3(0.0f));
    const char* paths[] = {"event:/Engine/Six", "event:/Tyres/Asphalt", "event:/Tyres/Gravel", "event:/Scrapes/Metal"};
    const int voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
        const auto event = engine::findAudioEvent(paths[i % 4]);
        if (!event) {
            state.SkipWithError("the shipped banks were not found (set SANDBOX_ASSETS)");
            engine::audio::setOutput(nullptr);
            return;
        }
        auto values = event->defaultValues();
        for (std::size_t p = 0; p < values.size(); ++p) values[p] = event->parameters[p].max * 0.7f;
        engine::audio::startEvent(*event, glm::vec3(static_cast<float>(i % 8) * 3.0f - 12.0f, 0.0f, 5.0f + static_cast<float>(i)), values);
    }
    std::vector<float> stereo(kBlock * 2);
    output->render(stereo.data(), kBlock);  // the first fill of every source
    for (auto _ : state) {
        output->render(stereo.data(), kBlock);
        benchmark::DoNotOptimize(stereo.data());
    }
    state.counters["voices"] = static_cast<double>(output->voiceCount());
    engine::audio::setOutput(nullptr);
}
BENCHMARK(BM_MixTenMilliseconds)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
