/*
 * Builds the version text once, on the first call, around a revision the build may define.
 */
#include "app/program_version.h"

#ifndef SANDBOX_SOURCE_REVISION
#define SANDBOX_SOURCE_REVISION "unknown"
#endif

namespace app {

const std::string& programVersion() {
    static const std::string version = std::string("sandbox 0.9 (") + SANDBOX_SOURCE_REVISION + ")";
    return version;
}

}  // namespace app
