#pragma once
// A set of action maps built from one JSON action document, with its control
// schemes. The collection decides which devices its bindings may use: all
// connected devices, or only those of its user (InputUser::associateActions),
// further narrowed by setDevices(); and which bindings count (setBindingMask).
//
// Document form (names case-insensitive where they are names of things):
//
//   {"name": "Driver",
//    "maps": [{"name": "Input", "actions": [
//        {"name": "Steer", "type": "value", "expectedControlType": "axis", "processors": "",
//         "bindings": [
//           {"path": "<Gamepad>/leftStick/x", "groups": "Gamepad;Keyboard"},
//           {"composite": "axis", "parts": [
//               {"name": "negative", "path": "<Keyboard>/a", "groups": "Keyboard"},
//               {"name": "positive", "path": "<Keyboard>/d", "groups": "Keyboard"}]}]}]}],
//    "controlSchemes": [{"name": "Gamepad", "bindingGroup": "Gamepad",
//                        "devices": [{"path": "<Gamepad>", "optional": false}]}]}
//
// "type" is "value" (default) or "button"; "expectedControlType" is "axis",
// "button", "vector2", "vector3" or "" (any); "groups" is a ";"-separated string
// or an array; "processors" see processors.h; composites see input_binding.h.
// "id" fields are accepted and ignored.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/input/action_map.h"
#include "engine/input/control_scheme.h"

namespace engine::input {

class InputDevice;
class InputSystem;
class InputUser;

class ActionCollection : public Lifetime {
public:
    // Builds a collection from a document. nullptr when it is malformed: every
    // problem is logged as "<documentName>: <JSON path>: <problem>". A binding to a
    // control path that no device has is logged as a warning and left out. The
    // collection starts disabled and joins `system` (the current one by default).
    static std::unique_ptr<ActionCollection> fromJson(std::string_view text, std::string_view documentName,
                                                      InputSystem* system = nullptr);
    // The same from a file; problems are logged against the file's path.
    static std::unique_ptr<ActionCollection> fromFile(const std::filesystem::path& file, InputSystem* system = nullptr);
    // The same from an already parsed document.
    static std::unique_ptr<ActionCollection> fromDocument(const nlohmann::json& document,
                                                          std::string_view documentName, InputSystem* system = nullptr);
    ~ActionCollection() override;

    const std::string& name() const { return name_; }
    InputSystem* system() const;

    std::size_t mapCount() const { return maps_.size(); }
    ActionMap& map(std::size_t index) const { return *maps_[index]; }
    ActionMap* findMap(std::string_view name) const;
    // "Action" (first match in any map) or "Map/Action"; nullptr when missing.
    InputAction* findAction(std::string_view name) const;
    // Every action of every map, in document order.
    std::vector<InputAction*> actions() const;
    bool contains(const InputAction& action) const;

    // Enables or disables every map.
    void enable();
    void disable();
    bool enabled() const;  // any map enabled

    const std::vector<ControlScheme>& controlSchemes() const { return schemes_; }
    // Index by name (case-insensitive); -1 when missing.
    int controlSchemeIndex(std::string_view name) const;

    // Only bindings in this group count (composites: when the head or a part is in it); nullopt: all.
    const std::optional<std::string>& bindingMask() const { return mask_; }
    void setBindingMask(std::optional<std::string> group);
    // The binding mask of the scheme called `name`; false when there is none.
    bool useControlScheme(std::string_view name);

    // Restricts the collection to these devices (on top of its user's); nullopt lifts it.
    const std::optional<std::vector<InputDevice*>>& devices() const { return devices_; }
    void setDevices(std::optional<std::vector<InputDevice*>> devices);
    // The user this collection is associated with; nullptr when none or when that user was removed.
    InputUser* user() const { return user_.get(); }
    bool hasUserAssociation() const { return userAssociated_; }
    // Whether bindings may read `device` now.
    bool canUse(const InputDevice& device) const;

private:
    friend class ActionDocumentReader;
    friend class ActionMap;
    friend class InputAction;
    friend class InputSystem;
    friend class InputUser;

    bool evaluate(const InputDevice* changed);
    // Finds the controls of every binding again when devices, pairings or filters changed.
    void resolve();
    void join(InputSystem* system);
    void detachSystem();
    void setUser(InputUser* user);
    void invalidate() { resolvedGeneration_ = 0; }
    explicit ActionCollection(std::string name) : name_(std::move(name)) {}
    bool bindingLive(const std::vector<std::string>& groups) const;

    std::string name_;
    InputSystem* system_ = nullptr;
    std::shared_ptr<LifeFlag> systemAlive_;
    std::vector<std::unique_ptr<ActionMap>> maps_;
    std::vector<ControlScheme> schemes_;
    std::optional<std::string> mask_;  // lower-case
    std::optional<std::vector<InputDevice*>> devices_;
    Handle<InputUser> user_;
    bool userAssociated_ = false;
    std::uint64_t resolvedGeneration_ = 0;
};

}  // namespace engine::input
