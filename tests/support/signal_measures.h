#pragma once
// Measures of rendered sound shared by the audio tests.

#include <cmath>
#include <vector>

namespace audio_test {

// Root mean square of the samples; 0 for none.
inline double rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

}  // namespace audio_test
