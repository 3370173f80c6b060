#pragma once
// The controls a kind of device has, as a table shared by every device of that
// kind. Control paths in action documents are checked against these tables, so a
// binding to a control that no device could ever have is found at load time,
// even with no device of that kind connected.
//
// A device's state is a flat array of floats ("slots"). Leaf controls own slots;
// derived controls (a stick's x axis, its "left" direction, the d-pad vector)
// compute their value from another control, so writing any of them keeps the
// others consistent.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

enum class ControlKind : std::uint8_t { Button, Axis, Vector2, Vector3 };

// Which default dead zone conditions a control's value (InputSettings holds the numbers).
enum class DeadZone : std::uint8_t { None, Trigger, Stick };

// How a control's value comes from the device state.
enum class ControlSource : std::uint8_t {
    Slots,          // its own 1..3 slots
    Component,      // sign * one component of the parent vector control
    PositivePart,   // max(0, sign * one component of the parent), the directions of a stick
    DigitalVector,  // (right - left, up - down) of four button slots, the d-pad
};

struct ControlInfo {
    std::string name;  // path inside the device as written in documents, e.g. "leftStick/x"
    ControlKind kind = ControlKind::Button;
    ControlSource source = ControlSource::Slots;
    std::array<std::int16_t, 4> slots{-1, -1, -1, -1};  // Slots: x, y, z; DigitalVector: up, down, left, right
    std::int16_t parent = -1;                          // Component and PositivePart
    std::uint8_t component = 0;                        // 0 = x, 1 = y, 2 = z
    float sign = 1.0f;
    DeadZone deadZone = DeadZone::None;
    bool accumulates = false;  // motion (deltas, scroll): writes add up and fall back to 0 each update

    std::uint8_t dims() const {
        return kind == ControlKind::Vector2 ? 2 : kind == ControlKind::Vector3 ? 3 : 1;
    }
};

class DeviceLayout {
public:
    explicit DeviceLayout(std::string name) : name_(std::move(name)) {}

    // Layout name as written between angle brackets in control paths, e.g. "Gamepad".
    const std::string& name() const { return name_; }
    int slotCount() const { return slotCount_; }
    const std::vector<ControlInfo>& controls() const { return controls_; }
    // Index of the control at `path` (case-insensitive, aliases included); -1 when there is none.
    int find(std::string_view path) const;
    // The state slots of the controls that add up motion within an update (they
    // fall back to 0 when the next one begins), in control order.
    const std::vector<int>& accumulatingSlots() const { return accumulatingSlots_; }

    // Builders; each returns the index of the control it added.
    int addButton(const std::string& name, DeadZone deadZone = DeadZone::None);
    int addAxis(const std::string& name, DeadZone deadZone = DeadZone::None, bool accumulates = false);
    // A 2D vector with "name/x" and "name/y".
    int addVector2(const std::string& name, DeadZone deadZone = DeadZone::None, bool accumulates = false);
    // A 3D vector with "name/x", "name/y" and "name/z".
    int addVector3(const std::string& name);
    // A 2D vector with the stick dead zone, its axes and the directions "up", "down", "left", "right".
    int addStick(const std::string& name);
    // Four buttons "up", "down", "left", "right" and the vector they make, with its axes.
    int addDpad(const std::string& name);
    // Another name for an existing control.
    void addAlias(const std::string& alias, int index);

private:
    int add(ControlInfo control);
    int addComponents(int parent, const char* const* names, int count, bool positiveParts);

    std::string name_;
    int slotCount_ = 0;
    std::vector<ControlInfo> controls_;
    std::vector<int> accumulatingSlots_;
    std::map<std::string, int, std::less<>> index_;  // lower-case path -> control
};

// Lower-case copy, for the case-insensitive names of paths, layouts and groups.
std::string lowerCase(std::string_view text);

}  // namespace engine::input
