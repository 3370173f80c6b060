#include "app/command_line.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {
bool parseDouble(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

bool parseUnsigned(const std::string& s, std::uint32_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

std::string usage() {
    return "usage: sandbox [--headless] [--scene NAME|PATH] [--seconds S] [--seed N] [--frame-dt D] [--inspect]\n"
           "  --headless     run without a window, audio or real input\n"
           "  --scene        a scene of the build list, or a path to a scene file\n"
           "  --seconds      simulated seconds to run (headless)\n"
           "  --seed         seed of the random source\n"
           "  --frame-dt     frame time in seconds (default: the fixed step)\n"
           "  --inspect      print every object with its components' fields after the run\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                r.error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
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
            if (!parseDouble(*v, o.seconds) || o.seconds < 0) {
                r.error = "--seconds needs a number of seconds >= 0, got \"" + *v + "\"";
                return r;
            }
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
            if (!parseDouble(*v, dt) || dt <= 0 || dt > 1) {
                r.error = "--frame-dt needs a frame time in seconds, above 0 and at most 1, got \"" + *v + "\"";
                return r;
            }
            o.frameDt = static_cast<float>(dt);
        } else {
            r.error = "unknown option \"" + a + "\"";
            return r;
        }
    }
    return r;
}

}  // namespace app
