// Action documents (input maps), read against a keyboard, a mouse and a gamepad.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/input/action_collection.h"
#include "engine/input/input_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture log;
    // Built on the first input and kept for the life of the process, so every document is read
    // against the same three devices.
    static engine::input::InputSystem* system = [] {
        auto* s = new engine::input::InputSystem();
        s->addKeyboard();
        s->addMouse();
        s->addGamepad("Fuzz Pad");
        return s;
    }();
    // The bytes have no terminator, so the length comes from size alone.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto actions = engine::input::ActionCollection::fromJson(text, "fuzzed", system)) {
        // Reached only when the document yielded a collection.
        actions->enable();
        actions->disable();
    }
    return 0;
}
