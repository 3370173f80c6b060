/*
 * Turns the command line into one of three jobs: a tool, a windowed run or a headless run. Results
 * go to standard output and errors to standard error, and the job's status becomes the exit
 * status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/tools.h"
#include "app/window_runner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "sandbox: %s\n%s", parsed.error.c_str(), app::usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s", app::usage().c_str());
        return 0;
    }
    // The status means something only when a tool took the command; otherwise control falls
    // through to a run.
    if (int status = 0; app::runTool(parsed.options, status)) return status;
    std::string error;
    if (!parsed.options.headless) {
        app::WindowRunStats stats;
        const int status = app::runWindowed(parsed.options, &stats, &error);
        if (status != 0) {
            std::fprintf(stderr, "sandbox: %s\n", error.c_str());
            return status;
        }
        std::printf("%s\n", app::formatStats(stats).c_str());
        return 0;
    }
    app::RunSummary summary;
    const int status = app::runHeadless(parsed.options, &summary, &error);
    if (status != 0) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return status;
    }
    // Printed before the summary, so the counts remain the last line of the output.
    if (!summary.inspection.empty()) std::printf("%s\n", summary.inspection.c_str());
    std::printf("%s\n", app::formatSummary(summary).c_str());
    return 0;
}
