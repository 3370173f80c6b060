/*
 * Keeps a fuzzing process's inputs in a temporary folder, made on the first workFolder() call and
 * held by a function-local static.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/headless_runner.h"

namespace fuzz {

namespace {
struct Folder {
    std::filesystem::path path;
    Folder() {
        // The process id keeps fuzzers running in parallel out of each other's files.
        path = std::filesystem::temp_directory_path() / ("sandbox-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        // With ec a failed removal is reported there and not thrown out of the destructor.
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

const std::filesystem::path& workFolder() {
    static Folder folder;
    return folder.path;
}

std::filesystem::path writeInput(const std::string& relative, const std::uint8_t* data, std::size_t size) {
    const auto path = workFolder() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Leaving the function destroys out, which flushes and closes the file before the caller reads
    // it.
    return path;
}

void registerTypesOnce() {
    static const bool done = [] {
        app::registerAllTypes();
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
