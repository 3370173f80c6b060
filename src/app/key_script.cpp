/*
 * Turns a JSON key script into a checked, time-ordered event list and plays it into a running
 * game. Parsing stops at the first mistake and names its place in the document, so a script that
 * was accepted needs no further checks while it runs. Playback is a hook in the runtime's input
 * phase that walks the list once, sending presses and releases to the input system and clicks to
 * the widget pointer.
 */
#include "app/key_script.h"

#include <cmath>
#include <memory>

#include "engine/core/resources.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/render/screen.h"
#include "engine/ui/pointer_input.h"

namespace app {

std::optional<KeyScript> parseKeyScript(const nlohmann::json& doc, const std::string& file, std::string& error) {
    // Builds the message around a path into the document, such as "/keys/2/at", and returns the
    // empty result so that callers can return it directly.
    auto fail = [&](const std::string& place, const std::string& why) -> std::optional<KeyScript> {
        error = file + ": " + place + ": " + why;
        return std::nullopt;
    };
    if (!doc.is_object() || !doc.contains("keys") || !doc["keys"].is_array()) return fail("/", "expected {\"keys\": [...]}");
    KeyScript script;
    double last = 0;
    const auto& events = doc["keys"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string here = "/keys/" + std::to_string(i);
        const auto& e = events[i];
        if (!e.is_object()) return fail(here, "expected an event object");
        KeyEvent ev;
        if (!e.contains("at") || !e["at"].is_number()) return fail(here + "/at", "expected the event's time in seconds");
        ev.at = e["at"].get<double>();
        // Not-a-number compares false with everything, so without the finite test it would pass
        // both the sign check and the order check below.
        if (!std::isfinite(ev.at) || ev.at < 0) return fail(here + "/at", "time must be a number >= 0");
        // Equal times are allowed; such events play in the order they are listed. Playback relies
        // on this order because it looks only at the next event.
        if (ev.at < last) return fail(here + "/at", "events must be in time order");
        last = ev.at;
        int kinds = 0;
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            const auto& v = it.value();
            const std::string place = here + "/" + key;
            if (key == "at") continue;
            if (key == "press" || key == "release") {
                if (!v.is_string() || v.get<std::string>().empty()) return fail(place, "expected a control path such as \"<Keyboard>/w\"");
                ev.kind = key == "press" ? KeyEvent::Kind::Press : KeyEvent::Kind::Release;
                ev.control = v.get<std::string>();
            } else if (key == "click") {
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                    return fail(place, "expected [x, y] in pixels from the top left");
                ev.kind = KeyEvent::Kind::Click;
                ev.position = {v[0].get<float>(), v[1].get<float>()};
            } else {
                return fail(place, "unknown key");
            }
            ++kinds;
        }
        // An event with only "at" counts 0 and one with both "press" and "release" counts 2; both
        // are rejected, since an event holds a single kind.
        if (kinds != 1) return fail(here, "expected exactly one of press, release or click");
        script.events.push_back(ev);
    }
    return script;
}

std::optional<KeyScript> loadKeyScript(const std::string& path, std::string& error) {
    auto doc = engine::readJsonFile(path, error);
    if (!doc) return std::nullopt;
    return parseKeyScript(*doc, path, error);
}

void installKeyScript(engine::Runtime& runtime, engine::input::InputSystem& input, KeyScript script) {
    // Held through shared pointers so the script outlives this call and copies of the hook share
    // one position in it. The input system is held by plain pointer and must live as long as the
    // hook can run.
    auto shared = std::make_shared<KeyScript>(std::move(script));
    auto next = std::make_shared<std::size_t>(0);
    engine::input::InputSystem* system = &input;
    runtime.addHook(engine::Runtime::Hook::Input, [shared, next, system] {
        const double now = engine::Time::realtimeSinceStartup();
        // Plays everything that has come due, so a long frame skips no event. The tolerance covers
        // rounding in a summed clock: ten steps of 0.1 give slightly less than 1.0, yet an event
        // at 1.0 still plays in that frame.
        while (*next < shared->events.size() && shared->events[*next].at <= now + 1e-9) {
            const KeyEvent& e = shared->events[(*next)++];
            switch (e.kind) {
                case KeyEvent::Kind::Press:
                case KeyEvent::Kind::Release:
                    system->queue(e.control, e.kind == KeyEvent::Kind::Press ? 1.0f : 0.0f);
                    break;
                case KeyEvent::Kind::Click: {
                    // Widget pointers count from the bottom left.
                    const glm::vec2 at(e.position.x, static_cast<float>(engine::screen::size().y) - e.position.y);
                    // On a surface 720 pixels high, a click at y 220 from the top lands at 500
                    // from the bottom. Press and release go out together, at one point, so no drag
                    // can come of it.
                    engine::pointerInput().press(engine::kMousePointer, at);
                    engine::pointerInput().release(engine::kMousePointer, at);
                    break;
                }
            }
        }
    });
}

}  // namespace app
