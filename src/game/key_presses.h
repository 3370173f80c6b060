#pragma once
// Tells which of a few keyboard keys went down since the previous call, for
// components that poll keys once per frame. A key already held when tracking
// starts (the key that loaded the scene, say) is not a new press.

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"

namespace game {

template <std::size_t N>
class KeyPresses {
public:
    explicit KeyPresses(std::array<std::string_view, N> keys) : keys_(keys) {}

    // The first connected keyboard; nullptr when there is none.
    static engine::input::Keyboard* keyboard() {
        engine::input::InputSystem* system = engine::input::InputSystem::current();
        return system ? system->keyboard() : nullptr;
    }

    // Takes the keys' present state as the starting point.
    void reset() {
        engine::input::Keyboard* k = keyboard();
        for (std::size_t i = 0; i < N; ++i) down_[i] = k && k->isKeyPressed(keys_[i]);
    }

    // Which keys were pressed since the previous poll (all false without a keyboard).
    std::array<bool, N> poll() {
        std::array<bool, N> pressed{};
        engine::input::Keyboard* k = keyboard();
        for (std::size_t i = 0; i < N; ++i) {
            const bool down = k && k->isKeyPressed(keys_[i]);
            pressed[i] = down && !down_[i];
            down_[i] = down;
        }
        return pressed;
    }

private:
    std::array<std::string_view, N> keys_;
    std::array<bool, N> down_{};
};

}  // namespace game
