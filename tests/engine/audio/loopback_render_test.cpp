// The shipped banks rendered through the real output on the loopback device:
// what the mix sounds like, measured (frequency, loudness, spectrum).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_banks.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/openal_output.h"
#include "engine/core/resources.h"
#include "support/signal_measures.h"

using namespace engine;

namespace {

// Sets both the rate at which the loopback device renders and the conversion from FFT bins to
// hertz in spectrum(). The two must agree, or the measured frequencies would be off by their
// ratio.
constexpr int kRate = 22050;

// Iterative radix-2 FFT. The halving steps need a power-of-two length, so the input is padded with
// zeros up to the next one: 22050 samples become 32768. The result has the padded length, which
// callers must use to work out the bin width. An empty input gives a single zero bin.
std::vector<std::complex<double>> fft(std::vector<double> x) {
    std::size_t n = 1;
    while (n < x.size()) n <<= 1;
    x.resize(n, 0.0);
    std::vector<std::complex<double>> a(x.begin(), x.end());
    // Puts the samples in bit-reversed order, which lets the butterflies below work in place. j
    // follows i as a counter that carries from the top bit downwards: with n = 8, i = 1 gives j =
    // 4 and i = 3 gives j = 6. Swapping only when i < j keeps a pair from being swapped back when
    // the loop reaches its other half.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Merges neighbouring transforms of len / 2 points into transforms of len points, until one
    // spans the whole array. wk steps through the powers of w by repeated multiplication, so it
    // has to restart at 1 for every block.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const auto w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1.0);
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    return a;
}

// Magnitudes of the bins from 0 Hz up to just below half the sample rate, with bin i standing for
// i * binHz. Both measures skip bin 0, so a constant offset in the signal cannot pass for a tone
// or pull the centroid down.
struct Spectrum {
    std::vector<double> magnitude;
    double binHz = 0;
    // Gives the centre of the strongest bin without interpolating, so the answer is a multiple of
    // binHz. On a tie the lower frequency wins.
    double peakHz() const {
        std::size_t best = 1;
        for (std::size_t i = 1; i < magnitude.size(); ++i)
            if (magnitude[i] > magnitude[best]) best = i;
        return static_cast<double>(best) * binHz;
    }
    // Mean frequency weighted by magnitude, a measure of how bright a sound is: equal magnitudes
    // at 100 Hz and 300 Hz give 200 Hz. Silence gives 0 instead of a division by zero.
    double centroidHz() const {
        double sum = 0, weighted = 0;
        for (std::size_t i = 1; i < magnitude.size(); ++i) sum += magnitude[i], weighted += magnitude[i] * i * binHz;
        return sum > 0 ? weighted / sum : 0;
    }
};

// Fades the samples in and out with a Hann window before the transform, because a cut in mid-wave
// would smear a tone over many bins. The window spans the real samples, not the padding that fft()
// adds.
Spectrum spectrum(const std::vector<float>& mono) {
    std::vector<double> x(mono.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = mono[i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(x.size())));
    const auto a = fft(x);
    Spectrum s;
    // Uses the padded length: one second of sound gives 22050 / 32768, about 0.67 Hz per bin.
    s.binHz = static_cast<double>(kRate) / static_cast<double>(a.size());
    // The input is real, so the upper half of the bins mirrors the lower half and is dropped.
    for (std::size_t i = 0; i < a.size() / 2; ++i) s.magnitude.push_back(std::abs(a[i]));
    return s;
}

using audio_test::rms;

// Drives the audio service against a loopback output, where sound advances by the frames a test
// asks for and not by the clock. A test starts events, renders some seconds and measures the
// samples it gets back.
class LoopbackRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        auto out = OpenAlOutput::openLoopback(kRate, why);
        ASSERT_TRUE(out) << why;
        // Taken before the move below, which hands ownership to the audio service and leaves `out`
        // empty.
        output = out.get();
        audio::setOutput(std::move(out));
        audio::setListener(glm::vec3(0.0f), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), glm::vec3(0.0f));
    }
    // The service and its buses outlive a single test, so the output is removed and the bus
    // settings go back to their defaults. Otherwise a pitch set on "bus:/Game" would carry over
    // into the next test.
    void TearDown() override {
        audio::setOutput(nullptr);
        audio::resetBuses();
    }
    // Starts a bank event 1 m in front of the listener with these parameter values.
    AudioInstanceId start(const std::string& path, const std::map<std::string, float>& values) {
        // An unknown path or parameter is recorded as a failure without ending the test, since
        // gtest's ASSERT macros cannot be used in a function that returns a value. Parameters that
        // `values` leaves out keep the event's defaults.
        const auto event = findAudioEvent(path);
        EXPECT_TRUE(event) << path;
        if (!event) return 0;
        auto v = event->defaultValues();
        for (const auto& [name, value] : values) {
            const int i = event->parameterIndex(findAudioParameter(name));
            EXPECT_GE(i, 0) << name;
            if (i >= 0) v[static_cast<std::size_t>(i)] = value;
        }
        return audio::startEvent(*event, glm::vec3(0, 0, 1), v);
    }
    // The mix's left and right averaged; `stereo` keeps both channels.
    std::vector<float> render(double seconds, std::vector<float>* stereo = nullptr) {
        const int frames = static_cast<int>(seconds * kRate);
        std::vector<float> lr(static_cast<std::size_t>(frames) * 2);
        // In steps of a frame at 60 Hz, as a game run renders.
        for (int done = 0; done < frames;) {
            // kRate / 60 is 367 in whole numbers, so one second is 60 steps of 367 frames and a
            // last one of 30; min() keeps that last step inside the buffer.
            const int n = std::min(frames - done, kRate / 60);
            output->render(lr.data() + static_cast<std::size_t>(done) * 2, n);
            done += n;
        }
        std::vector<float> mono(static_cast<std::size_t>(frames));
        for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (lr[2 * i] + lr[2 * i + 1]);
        if (stereo) *stereo = std::move(lr);
        return mono;
    }
    // Not owned: valid from SetUp until TearDown takes the output away from the service.
    OpenAlOutput* output = nullptr;
};

// At 3000 rpm the crank turns 50 times a second, and two firings per turn make 100 Hz. The
// tolerance of 3 % is 3 Hz there and 1.5 Hz at 50 Hz, both wider than a bin of the one-second
// spectrum.
TEST_F(LoopbackRender, TheEngineNoteDoublesWithTheRevsAndHalvesWithTheGameBus) {
    struct Case {
        float rpm;
        float busPitch;
        double expectedHz;  // a four-cylinder fires twice per crank turn
    };
    const Case cases[] = {{3000, 1.0f, 100.0}, {6000, 1.0f, 200.0}, {3000, 0.5f, 50.0}};
    std::map<float, double> measured;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rpm << " rpm, bus pitch " << c.busPitch);
        audio::setBusPitch("bus:/Game", c.busPitch);
        const auto id = start("event:/Engine/Inline4", {{"RPM", c.rpm}, {"Load", 0.5f}});
        render(0.3);  // past the start
        const double hz = spectrum(render(1.0)).peakHz();
        EXPECT_NEAR(hz, c.expectedHz, c.expectedHz * 0.03);
        // The map is keyed by revs alone, so the half-pitch case must stay out: it would overwrite
        // the 3000 rpm entry with about 50 Hz and turn the ratio below into 4.
        if (c.busPitch == 1.0f) measured[c.rpm] = hz;
        audio::stopEvent(id, *findAudioEvent("event:/Engine/Inline4"), glm::vec3(0.0f));
    }
    EXPECT_NEAR(measured[6000] / measured[3000], 2.0, 0.1);
}

TEST_F(LoopbackRender, TyresSquealWithSlipOnAsphaltAndGravelSoundsDifferent) {
    std::vector<double> loudness;
    for (float slip : {0.0f, 0.4f, 0.7f, 1.0f}) {
        const auto id = start("event:/Tyres/Asphalt", {{"Slip", slip}, {"Speed", 20}});
        loudness.push_back(rms(render(0.5)));
        audio::stopEvent(id, *findAudioEvent("event:/Tyres/Asphalt"), glm::vec3(0.0f));
        // The output moves on only while it renders, so this lets the stopped sound run out before
        // the next one is measured.
        render(0.05);
    }
    EXPECT_LT(loudness[0], 1e-4) << "rolling straight is silent";
    for (std::size_t i = 1; i < loudness.size(); ++i) EXPECT_GT(loudness[i], loudness[i - 1] * 1.2) << "slip step " << i;

    // Slip and speed are the same for both surfaces, which leaves the event as the one difference
    // between the two centroids. The loudness check comes first because a silent render would give
    // a centroid of 0.
    std::map<std::string, double> centroid;
    for (const char* path : {"event:/Tyres/Asphalt", "event:/Tyres/Gravel"}) {
        const auto id = start(path, {{"Slip", 0.8f}, {"Speed", 15}});
        const auto sound = render(1.0);
        EXPECT_GT(rms(sound), 0.01) << path;
        centroid[path] = spectrum(sound).centroidHz();
        audio::stopEvent(id, *findAudioEvent(path), glm::vec3(0.0f));
        render(0.05);
    }
    EXPECT_GT(centroid["event:/Tyres/Gravel"], centroid["event:/Tyres/Asphalt"] * 1.3)
        << "asphalt " << centroid["event:/Tyres/Asphalt"] << " Hz, gravel " << centroid["event:/Tyres/Gravel"] << " Hz";
}

// Both quotients come to 0.75, so the two impacts are played at the same volume and the difference
// in loudness has to come from the events themselves.
TEST_F(LoopbackRender, AHardHitIsLouderThanABumpAndEachBreakingPaneIsHeard) {
    // The volumes a car's sounds give a 3 m/s bump (light band up to 4) and a 15 m/s hit (heavy band, divider 20).
    audio::PlayOneShot("event:/Impacts/Light", glm::vec3(0, 0, 2), 3.0f / 4.0f);
    const double bump = rms(render(0.6));
    // Lets the rest of the light impact die away, so that it does not add to the measurement of
    // the heavy one.
    render(0.5);
    audio::PlayOneShot("event:/Impacts/Heavy", glm::vec3(0, 0, 2), 15.0f / 20.0f);
    const double hit = rms(render(0.6));
    EXPECT_GT(bump, 0.003);
    EXPECT_GT(hit, bump * 1.5);

    render(1.0);
    EXPECT_EQ(output->voiceCount(), 0u) << "one-shots free themselves";
    audio::PlayOneShot("event:/Glass/Break", glm::vec3(0, 0, 2));
    audio::PlayOneShot("event:/Glass/Break", glm::vec3(0, 0, 2));
    EXPECT_EQ(output->voiceCount(), 2u);
    // Two sounds of equal strength add up to about 1.41 times the rms of one if they are
    // unrelated, and to 2 times if they are identical. The factor of 1.2 below accepts both and
    // still fails if the second pane is dropped.
    const double twoPanes = rms(render(0.3));
    render(1.5);
    audio::PlayOneShot("event:/Glass/Break", glm::vec3(0, 0, 2));
    const double onePane = rms(render(0.3));
    EXPECT_GT(onePane, 0.003);
    EXPECT_GT(twoPanes, onePane * 1.2);
}

// Thirty looping events at full parameters, all 1 m from the listener, push the sum hard against
// the limiter. The lower bound on the peak keeps the test from passing on a quiet mix that never
// needed limiting.
TEST_F(LoopbackRender, TenCarsFlatOutWithSquealingTyresNeverClip) {
    for (int car = 0; car < 10; ++car) {
        start("event:/Engine/Six", {{"RPM", 7200}, {"Load", 1}, {"Turbo", 1}, {"Boost", 1}});
        start("event:/Tyres/Asphalt", {{"Slip", 1}, {"Speed", 30}});
        start("event:/Tyres/Gravel", {{"Slip", 1}, {"Speed", 30}});
    }
    std::vector<float> stereo;
    // Peaks are taken from the separate channels, because the average in the mono result could
    // hide one channel that goes over.
    render(2.0, &stereo);
    float peak = 0;
    for (float s : stereo) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.5f) << "the mix is loud";
    // Full scale is 1; the limiter may land on it within float rounding.
    EXPECT_LE(peak, 1.0f + 1e-6f) << "above 0 dBFS by " << peak - 1.0f;
}

TEST_F(LoopbackRender, AParameterThatIsNoNumberLeavesTheEngineAsItWas) {
    const auto event = findAudioEvent("event:/Engine/Inline4");
    ASSERT_TRUE(event);
    const auto id = start("event:/Engine/Inline4", {{"RPM", 3000}, {"Load", 0.5f}, {"Turbo", 0.5f}});
    render(0.2);
    const double before = rms(render(0.3));
    // The bad values are set one after another without rendering in between, so the render below
    // hears the combined effect of the three.
    for (const char* name : {"Load", "Turbo", "RPM"}) {
        const int i = event->parameterIndex(findAudioParameter(name));
        ASSERT_GE(i, 0) << name;
        audio::setEventParameter(id, *event, event->parameters[static_cast<std::size_t>(i)],
                                 std::numeric_limits<float>::quiet_NaN(), glm::vec3(0.0f));
    }
    const auto after = render(0.3);
    // Checked before the rms, since a single NaN sample would make the whole sum NaN.
    for (float s : after) ASSERT_TRUE(std::isfinite(s));
    EXPECT_NEAR(rms(after), before, before * 0.2);
}

TEST_F(LoopbackRender, TheWindRisesInLoudnessAndPitchWithSpeed) {
    std::vector<double> loudness, centroid;
    for (float speed : {0.0f, 10.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(speed);
        const auto id = start("event:/Ambience/Wind", {{"Speed", speed}});
        render(0.1);
        const auto sound = render(1.0);
        loudness.push_back(rms(sound));
        centroid.push_back(spectrum(sound).centroidHz());
        audio::stopEvent(id, *findAudioEvent("event:/Ambience/Wind"), glm::vec3(0.0f));
        render(0.05);
    }
    EXPECT_LT(loudness[0], 1e-5) << "still air at rest";
    // Starts at the step from 10 to 30 m/s. The first entry is near silence, so a ratio against it
    // would mean little; the 10 m/s entry gets a fixed lower limit instead.
    for (std::size_t i = 2; i < loudness.size(); ++i) {
        EXPECT_GT(loudness[i], loudness[i - 1] * 1.5) << "speed step " << i;
        EXPECT_GT(centroid[i], centroid[i - 1] * 1.15) << "speed step " << i;
    }
    EXPECT_GT(loudness[1], 1e-4) << "a breeze at 10 m/s";
}

TEST_F(LoopbackRender, TheGameBusAtPitchZeroFallsSilentWhileTheMenuBusPlaysOn) {
    // A paused game: its clock, and so "bus:/Game", stands at 0.
    const std::map<std::string, float> squealing{{"Slip", 1.0f}, {"Speed", 20.0f}};
    start("event:/Tyres/Asphalt", squealing);
    render(0.1);
    EXPECT_GT(rms(render(0.3)), 0.01) << "the game's squeal before the pause";
    audio::setBusPitch("bus:/Game", 0.0f);
    render(0.05);  // the library fades a paused source out over a few samples
    EXPECT_LT(rms(render(0.3)), 1e-5) << "paused";

    // Works on a copy, so the event in the bank keeps its own path and bus. The same sound on
    // another bus shows that the bus makes the difference.
    AudioEventDescription menuSound = *findAudioEvent("event:/Tyres/Asphalt");
    menuSound.path = "event:/Menu/Stand-in";
    menuSound.bus = "bus:/Menu";
    auto values = menuSound.defaultValues();
    for (const auto& [name, value] : squealing)
        values[static_cast<std::size_t>(menuSound.parameterIndex(findAudioParameter(name)))] = value;
    // Goes to the service directly, because start() looks events up by path and this path is in no
    // bank.
    const AudioInstanceId menu = audio::startEvent(menuSound, glm::vec3(0, 0, 1), values);
    render(0.1);
    EXPECT_GT(rms(render(0.3)), 0.01) << "a menu sound plays during the pause";
    EXPECT_EQ(output->voiceCount(), 2u) << "the game's squeal waits";
    audio::stopEvent(menu, menuSound, glm::vec3(0.0f));
    render(0.05);
    EXPECT_LT(rms(render(0.3)), 1e-5);

    audio::setBusPitch("bus:/Game", 1.0f);
    render(0.05);
    EXPECT_GT(rms(render(0.3)), 0.01) << "the squeal goes on after the pause";
}

TEST_F(LoopbackRender, ASoundOnTheRightIsLouderInTheRightEar) {
    const auto event = findAudioEvent("event:/Tyres/Asphalt");
    ASSERT_TRUE(event);
    auto v = event->defaultValues();
    v[static_cast<std::size_t>(event->parameterIndex(findAudioParameter("Slip")))] = 1;
    v[static_cast<std::size_t>(event->parameterIndex(findAudioParameter("Speed")))] = 20;
    audio::startEvent(*event, glm::vec3(5, 0, 0), v);  // +X is the listener's right
    std::vector<float> stereo;
    render(0.5, &stereo);
    double left = 0, right = 0;
    // The samples are interleaved, left then right. The sums are energies, so the factor of 2
    // below means about 3 dB.
    for (std::size_t i = 0; i < stereo.size(); i += 2) left += stereo[i] * stereo[i], right += stereo[i + 1] * stereo[i + 1];
    EXPECT_GT(right, left * 2.0);
}

}  // namespace
