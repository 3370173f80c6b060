/*
 * Turns the program's arguments into an Options value or one error text. A single table drives it:
 * each row holds an option's name, whether a value follows, its help text and a function that
 * checks the value and stores it. parseCommandLine walks the arguments through that table and
 * stops at the first refusal; rules that span several options wait until all arguments are read.
 * usage() prints its list from the same rows, so a new option needs a row there and, by hand, a
 * place in the usage lines.
 */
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
    // from_chars reads "inf" and "nan" as numbers, hence the finite check, and stops quietly at
    // the first foreign character, hence the end check: "3s" is refused. In that case out already
    // holds 3, so it must not be used after a false return.
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Splits at the first lower-case x, and each half must be a whole number to its last character:
// "1280x720" passes, while "1280X720", "x720" and "1280x720x2" do not. The width and height may
// have been written even when the result is false.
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
        // A whole number outside the range is refused at once and not tried as a name; text such
        // as "2x", which is no whole number, goes on to the names.
        return std::nullopt;
    }
    auto lower = [](std::string x) {
        // tolower is defined only for unsigned char values and EOF, so a plain char, which can be
        // negative for bytes beyond ASCII, is converted first.
        for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return x;
    };
    // Letter case is ignored but blanks count: "very low" matches "Very Low", "verylow" does not.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (lower(names[i]) == lower(s)) return static_cast<int>(i);
    return std::nullopt;
}

// For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping to a
// huge number. Empty text and numbers too big for 32 bits, such as 4294967296, fail as well.
bool parseUnsigned(const std::string& s, std::uint32_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Parsing state beyond the options themselves.
struct Parse {
    // Refers to the options inside the result being built, so a Parse must not outlive that
    // result.
    Options& o;
    bool raceOption = false;  // --laps or --reference seen
};

// Takes the option's value (empty for a flag) into the options; returns what is wrong with it, or
// nothing.
using Apply = std::string (*)(Parse& p, const std::string& value);

struct OptionRow {
    const char* name;
    const char* value;   // the name of the value that follows it; nullptr: a flag that takes none
    bool tool;           // a tool word: counts only as the first argument
    const char* help;    // one line; '\n' starts a continuation line
    // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
    // need has to come through their two parameters.
    Apply apply;
    const char* alias = nullptr;
};

std::string outOfRange(const char* what, const std::string& v) { return std::string(what) + ", got \"" + v + "\""; }

// Serves both counts, with the flag choosing limits, message and target field. "--laps 0" is
// refused here, but "--cars 0" passes because a race allows it; checkCombination later refuses it
// for other runs. A refused count leaves the options untouched.
std::string countOf(Parse& p, const std::string& v, bool cars) {
    std::uint32_t n = 0;
    // Races take up to 64 cars, headless runs more (checked once the mode is known).
    if (!parseUnsigned(v, n) || n > (cars ? static_cast<std::uint32_t>(kMaxHeadlessCars) : 64u) || (!cars && n == 0))
        return (cars ? "--cars needs a number of cars from 0 to 64 (races) or 1 to " + std::to_string(kMaxHeadlessCars) +
                           " (headless runs)"
                     : std::string("--laps needs a number of laps from 1 to 64")) +
               ", got \"" + v + "\"";
    (cars ? p.o.cars : p.o.laps) = static_cast<int>(n);
    // Remembered beside the count, as 0 is itself a valid number of cars and cannot stand for "not
    // given".
    if (cars) p.o.carsGiven = true;
    else p.raceOption = true;
    return "";
}

// Every option, in the order the help lists them.
const std::vector<OptionRow>& optionTable() {
    // Built on the first call and kept until the program ends, so the row pointers that findOption
    // hands out stay valid.
    static const std::vector<OptionRow> rows = {
        {"--headless", nullptr, false, "run without a window, audio or real input",
         [](Parse& p, const std::string&) { p.o.headless = true; return std::string(); }},
        {"--scene", "NAME|PATH", false, "a scene of the build list, or a path to a scene file",
         [](Parse& p, const std::string& v) { p.o.scene = v; return std::string(); }},
        {"--seconds", "S", false, "simulated seconds to run, 0 to 86400 (headless, screenshots; in a window: then quit)",
         [](Parse& p, const std::string& v) {
             // The text is parsed first, so the range tests see a real number. The value goes
             // straight into the options; a refused one may therefore stand there, but the error
             // ends the parsing.
             if (!parseDouble(v, p.o.seconds) || p.o.seconds < 0 || p.o.seconds > kMaxSeconds)
                 return "--seconds needs a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxSeconds)) +
                        ", got \"" + v + "\"";
             p.o.secondsGiven = true;
             return std::string();
         }},
        {"--seed", "N", false, "seed of the random source",
         [](Parse& p, const std::string& v) {
             std::uint32_t seed = 0;
             if (!parseUnsigned(v, seed)) return outOfRange("--seed needs a whole number from 0 to 4294967295", v);
             p.o.seed = seed;
             return std::string();
         }},
        {"--frame-dt", "D", false, "frame time in seconds, 0.0001 to 1 (default: the fixed step; in a window: real time)",
         [](Parse& p, const std::string& v) {
             // Checked as a double and narrowed to float only once it is in range, so a refused
             // frame time never reaches the options.
             double dt = 0;
             if (!parseDouble(v, dt) || dt < kMinFrameDt || dt > kMaxFrameDt)
                 return outOfRange("--frame-dt needs a frame time in seconds from 0.0001 to 1", v);
             p.o.frameDt = static_cast<float>(dt);
             return std::string();
         }},
        {"--screenshot", "FILE", false, "render in the window at fixed frame steps and write the last frame as PNG",
         [](Parse& p, const std::string& v) {
             // An argument can be an empty string. It has to be refused here, because
             // checkCombination takes an empty file name to mean that the option was not given.
             if (v.empty()) return std::string("--screenshot needs a file name");
             p.o.screenshot = v;
             return std::string();
         }},
        {"--screenshot-every", "N", false, "also write every Nth frame, numbered: FILE.png -> FILE-000060.png",
         [](Parse& p, const std::string& v) {
             std::uint32_t n = 0;
             // 0 is refused because checkCombination reads a zero interval as no numbered frames
             // wanted.
             if (!parseUnsigned(v, n) || n == 0) return outOfRange("--screenshot-every needs a whole number of frames above 0", v);
             p.o.screenshotEvery = n;
             return std::string();
         }},
        {"--window-size", "WxH", false, "window size in pixels, e.g. 1280x720",
         [](Parse& p, const std::string& v) {
             if (!parseSize(v, p.o.windowWidth, p.o.windowHeight))
                 return outOfRange("--window-size needs WIDTHxHEIGHT in pixels (16 to 8192 each)", v);
             return std::string();
         }},
        {"--quality", "LEVEL", false, "quality level by number (0 = lowest) or name, e.g. High",
         [](Parse& p, const std::string& v) {
             // Left without a value when the level is unknown; the message then lists the names
             // the quality module reports, so it follows any change of the levels.
             p.o.qualityLevel = parseQuality(v);
             if (p.o.qualityLevel) return std::string();
             std::string known;
             for (const auto& n : engine::quality::names()) known += (known.empty() ? "" : ", ") + n;
             return "--quality needs a level number from 0 to " + std::to_string(engine::quality::count() - 1) +
                    " or a name (" + known + "), got \"" + v + "\"";
         }},
        {"--split", nullptr, false, "two players in split screen, each with a car",
         [](Parse& p, const std::string&) { p.o.split = true; return std::string(); }},
        {"--mobile", nullptr, false, "as on a phone: on-screen controls and tilt, the mouse as a finger",
         [](Parse& p, const std::string&) { p.o.mobile = true; return std::string(); }},
        {"--inspect", nullptr, false, "print every object with its components' fields after the run",
         [](Parse& p, const std::string&) { p.o.inspect = true; return std::string(); }},
        {"--car", "NAME", false, "player 1's car by name (from the game settings' vehicle list)",
         [](Parse& p, const std::string& v) {
             // Only an empty name is refused at this point; the name is not compared with the
             // vehicle list here.
             if (v.empty()) return std::string("--car needs a value");
             p.o.car = v;
             return std::string();
         }},
        {"--cars", "N", false,
         "headless: N such cars on the scene's start positions, more along its grid\n"
         "race: cars on the grid, 0 to 64 (default 10)",
         [](Parse& p, const std::string& v) { return countOf(p, v, true); }},
        {"--drive", "SCRIPT", false, "a drive script for the player cars",
         [](Parse& p, const std::string& v) {
             if (v.empty()) return std::string("--drive needs a value");
             p.o.drive = v;
             return std::string();
         }},
        {"--keys", "SCRIPT", false, "a key script: keys and clicks at real seconds of the run (src/app/key_script.h)",
         [](Parse& p, const std::string& v) { p.o.keys = v; return std::string(); }},
        {"--telemetry", "FILE", false, "write per-step telemetry of every car (JSON lines)",
         [](Parse& p, const std::string& v) {
             if (v.empty()) return std::string("--telemetry needs a value");
             p.o.telemetry = v;
             return std::string();
         }},
        {"--audio-wav", "FILE", false, "headless: render the run's sound, at simulated time, into a WAV file",
         [](Parse& p, const std::string& v) {
             if (v.empty()) return std::string("--audio-wav needs a value");
             p.o.audioWav = v;
             return std::string();
         }},
        {"--record", "FILE", false, "record the run into a replay file (in a window also with the key F9 or after a crash)",
         [](Parse& p, const std::string& v) {
             if (v.empty()) return std::string("--record needs a value");
             p.o.record = v;
             return std::string();
         }},
        {"--replay", "FILE", false, "play a replay file back, checking that the run is the same (exit 1 where it is not)",
         [](Parse& p, const std::string& v) {
             if (v.empty()) return std::string("--replay needs a value");
             p.o.replay = v;
             return std::string();
         }},
        {"--laps", "L", false, "race: laps to finish, 1 to 64 (default 3)",
         [](Parse& p, const std::string& v) { return countOf(p, v, false); }},
        {"--reference", nullptr, false, "race: also print each car's point-mass lap time of the racing line",
         [](Parse& p, const std::string&) {
             p.o.reference = true;
             p.raceOption = true;
             return std::string();
         }},
        {"--help", nullptr, false, "print this help (also -h)",
         [](Parse& p, const std::string&) { p.o.help = true; return std::string(); }, "-h"},
        {"figures", nullptr, true, "drive each car like a road test and print its figures",
         [](Parse& p, const std::string&) {
             p.o.figures = true;
             // The tool words turn headless on themselves, so the rules for headless runs cover
             // them too: "figures --screenshot a.png" is refused without a rule of its own.
             p.o.headless = true;
             return std::string();
         }},
        {"prepare-terrain", nullptr, true, "store the dominant texture tables of the terrains of --scene PATH",
         [](Parse& p, const std::string&) {
             p.o.prepareTerrain = true;
             p.o.headless = true;
             return std::string();
         }},
        {"report", nullptr, true, "road tests, a crash series and a race, plotted in DIR/report.html (opens offline)",
         [](Parse& p, const std::string&) {
             p.o.report = true;
             p.o.headless = true;
             return std::string();
         }},
        {"--out", "DIR", false, "report: the folder for report.html",
         [](Parse& p, const std::string& v) {
             if (v.empty()) return std::string("--out needs a folder");
             // This can be decided on the spot rather than in checkCombination: a tool word is
             // accepted only as the first argument, so report has been seen by now if it was given
             // at all.
             if (!p.o.report) return std::string("--out belongs to the report tool (sandbox report --out DIR)");
             p.o.out = v;
             return std::string();
         }},
        {"race", nullptr, true, "race AI cars on a circuit (default scene \"circuit\") and print the result",
         [](Parse& p, const std::string&) {
             p.o.race = true;
             p.o.headless = true;
             return std::string();
         }},
    };
    return rows;
}

// Names must match exactly, letter case included, and a value joined on as in "--seed=5" finds no
// row. Returns null for an unknown word.
const OptionRow* findOption(const std::string& arg) {
    // Most rows have no alias, and comparing a string with a null pointer is undefined, so the
    // pointer is tested first.
    for (const auto& row : optionTable())
        if (arg == row.name || (row.alias && arg == row.alias)) return &row;
    return nullptr;
}

// The refusals that depend on more than one option.
std::string checkCombination(const Parse& p) {
    // Runs after the last argument, so the order in which options were given makes no difference:
    // "--cars 5 --headless" and "--headless --cars 5" are judged alike. The first rule broken
    // supplies the message.
    const Options& o = p.o;
    if (p.raceOption && !o.race) return "--laps and --reference belong to the race tool (sandbox race ...)";
    if (o.carsGiven && o.race && o.cars > 64)
        return "--cars needs a number of cars from 0 to 64 for a race, got " + std::to_string(o.cars);
    // Zero cars is refused here but allowed in a race: "--headless --cars 0" fails, "race --cars
    // 0" passes.
    if (o.carsGiven && !o.race && (!o.headless || o.figures || o.prepareTerrain || o.cars == 0))
        return "--cars belongs to headless runs (1 to " + std::to_string(kMaxHeadlessCars) +
               " cars) and the race tool (sandbox race ...)";
    if (o.screenshotEvery && o.screenshot.empty()) return "--screenshot-every needs --screenshot FILE";
    if (o.headless && !o.screenshot.empty()) return "--screenshot draws in a window; it cannot be combined with --headless";
    if (!o.record.empty() && (o.figures || o.race || o.prepareTerrain || o.report))
        return "--record belongs to runs of the game, not to the tools";
    // A replay brings its own drivers, cars and seed, so an option that would change them is
    // refused, as is recording at the same time.
    if (!o.replay.empty() && (!o.record.empty() || !o.car.empty() || o.carsGiven || !o.drive.empty() || !o.keys.empty() ||
                              o.split || o.seed || o.figures || o.race || o.prepareTerrain || o.report))
        return "--replay sets the scene, cars, drivers and seed of the run itself; it takes no --record, --car, --cars, "
               "--drive, --keys, --split or --seed";
    return "";
}
}  // namespace

std::string usage() {
    std::string text =
        "usage: sandbox [--headless] [--scene NAME|PATH] [--seconds S] [--seed N] [--frame-dt D] [--inspect]\n"
        "               [--car NAME] [--cars N] [--drive SCRIPT] [--keys SCRIPT] [--telemetry FILE] [--audio-wav FILE]\n"
        "               [--split] [--mobile] [--record FILE | --replay FILE]\n"
        "               [--screenshot FILE [--screenshot-every N]] [--window-size WxH] [--quality LEVEL]\n"
        "       sandbox figures [--car NAME]\n"
        "       sandbox report [--out DIR]\n"
        "       sandbox prepare-terrain --scene PATH\n"
        "       sandbox race [--scene NAME|PATH] [--cars N] [--laps L] [--seed S] [--reference] [--telemetry FILE]\n";
    constexpr std::size_t kHelpColumn = 17;
    for (const auto& row : optionTable()) {
        std::string line = std::string("  ") + row.name;
        // Pads the name to the help column but leaves at least two blanks: "  --cars" has 8
        // characters and gets 9 more to reach 17, while "  prepare-terrain" already has 17 and
        // gets 2, so its help starts further right.
        line.append(line.size() + 2 <= kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
        for (const char* c = row.help; *c; ++c) {
            line += *c;
            // A continuation line gets the full column of blanks, since no name stands in front of
            // it.
            if (*c == '\n') line.append(kHelpColumn, ' ');
        }
        text += line + "\n";
    }
    return text;
}

// Expects the arguments without the program's own name, as a tool word counts only at index 0. A
// repeated option overwrites the earlier value, so "--seed 1 --seed 2" gives 2. When the error is
// set, the options hold just what was read up to that point, so the caller has to look at the
// error first.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Parse p{r.options};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRow* row = findOption(a);
        // A tool word in a later place is reported as unknown, as in "--split race". As the value
        // of an option it is fine, because values are consumed below and not looked up.
        if (!row || (row->tool && i != 0)) {
            r.error = "unknown option \"" + a + "\"";
            return r;
        }
        std::string value;
        if (row->value) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return r;
            }
            // Takes the next argument as it stands and skips it in the loop. Leading dashes are
            // not examined, so a value such as "-1" reaches the row's own check and gets that
            // row's message.
            value = args[++i];
        }
        r.error = row->apply(p, value);
        // Stops at the first refusal, so one error is reported at a time and the combination rules
        // see only options that were accepted.
        if (!r.error.empty()) return r;
    }
    r.error = checkCombination(p);
    return r;
}

}  // namespace app
