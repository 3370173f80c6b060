// Cost of one input update with two players' collections: per-event evaluation,
// the final pass, and building a collection from its document.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.h"
#include "engine/input/action_collection.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"

namespace {

using namespace engine::input;

// Fifteen actions shaped like a driving game's: three axes, a look vector, buttons.
std::string drivingDocument(const char* accelerate, const char* left, const char* right) {
    // The literals need the J delimiter because the processor strings contain )" as in
    // scale(factor=5)", which would end a plain raw string early. The three key names are spliced
    // between the pieces unescaped, so they must be valid inside a JSON string.
    std::string actions = std::string(R"J({"name": "Acceleration", "expectedControlType": "axis", "bindings": [
            {"path": "<Keyboard>/)J") + accelerate + R"J("}, {"path": "<Gamepad>/rightTrigger"}]},
        {"name": "BrakeReverse", "expectedControlType": "axis", "bindings": [{"path": "<Gamepad>/leftTrigger"}]},
        {"name": "Steer", "expectedControlType": "axis", "bindings": [{"path": "<Gamepad>/leftStick/x"},
            {"composite": "axis", "parts": [{"name": "negative", "path": "<Keyboard>/)J" + left +
                          R"J("}, {"name": "positive", "path": "<Keyboard>/)J" + right + R"J("}]}]},
        {"name": "ViewDelta", "expectedControlType": "vector2", "bindings": [
            {"path": "<Gamepad>/rightStick", "processors": "scale(factor=5)"},
            {"path": "<Mouse>/delta", "processors": "scale(factor=0.5)"}]})J";
    // Eleven gamepad buttons, which with the four actions above make the fifteen.
    const char* buttons[] = {"buttonEast", "rightShoulder", "leftShoulder", "leftStickPress", "dpad/left",
                             "dpad/right", "dpad/up", "buttonWest", "buttonNorth", "dpad/down", "buttonSouth"};
    // Numbers the button actions B0 to B10 in array order. Each entry starts with its own comma,
    // since ViewDelta already stands before the first one.
    int i = 0;
    for (const char* b : buttons)
        actions += std::string(R"J(, {"name": "B)J") + std::to_string(i++) +
                   R"J(", "type": "button", "bindings": [{"path": "<Gamepad>/)J" + b + R"J("}]})J";
    return R"J({"maps": [{"name": "Input", "actions": [)J" + actions + "]}]}";
}

void BM_UpdateTwoPlayersWithMotion(benchmark::State& state) {
    engine::log::setPrintLevel(engine::LogLevel::Error);
    InputSystem system;
    Keyboard& keyboard = system.addKeyboard();
    Mouse& mouse = system.addMouse();
    Gamepad& pad1 = system.addGamepad("Pad 1");
    Gamepad& pad2 = system.addGamepad("Pad 2");
    auto p1 = ActionCollection::fromJson(drivingDocument("w", "a", "d"), "p1", &system);
    auto p2 = ActionCollection::fromJson(drivingDocument("numpad8", "numpad4", "numpad6"), "p2", &system);
    // The inner call pairs the keyboard and gives back the user that the outer call adds the pad
    // to. Each player so gets a pad of their own, while both share the one keyboard and differ
    // only in the keys their documents bind.
    system.pairWithDevice(pad1, &system.pairWithDevice(keyboard)).associateActions(p1.get());
    system.pairWithDevice(pad2, &system.pairWithDevice(keyboard)).associateActions(p2.get());
    p1->enable();
    p2->enable();
    const int motionEvents = static_cast<int>(state.range(0));
    float t = 0.0f;
    for (auto _ : state) {
        // Time moves on by 0.01 per iteration, so the stick and trigger values keep changing. The
        // W key flips about every ten iterations: at t = 0.05 the product truncates to 0 and the
        // key is down, at 0.15 it truncates to 1 and the key is up.
        t += 0.01f;
        for (int i = 0; i < motionEvents; ++i) mouse.queueMoveBy({1.0f, -1.0f});
        pad1.queueValue("leftStick/x", std::sin(t));
        pad2.queueValue("rightTrigger", 0.5f + 0.5f * std::cos(t));
        keyboard.queueKey("w", static_cast<int>(t * 10.0f) % 2 == 0);
        system.update();
        benchmark::DoNotOptimize(p1->findAction("Steer")->readFloat());
    }
    // The 3 stands for the two pad values and the one key queued above: with 128 mouse moves an
    // iteration counts as 131 events.
    state.SetItemsProcessed(state.iterations() * (motionEvents + 3));
}
BENCHMARK(BM_UpdateTwoPlayersWithMotion)->Arg(0)->Arg(16)->Arg(128);

void BM_BuildCollectionFromDocument(benchmark::State& state) {
    engine::log::setPrintLevel(engine::LogLevel::Error);
    InputSystem system;
    const std::string doc = drivingDocument("w", "a", "d");
    // The returned collection handle is dropped inside the iteration, so letting it go is timed
    // along with parsing and building.
    for (auto _ : state) benchmark::DoNotOptimize(ActionCollection::fromJson(doc, "p1", &system));
}
BENCHMARK(BM_BuildCollectionFromDocument);

}  // namespace

BENCHMARK_MAIN();
