#pragma once
// An action: a named input the game reacts to ("Steer", "HandBrake"), fed by
// its bindings and reporting phases through three events.
//
// Phases of a value action: started when it leaves rest (0 or the zero vector),
// performed right after and on every later change while actuated, cancelled when
// it returns to rest (reading 0 then). Of a button action: started when its
// control begins to be pressed, performed when the press reaches the press point
// (a key press gives both in one update), cancelled on release; a press that
// sinks below pressPoint * releaseFraction re-arms for another performed.
// With several bindings actuated at once the most actuated control drives the
// action (the one already driving it keeps it on a tie).
//
// Button actions ignore a control that is already held when the action is
// enabled until it is released, so a press meant for a menu does not leak into
// play. Disabling an action in progress delivers its cancelled at its next
// evaluation inside an input update (the next update, when game code disabled
// it), keeping every callback inside the update.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/input/input_binding.h"
#include "engine/input/input_value.h"

namespace engine::input {

class ActionCollection;
class ActionMap;
class InputAction;
class InputControl;
class InputDevice;

enum class ActionType : std::uint8_t { Value, Button };
enum class ExpectedControl : std::uint8_t { Any, Axis, Button, Vector2, Vector3 };
enum class ActionPhase : std::uint8_t { Disabled, Waiting, Started, Performed, Cancelled };

const char* phaseName(ActionPhase phase);

// What a callback gets: the phase, the value after composites and processors, and
// the control that caused it (the released one, for cancelled).
struct ActionContext {
    InputAction* action = nullptr;
    ActionPhase phase = ActionPhase::Waiting;
    InputValue value;
    const InputControl* control = nullptr;  // nullptr when no control caused it (a deferred cancel may still carry one)

    InputDevice* device() const;
    float readFloat() const { return value.asFloat(); }
    glm::vec2 readVector2() const { return value.asVector2(); }
    template <class T>
    T readValue() const;
    bool started() const { return phase == ActionPhase::Started; }
    bool performed() const { return phase == ActionPhase::Performed; }
    bool cancelled() const { return phase == ActionPhase::Cancelled; }
};

template <>
inline float ActionContext::readValue<float>() const { return readFloat(); }
template <>
inline glm::vec2 ActionContext::readValue<glm::vec2>() const { return readVector2(); }

using ActionEvent = Event<const ActionContext&>;

class InputAction {
public:
    InputAction(ActionMap& map, std::string name, ActionType type, ExpectedControl expected);
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    ActionType type() const { return type_; }
    ExpectedControl expectedControl() const { return expected_; }
    ActionMap& map() const { return *map_; }
    ActionCollection& collection() const;
    std::span<const InputBinding> bindings() const { return bindings_; }

    // Replaces the path of binding `binding` (of its part `part` for a composite;
    // -1 for the binding itself) until removed; nullopt binds it to nothing. The
    // document's path stays in the record. Takes effect at the next input update.
    // False when there is no such binding or part.
    bool applyBindingOverride(std::size_t binding, int part, std::optional<ControlPath> path);
    // Back to the document's path; false when there is no such binding or part.
    bool removeBindingOverride(std::size_t binding, int part);

    // Enabled with its map.
    bool enabled() const;
    ActionPhase phase() const { return phase_; }
    // The current value (rest while waiting or disabled).
    InputValue value() const { return value_; }
    float readFloat() const { return value_.asFloat(); }
    glm::vec2 readVector2() const { return value_.asVector2(); }
    // The control driving it now; nullptr at rest.
    const InputControl* activeControl() const;
    // Button actions: held past the press point now.
    bool isPressed() const { return phase_ == ActionPhase::Performed; }
    // Performed during the latest input update.
    bool wasPerformedThisUpdate() const;

    ActionEvent started;
    ActionEvent performed;
    ActionEvent cancelled;
    // The event of a phase (Started, Performed, Cancelled); nullptr for the others.
    ActionEvent* event(ActionPhase phase);

private:
    friend class ActionMap;
    friend class ActionCollection;
    friend class ActionDocumentReader;

    void addBinding(InputBinding binding) { bindings_.push_back(std::move(binding)); }
    void setProcessors(std::vector<Processor> processors) { processors_ = std::move(processors); }
    void onEnabled();
    void onDisabled();
    // Evaluates after `changed` reported something (nullptr: re-check regardless).
    // Returns false when a callback destroyed the collection.
    bool evaluate(const InputDevice* changed, const LifeFlag& collectionAlive);
    // After the controls were resolved again.
    void noteDevices();
    void forgetControls();

    struct Actuation {
        InputValue value;
        float magnitude = 0.0f;
        const InputControl* control = nullptr;
    };
    Actuation actuation() const;
    Actuation evaluateBinding(const InputBinding& binding) const;
    std::uint8_t dims() const;
    bool fire(ActionPhase phase, const LifeFlag& alive);
    bool evaluateValue(const Actuation& a, const LifeFlag& alive);
    bool evaluateButton(const Actuation& a, const LifeFlag& alive);
    bool cancel(const LifeFlag& alive);

    ActionMap* map_;
    std::string name_;
    ActionType type_;
    ExpectedControl expected_;
    std::vector<InputBinding> bindings_;
    std::vector<Processor> processors_;
    std::vector<int> deviceIds_;  // devices of the resolved controls, to skip unrelated events

    ActionPhase phase_ = ActionPhase::Disabled;
    InputValue value_;
    InputValue reported_;  // value of the last performed (value actions)
    const InputControl* control_ = nullptr;
    bool blockedUntilRelease_ = false;
    bool cancelPending_ = false;
    std::uint64_t performedUpdate_ = 0;
    // The input system's state stamp when this action last read its controls to
    // the end (0: not since its phase or controls changed). A second reading of
    // the same values changes nothing, so while the stamp is the same the
    // per-update pass skips it.
    std::uint64_t settledStamp_ = 0;
};

}  // namespace engine::input
