#include "app/command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "app/drive_script.h"
#include "engine/render/quality.h"

namespace app {

namespace {
// Plain decimal only: no hexadecimal, no leading blanks, nothing left over, finite.
bool parseDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    const char* b = s.data();
    auto [p1, e1] = std::from_chars(b, b + x, w);
    auto [p2, e2] = std::from_chars(b + x + 1, b + s.size(), h);
    return e1 == std::errc() && p1 == b + x && e2 == std::errc() && p2 == b + s.size() && w >= 16 && h >= 16 && w <= 8192 &&
           h <= 8192;
}

// A level's number or its name in any letter case ("high", "Very Low").
std::optional<int> parseQuality(const std::string& s) {
    const auto& names = engine::quality::names();
    int index = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), index);
    if (ec == std::errc() && p == s.data() + s.size()) {
        if (index >= 0 && index < static_cast<int>(names.size())) return index;
        return std::nullopt;
    }
    auto lower = [](std::string x) {
        for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return x;
    };
    for (std::size_t i = 0; i < names.size(); ++i)
        if (lower(names[i]) == lower(s)) return static_cast<int>(i);
    return std::nullopt;
}

bool parseUnsigned(const std::string& s, std::uint32_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

std::string usage() {
    return "usage: sandbox [--headless] [--scene NAME|PATH] [--seconds S] [--seed N] [--frame-dt D] [--inspect]\n"
           "               [--car NAME] [--cars N] [--drive SCRIPT] [--keys SCRIPT] [--telemetry FILE] [--audio-wav FILE]\n"
           "               [--split] [--record FILE | --replay FILE]\n"
           "               [--screenshot FILE [--screenshot-every N]] [--window-size WxH] [--quality LEVEL]\n"
           "       sandbox figures [--car NAME]\n"
           "       sandbox report [--out DIR]\n"
           "       sandbox prepare-terrain --scene PATH\n"
           "       sandbox race [--scene NAME|PATH] [--cars N] [--laps L] [--seed S] [--reference] [--telemetry FILE]\n"
           "  --headless     run without a window, audio or real input\n"
           "  --scene        a scene of the build list, or a path to a scene file\n"
           "  --seconds      simulated seconds to run, 0 to 86400 (headless, screenshots; in a window: then quit)\n"
           "  --seed         seed of the random source\n"
           "  --frame-dt     frame time in seconds, 0.0001 to 1 (default: the fixed step; in a window: real time)\n"
           "  --screenshot   render in the window at fixed frame steps and write the last frame as PNG\n"
           "  --screenshot-every  also write every Nth frame, numbered: FILE.png -> FILE-000060.png\n"
           "  --window-size  window size in pixels, e.g. 1280x720\n"
           "  --quality      quality level by number (0 = lowest) or name, e.g. High\n"
           "  --split        two players in split screen, each with a car\n"
           "  --inspect      print every object with its components' fields after the run\n"
           "  --car          player 1's car by name (from the game settings' vehicle list)\n"
           "  --cars         headless: N such cars on the scene's start positions, more along its grid\n"
           "  --drive        a drive script for the player cars\n"
           "  --keys         a key script: keys and clicks at real seconds of the run (src/app/key_script.h)\n"
           "  --telemetry    write per-step telemetry of every car (JSON lines)\n"
           "  --audio-wav    headless: render the run's sound, at simulated time, into a WAV file\n"
           "  --record       record the run into a replay file (in a window also with the key F9 or after a crash)\n"
           "  --replay       play a replay file back, checking that the run is the same (exit 1 where it is not)\n"
           "  figures        drive each car like a road test and print its figures\n"
           "  report         road tests, a crash series and a race, plotted in DIR/report.html (opens offline)\n"
           "  race           race AI cars on a circuit (default scene \"circuit\") and print the result;\n"
           "                 --reference adds each car's point-mass lap time of the racing line\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    bool raceOption = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                r.error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "figures" && i == 0) {
            o.figures = true;
            o.headless = true;
        } else if (a == "prepare-terrain" && i == 0) {
            o.prepareTerrain = true;
            o.headless = true;
        } else if (a == "report" && i == 0) {
            o.report = true;
            o.headless = true;
        } else if (a == "--out") {
            const std::string* v = value("--out");
            if (!v) return r;
            if (v->empty() || !o.report) {
                r.error = v->empty() ? "--out needs a folder" : "--out belongs to the report tool (sandbox report --out DIR)";
                return r;
            }
            o.out = *v;
        } else if (a == "race" && i == 0) {
            o.race = true;
            o.headless = true;
        } else if (a == "--cars" || a == "--laps") {
            const std::string* v = value(a.c_str());
            if (!v) return r;
            std::uint32_t n = 0;
            const bool cars = a == "--cars";
            // Races take up to 64 cars, headless runs more (checked once the mode is known).
            if (!parseUnsigned(*v, n) || n > (cars ? static_cast<std::uint32_t>(kMaxHeadlessCars) : 64u) ||
                (!cars && n == 0)) {
                r.error = a + (cars ? " needs a number of cars from 0 to 64 (races) or 1 to " +
                                          std::to_string(kMaxHeadlessCars) + " (headless runs)"
                                    : std::string(" needs a number of laps from 1 to 64")) +
                          ", got \"" + *v + "\"";
                return r;
            }
            (cars ? o.cars : o.laps) = static_cast<int>(n);
            if (cars) o.carsGiven = true;
            else raceOption = true;
        } else if (a == "--reference") {
            o.reference = true;
            raceOption = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--keys") {
            const std::string* v = value("--keys");
            if (!v) return r;
            o.keys = *v;
        } else if (a == "--car" || a == "--drive" || a == "--telemetry" || a == "--audio-wav" || a == "--record" || a == "--replay") {
            const std::string* v = value(a.c_str());
            if (!v) return r;
            if (v->empty()) {
                r.error = a + " needs a value";
                return r;
            }
            (a == "--car"       ? o.car
             : a == "--drive"   ? o.drive
             : a == "--audio-wav" ? o.audioWav
             : a == "--record"  ? o.record
             : a == "--replay"  ? o.replay
                                : o.telemetry) = *v;
        } else if (a == "--split") {
            o.split = true;
        } else if (a == "--inspect") {
            o.inspect = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            const std::string* v = value("--scene");
            if (!v) return r;
            o.scene = *v;
        } else if (a == "--seconds") {
            const std::string* v = value("--seconds");
            if (!v) return r;
            if (!parseDouble(*v, o.seconds) || o.seconds < 0 || o.seconds > kMaxSeconds) {
                r.error = "--seconds needs a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxSeconds)) +
                          ", got \"" + *v + "\"";
                return r;
            }
            o.secondsGiven = true;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return r;
            std::uint32_t seed = 0;
            if (!parseUnsigned(*v, seed)) {
                r.error = "--seed needs a whole number from 0 to 4294967295, got \"" + *v + "\"";
                return r;
            }
            o.seed = seed;
        } else if (a == "--frame-dt") {
            const std::string* v = value("--frame-dt");
            if (!v) return r;
            double dt = 0;
            if (!parseDouble(*v, dt) || dt < kMinFrameDt || dt > kMaxFrameDt) {
                r.error = "--frame-dt needs a frame time in seconds from 0.0001 to 1, got \"" + *v + "\"";
                return r;
            }
            o.frameDt = static_cast<float>(dt);
        } else if (a == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v) return r;
            if (v->empty()) {
                r.error = "--screenshot needs a file name";
                return r;
            }
            o.screenshot = *v;
        } else if (a == "--screenshot-every") {
            const std::string* v = value("--screenshot-every");
            if (!v) return r;
            std::uint32_t n = 0;
            if (!parseUnsigned(*v, n) || n == 0) {
                r.error = "--screenshot-every needs a whole number of frames above 0, got \"" + *v + "\"";
                return r;
            }
            o.screenshotEvery = n;
        } else if (a == "--window-size") {
            const std::string* v = value("--window-size");
            if (!v) return r;
            if (!parseSize(*v, o.windowWidth, o.windowHeight)) {
                r.error = "--window-size needs WIDTHxHEIGHT in pixels (16 to 8192 each), got \"" + *v + "\"";
                return r;
            }
        } else if (a == "--quality") {
            const std::string* v = value("--quality");
            if (!v) return r;
            o.qualityLevel = parseQuality(*v);
            if (!o.qualityLevel) {
                std::string known;
                for (const auto& n : engine::quality::names()) known += (known.empty() ? "" : ", ") + n;
                r.error = "--quality needs a level number from 0 to " + std::to_string(engine::quality::count() - 1) +
                          " or a name (" + known + "), got \"" + *v + "\"";
                return r;
            }
        } else {
            r.error = "unknown option \"" + a + "\"";
            return r;
        }
    }
    if (raceOption && !o.race) {
        r.error = "--laps and --reference belong to the race tool (sandbox race ...)";
        return r;
    }
    if (o.carsGiven && o.race && o.cars > 64) {
        r.error = "--cars needs a number of cars from 0 to 64 for a race, got " + std::to_string(o.cars);
        return r;
    }
    if (o.carsGiven && !o.race && (!o.headless || o.figures || o.prepareTerrain || o.cars == 0)) {
        r.error = "--cars belongs to headless runs (1 to " + std::to_string(kMaxHeadlessCars) +
                  " cars) and the race tool (sandbox race ...)";
        return r;
    }
    if (!o.replay.empty() && (!o.record.empty() || !o.car.empty() || o.carsGiven || !o.drive.empty() || !o.keys.empty() || o.split ||
                              o.seed || o.figures || o.race || o.prepareTerrain || o.report))
        r.error = "--replay sets the scene, cars, drivers and seed of the run itself; it takes no --record, --car, --cars, --drive, "
                  "--keys, --split or --seed";
    if (!o.record.empty() && (o.figures || o.race || o.prepareTerrain || o.report)) r.error = "--record belongs to runs of the game, not to the tools";
    if (o.headless && !o.screenshot.empty()) r.error = "--screenshot draws in a window; it cannot be combined with --headless";
    if (o.screenshotEvery && o.screenshot.empty()) r.error = "--screenshot-every needs --screenshot FILE";
    return r;
}

}  // namespace app
