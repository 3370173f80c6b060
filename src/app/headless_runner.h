#pragma once
// Runs a scene with no window at a fixed frame time and reports what happened.

#include <cstdint>
#include <functional>
#include <string>

#include "app/command_line.h"
#include "engine/core/runtime.h"

namespace app {

struct RunSummary {
    std::uint64_t frames = 0;
    std::uint64_t fixedSteps = 0;
    std::size_t liveObjects = 0;
    std::uint64_t stateHash = 0;  // engine::simulationStateHash at the end
    std::string inspection;  // the scene as JSON, with --inspect
    std::string replayReport;  // with --replay: what was played and checked
};

// Registers every type the data files may name (all libraries).
void registerAllTypes();

// Called after every fixed step of a run, once the step's physics and
// collision callbacks are done (a determinism check hashes the state here).
using StepObserver = std::function<void(engine::Runtime&)>;

// Exit status: 0 after a run, 2 when the scene cannot be loaded or a replay is
// refused (unreadable, another program version or scene), 1 when a replay parts
// from its recording.
int runHeadless(const Options& options, RunSummary* summary = nullptr, std::string* error = nullptr,
                const StepObserver& afterEachStep = {});

std::string formatSummary(const RunSummary& s);

}  // namespace app
