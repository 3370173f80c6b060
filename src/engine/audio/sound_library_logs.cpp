#include "engine/audio/sound_library_logs.h"

#include <dlfcn.h>

#include <cstdlib>

namespace engine {

namespace {
// libasound's error callback; its messages are dropped.
extern "C" void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
}  // namespace

void quietSoundLibraryLogs() {
    static bool done = false;
    if (done) return;
    done = true;
    // Whoever set the level wants to see the libraries' logs: both stay as they are.
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // OpenAL Soft loads libasound itself when it tries that backend; the same
    // copy in the process takes our handler. No libasound: nothing to quiet.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&dropAlsaMessage);
    // The library stays loaded: its handler must outlive every later use of it.
}

}  // namespace engine
