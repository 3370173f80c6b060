// The report tool: its measurements hang together (a harder hit dents deeper, the
// race is run to the end, the trace follows the reference), and its page, opened
// in headless Chromium, draws every chart without a script error. Skipped where
// Chromium or Chart.js is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "app/headless_runner.h"
#include "app/report.h"
#include "app/report_page.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace {

namespace fs = std::filesystem;

// Collects the report's measurements and checks how they relate to each other, then writes the
// page and lets headless Chromium run its scripts. What the page shows is judged from outside: by
// the title and the data-drawn marks in the dumped DOM, and by the dark pixels of a screenshot. A
// second test hands the page a script that throws in place of the chart library and expects the
// failure in the title.
const char* kChromium = "/usr/bin/chromium";

// A file that cannot be opened gives an empty string, which the callers' checks on an empty DOM
// then catch.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page's DOM after its scripts ran, or empty when Chromium failed.
std::string dumpDom(const fs::path& page, const fs::path& screenshot = {}) {
    const fs::path dom = fs::temp_directory_path() / "report_dom.html";
    // The virtual time budget lets Chromium run the page's timers through 5000 ms of simulated
    // time before it takes its output.
    const std::string common = std::string(kChromium) + " --headless --no-sandbox --disable-gpu --hide-scrollbars --virtual-time-budget=5000 ";
    // The picture needs a Chromium run of its own, with a fixed window size; the DOM comes from
    // the second run below.
    if (!screenshot.empty()) {
        const std::string shot = common + "--window-size=1240,1500 --screenshot=" + screenshot.string() + " file://" + page.string() +
                                 " >/dev/null 2>&1";
        if (std::system(shot.c_str()) != 0) return {};
    }
    const std::string cmd = common + "--dump-dom file://" + page.string() + " >" + dom.string() + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    return readFile(dom);
}

std::string title(const std::string& dom) {
    std::smatch m;
    return std::regex_search(dom, m, std::regex("<title>([^<]*)</title>")) ? m[1].str() : std::string();
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character past each hit, so overlapping hits count too: "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ReportPage : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running.
    void SetUp() override {
        if (!fs::exists(kChromium)) GTEST_SKIP() << "no Chromium at " << kChromium << " (Debian's chromium) to open the page in";
        if (!fs::exists(app::kChartJsPath)) GTEST_SKIP() << "no Chart.js at " << app::kChartJsPath << " (Debian's libjs-chart.js)";
    }
};

TEST_F(ReportPage, TheReportMeasuresHangTogetherAndEveryChartDraws) {
    app::registerAllTypes();
    app::ReportData data;
    std::string error;
    {
        engine::LogCapture quiet(true);
        ASSERT_TRUE(app::collectReport(data, error)) << error;
    }
    ASSERT_EQ(data.figures.size(), 2u);
    for (const auto& f : data.figures) {
        EXPECT_FALSE(f.launch.empty()) << f.car;
        EXPECT_FALSE(f.braking.empty()) << f.car;
        EXPECT_FALSE(f.skidpad.empty()) << f.car;
    }
    ASSERT_EQ(data.crashes.size(), 2u * std::size(app::kCrashSpeeds));
    for (std::size_t i = 0; i < data.crashes.size(); ++i) {
        const app::CrashResult& c = data.crashes[i];
        EXPECT_NEAR(c.impactSpeed, c.targetSpeed, 0.1f * c.targetSpeed) << c.car << " hit the wall at the speed it was sent at";
        EXPECT_GT(c.dentDepth, 0.02f) << c.car << " at " << c.targetSpeed;
        // Rows 0 and 3 open a car's series and have no slower crash of the same car before them.
        // The 3 has to match the number of entries in kCrashSpeeds, and those have to rise.
        if (i % 3 != 0) {
            EXPECT_GT(c.dentDepth, data.crashes[i - 1].dentDepth) << c.car << ": a harder hit dents deeper";
            EXPECT_GE(c.partsLost, data.crashes[i - 1].partsLost) << c.car << ": and loses no fewer parts";
        }
    }
    ASSERT_EQ(data.race.order.size(), static_cast<std::size_t>(app::kReportRaceCars));
    EXPECT_TRUE(data.race.order.front().finished);
    EXPECT_EQ(data.race.order.front().laps.size(), static_cast<std::size_t>(app::kReportRaceLaps));
    ASSERT_GT(data.trace.distance.size(), 100u) << "the leader's second lap was traced";
    // Counts the samples more than 15 above the reference as a share of the trace: of 200 samples,
    // 19 may be over and 20 fail. The size check above keeps the division away from zero.
    float overReference = 0;
    for (std::size_t i = 0; i < data.trace.speed.size(); ++i)
        overReference += data.trace.speed[i] > data.trace.reference[i] + 15.0f ? 1.0f : 0.0f;
    EXPECT_LT(overReference / static_cast<float>(data.trace.speed.size()), 0.1f) << "the racer seldom beats the point mass";

    const fs::path page = fs::temp_directory_path() / "report.html";
    ASSERT_TRUE(app::writeReportPage(page.string(), data, error)) << error;
    const fs::path shot = fs::temp_directory_path() / "report.png";
    const std::string dom = dumpDom(page, shot);
    ASSERT_FALSE(dom.empty()) << "Chromium could not open the page";
    const int canvases = count(dom, "<canvas");
    EXPECT_EQ(canvases, 9);
    EXPECT_EQ(title(dom), "Sandbox report: " + std::to_string(canvases) + " charts drawn");
    EXPECT_EQ(count(dom, "data-drawn=\"yes\""), canvases) << "every canvas holds painted pixels";
    engine::TexturePtr picture = engine::loadTextureFile(shot.string(), error);
    ASSERT_TRUE(picture) << error;
    std::size_t darkPixels = 0;
    // Pixels take four bytes, so this looks at the first channel of each. The bound below is one
    // pixel in 200: a picture of 1240 by 1500 needs more than 9300 dark ones.
    for (std::size_t i = 0; i + 3 < picture->pixels.size(); i += 4) darkPixels += picture->pixels[i] < 100 ? 1 : 0;
    EXPECT_GT(darkPixels, picture->pixels.size() / 4 / 200) << "the screenshot shows lines and text, not a blank page";
}

TEST_F(ReportPage, AScriptErrorShowsInTheTitle) {
    const fs::path page = fs::temp_directory_path() / "broken_report.html";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Chromium opens it.
    std::ofstream(page) << app::reportPage(app::ReportData{}, "throw new Error('broken library');");
    const std::string dom = dumpDom(page);
    ASSERT_FALSE(dom.empty());
    EXPECT_NE(title(dom).find("error"), std::string::npos) << title(dom);
    EXPECT_EQ(count(dom, "data-drawn=\"yes\""), 0);
}

}  // namespace
