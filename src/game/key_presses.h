#pragma once
// Tells which of a few keyboard keys went down since the previous call, for
// components that poll keys once per frame. A key already held when tracking
// starts (the key that loaded the scene, say) is not a new press.
//
// The keys are looked up by name once per keyboard and then read through their
// controls; a poll while no control of the input system changed reads nothing,
// as it would find the keys as the last poll left them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/input/input_control.h"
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
        for (std::size_t i = 0; i < N; ++i) down_[i] = held(k, i);
    }

    // Which keys were pressed since the previous poll (all false without a keyboard).
    std::array<bool, N> poll() {
        std::array<bool, N> pressed{};
        engine::input::Keyboard* k = keyboard();
        if (k && k == keyboard_.get() && k->system().stateStamp() == polledStamp_) return pressed;
        for (std::size_t i = 0; i < N; ++i) {
            const bool down = held(k, i);
            pressed[i] = down && !down_[i];
            down_[i] = down;
        }
        if (k) polledStamp_ = k->system().stateStamp();
        return pressed;
    }

private:
    // Whether key i of `k` is held; finds the keys again for a keyboard not seen before.
    bool held(engine::input::Keyboard* k, std::size_t i) {
        if (!k) return false;
        if (keyboard_.get() != k) {
            keyboard_ = engine::Handle<engine::input::InputDevice>(k);
            for (std::size_t j = 0; j < N; ++j) controls_[j] = k->key(keys_[j]);
            polledStamp_ = 0;
        }
        return controls_[i] && controls_[i]->isPressed();
    }

    std::array<std::string_view, N> keys_;
    std::array<bool, N> down_{};
    engine::Handle<engine::input::InputDevice> keyboard_;
    std::array<const engine::input::InputControl*, N> controls_{};
    std::uint64_t polledStamp_ = 0;  // the input system's state stamp at the last poll that read the keys
};

}  // namespace game
