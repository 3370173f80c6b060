/*
 * Owns the single SDL window and its OpenGL context and passes platform events on to the engine.
 * open() starts SDL video, creates the window and then the context, and records the object in
 * g_current, through which the settings code reaches it; the destructor takes these down again.
 * Once per frame pollEvents() empties the event queue, updating the screen size and raising focus
 * changes before subscribers see the event.
 */
#include "engine/platform/window.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/window_settings.h"
#include "engine/render/screen.h"

namespace engine::platform {

namespace {
Window* g_current = nullptr;
}

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& error) {
    if (g_current) {
        error = "a window is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display available: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes while creating the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene is drawn into off-screen targets; the window's own surface only
    // receives the finished image and the widgets.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // A zero or negative size from the configuration is raised to 1.
    const int w = std::max(1, config.width), h = std::max(1, config.height);
    SDL_Window* win = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        // The error text is copied before the clean-up calls, which could replace it. Each failure
        // path undoes just the steps that had succeeded, so open() can be called again.
        error = std::string("cannot create a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Window> window(new Window());
    window->window_ = win;
    window->context_ = ctx;
    g_current = window.get();
    // Applies settings chosen before the window existed. The swap interval belongs to the current
    // context, and SDL_GL_CreateContext has just made this one current.
    window->applySwapInterval();
    window->applyScreenSaver();
    screen::setSize(window->drawableSize());
    return window;
}

Window* Window::current() { return g_current; }

Window::~Window() {
    if (g_current == this) g_current = nullptr;
    // The context goes before the window it was created for, and the subsystem goes last because
    // both depend on it.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The loop carries on after a quit event, so events queued behind it are still delivered.
        // quit_ is separate from the flag set by platform::requestQuit(), which is not read here.
        if (e.type == SDL_QUIT) quit_ = true;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
            screen::setSize(drawableSize());
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            focusChanged().invoke(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        // Subscribers run after the updates above, so a handler for a resize already finds the new
        // screen size.
        events.invoke(e);
    }
    return !quit_;
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::applyScreenSaver() {
    if (keepScreenOn()) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

void Window::applySwapInterval() {
    if (!vsync()) {
        SDL_GL_SetSwapInterval(0);
        return;
    }
    // Adaptive sync first (tears rather than stalls on a late frame), then plain.
    if (SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0)
        log::info(std::string("Vertical sync is not available: ") + SDL_GetError());
}

}  // namespace engine::platform
