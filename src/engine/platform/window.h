#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context (functions
// through libepoxy). One window per process; Window::current() finds it.
//
// Platform events are pumped once per frame by pollEvents(); every event goes
// to the subscribers of `events` (input devices, the widget pointer), and a
// quit request or closing the window ends the loop.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/event.h"

struct SDL_Window;
union SDL_Event;

namespace engine::platform {

struct WindowConfig {
    std::string title = "Sandbox";
    int width = 1280;   // pixels
    int height = 720;   // pixels
    bool resizable = true;
};

class Window {
public:
    // Opens the window and its GL context; nullptr with `error` set when the
    // platform has no display or no OpenGL 3.3.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);
    static Window* current();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending platform event; false once quitting was asked for.
    bool pollEvents();
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }
    // Raised for every platform event, in arrival order.
    Event<const SDL_Event&> events;

    // Size of the drawing surface in pixels (may differ from the window size on
    // high-density displays).
    glm::ivec2 drawableSize() const;
    // Size of the window in its own coordinates (what mouse positions use).
    glm::ivec2 size() const;
    // Shows the frame drawn since the last call.
    void swap();

    // Re-apply the platform settings (window_settings.h) after they changed.
    void applyScreenSaver();
    void applySwapInterval();
    SDL_Window* handle() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool quit_ = false;
};

}  // namespace engine::platform
