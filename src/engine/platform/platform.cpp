/*
 * Holds process-wide flags in plain file-level variables: an override for the mobile answer, a
 * quit request that stays set until it is cleared, and a focus event built on the first call.
 */
#include "engine/platform/platform.h"

#include <cstdlib>
#include <cstring>

namespace engine::platform {

namespace {
int g_forced = -1;  // -1: not set in code
bool g_quit = false;
}

bool isMobilePlatform() {
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
    return true;
#else
    // A forced value wins over the environment variable, even when it is false.
    if (g_forced >= 0) return g_forced == 1;
    const char* env = std::getenv("SANDBOX_FORCE_MOBILE");
    return env && std::strcmp(env, "1") == 0;
#endif
}

void setForceMobile(bool force) { g_forced = force ? 1 : 0; }

void requestQuit() { g_quit = true; }
bool quitRequested() { return g_quit; }
void clearQuitRequest() { g_quit = false; }

Event<bool>& focusChanged() {
    static Event<bool> event;
    return event;
}

}  // namespace engine::platform
