/*
 * Opens the shared window inside a static initialiser, so the attempt is made once and a failure
 * stays null for every later call.
 */
#include "support/bench_window.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/window_settings.h"

namespace bench {

engine::platform::Window* benchWindow() {
    static std::unique_ptr<engine::platform::Window> w = [] {
        engine::platform::setVsync(false);
        engine::platform::WindowConfig config;
        config.width = 1280;
        config.height = 720;
        config.resizable = false;
        std::string why;
        auto opened = engine::platform::Window::open(config, why);
        if (!opened) engine::log::error("no window: " + why);
        return opened;
    }();
    // The static keeps ownership, so callers must not delete the pointer.
    return w.get();
}

}  // namespace bench
