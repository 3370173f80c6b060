/*
 * Picks the command-line tool to run and turns its outcome into an exit status. The options are
 * tested in a fixed order and the first match wins, so one call runs at most one tool. A failed
 * tool still returns true: the failure is in the status, while false means that no tool was asked
 * for.
 */
#include "app/tools.h"

#include <cstdio>

#include "app/figures.h"
#include "app/headless_runner.h"
#include "app/race.h"
#include "app/report.h"
#include "app/terrain_tool.h"

namespace app {

bool runTool(const Options& options, int& status) {
    if (options.prepareTerrain) {
        registerAllTypes();
        std::string error;
        // An empty scene path skips the work and leaves the error text unset, which is why the
        // message below tests the path again.
        const int n = options.scene.empty() ? -1 : prepareTerrains(options.scene, error);
        if (n < 0) {
            std::fprintf(stderr, "sandbox prepare-terrain: %s\n", options.scene.empty() ? "--scene PATH is needed" : error.c_str());
            status = 2;
        } else {
            std::printf("%d terrain(s) prepared in %s\n", n, options.scene.c_str());
            status = 0;
        }
        return true;
    }
    if (options.figures) {
        registerAllTypes();
        std::vector<CarFigures> figures;
        std::string error;
        if (!measureFigures(options.car, figures, error)) {
            std::fprintf(stderr, "sandbox figures: %s\n", error.c_str());
            status = 2;
        } else {
            std::printf("%s", formatFigures(figures).c_str());
            status = 0;
        }
        return true;
    }
    if (options.report) {
        status = runReport(options);
        return true;
    }
    if (options.race) {
        status = runRace(options);
        return true;
    }
    return false;
}

}  // namespace app
