// ctest runs every test in a process of its own, many at once, and tests write
// their scene and data files under fixed names in the temporary folder: two
// cases of one table would overwrite each other's files. So each test process
// gets a temporary folder of its own, removed when it ends; the preferences
// default to a folder inside it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct ProcessTempDir {
    std::filesystem::path dir;
    ProcessTempDir() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        dir = base / ("sandbox-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            dir.clear();
            return;
        }
        ::setenv("TMPDIR", dir.c_str(), 1);
        // Nor do tests read the stored choices of whoever runs them (their own keys,
        // say): the preferences live in here too, unless a run names a folder itself.
        ::setenv("SANDBOX_CONFIG_DIR", (dir / "config").c_str(), 0);
    }
    ~ProcessTempDir() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

const ProcessTempDir processTempDir;

}  // namespace
