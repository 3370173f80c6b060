#pragma once
// A screenshot read back for tests that judge what the window showed by its
// pixels: colours at a point, the share of a rectangle that passes a test, and
// steady averages over a band.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace window_test {

struct Rgb {
    int r, g, b;
};

class Picture {
public:
    explicit Picture(const std::string& file) {
        std::string error;
        texture_ = engine::loadTextureFile(file, error);
        EXPECT_TRUE(texture_) << error;
    }
    bool ok() const { return texture_ != nullptr; }
    int width() const { return texture_->width; }
    int height() const { return texture_->height; }
    // (x, y) from the top left.
    Rgb at(int x, int y) const {
        const engine::Texture& t = *texture_;
        const std::size_t i = (static_cast<std::size_t>(t.height - 1 - y) * t.width + x) * 4;
        return Rgb{t.pixels[i], t.pixels[i + 1], t.pixels[i + 2]};
    }
    // Share of the pixels in the rectangle (fractions of the picture from the top left) that pass.
    float share(float x0, float y0, float x1, float y1, const std::function<bool(Rgb)>& test) const {
        int n = 0, hit = 0;
        for (int y = static_cast<int>(y0 * height()); y < static_cast<int>(y1 * height()); ++y)
            for (int x = static_cast<int>(x0 * width()); x < static_cast<int>(x1 * width()); ++x) {
                ++n;
                hit += test(at(x, y));
            }
        return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
    }
    // Median of one channel mix over a band of rows, so a stray cloud does not move it.
    float bandMedian(float x0, float x1, float y0, float y1, const std::function<float(Rgb)>& value) const {
        std::vector<float> v;
        for (int y = static_cast<int>(y0 * height()); y < static_cast<int>(y1 * height()); ++y)
            for (int x = static_cast<int>(x0 * width()); x < static_cast<int>(x1 * width()); ++x) v.push_back(value(at(x, y)));
        if (v.empty()) return 0.0f;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    float meanBrightness() const {
        const engine::Texture& t = *texture_;
        double sum = 0;
        for (std::size_t i = 0; i + 3 < t.pixels.size(); i += 4) sum += (t.pixels[i] + t.pixels[i + 1] + t.pixels[i + 2]) / 3.0;
        return static_cast<float>(sum / (t.pixels.size() / 4));
    }

private:
    engine::TexturePtr texture_;
};

}  // namespace window_test
