#pragma once
// Runs a scene with no window at a fixed frame time and reports what happened.

#include <cstdint>
#include <string>

#include "app/command_line.h"

namespace app {

struct RunSummary {
    std::uint64_t frames = 0;
    std::uint64_t fixedSteps = 0;
    std::size_t liveObjects = 0;
    std::uint64_t stateHash = 0;
    std::string inspection;  // the scene as JSON, with --inspect
};

// Registers every type the data files may name (all libraries).
void registerAllTypes();

// Exit status: 0 after a run, 2 when the scene cannot be loaded.
int runHeadless(const Options& options, RunSummary* summary = nullptr, std::string* error = nullptr);

std::string formatSummary(const RunSummary& s);

}  // namespace app
