/*
 * Builds the control table of a device layout and looks paths up in it. The public builders
 * reserve state slots and pass each control to add(), which records it under its lower-cased name;
 * sticks, vectors and the d-pad then get derived controls that refer to their parent by index and
 * own no slots. Indices are positions in controls_, which only grows, so they stay valid. Aliases
 * come last, because they copy the sub-controls present at that moment.
 */
#include "engine/input/device_layout.h"

#include <cassert>
#include <cctype>

namespace engine::input {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int DeviceLayout::find(std::string_view path) const {
    auto it = index_.find(lowerCase(path));
    return it == index_.end() ? -1 : it->second;
}

// The index is taken before the push, so it equals the control's final position. A repeated name
// trips the assert; where asserts are disabled, emplace keeps the first entry.
int DeviceLayout::add(ControlInfo control) {
    const int index = static_cast<int>(controls_.size());
    const bool fresh = index_.emplace(lowerCase(control.name), index).second;
    assert(fresh && "control names are unique within a layout");
    (void)fresh;
    if (control.accumulates && control.source == ControlSource::Slots)
        for (int d = 0; d < control.dims(); ++d) accumulatingSlots_.push_back(control.slots[static_cast<std::size_t>(d)]);
    controls_.push_back(std::move(control));
    return index;
}

void DeviceLayout::addAlias(const std::string& alias, int index) {
    assert(index >= 0 && index < static_cast<int>(controls_.size()));
    // emplace does not overwrite, so an alias equal to an existing path leaves that path pointing
    // where it did.
    index_.emplace(lowerCase(alias), index);
    // Sub-controls are reachable through the alias too ("delta/x" for "primaryTouch/delta/x").
    const std::string prefix = lowerCase(controls_[static_cast<std::size_t>(index)].name) + "/";
    // Collected first and inserted afterwards, so the loop does not walk over keys it is adding
    // itself. The trailing slash in prefix keeps "leftStickPress" from counting as a sub-control
    // of "leftStick".
    std::vector<std::pair<std::string, int>> extra;
    for (const auto& [key, i] : index_)
        if (key.starts_with(prefix)) extra.emplace_back(lowerCase(alias) + "/" + key.substr(prefix.size()), i);
    for (auto& [key, i] : extra) index_.emplace(std::move(key), i);
}

int DeviceLayout::addButton(const std::string& name, DeadZone deadZone) {
    ControlInfo s;
    s.name = name;
    s.kind = ControlKind::Button;
    s.slots[0] = static_cast<std::int16_t>(slotCount_++);
    s.deadZone = deadZone;
    return add(std::move(s));
}

int DeviceLayout::addAxis(const std::string& name, DeadZone deadZone, bool accumulates) {
    ControlInfo s;
    s.name = name;
    s.kind = ControlKind::Axis;
    s.slots[0] = static_cast<std::int16_t>(slotCount_++);
    s.deadZone = deadZone;
    s.accumulates = accumulates;
    return add(std::move(s));
}

int DeviceLayout::addComponents(int parent, const char* const* names, int count, bool positiveParts) {
    // Copied rather than referenced, because add() may reallocate controls_ while the loop is
    // running.
    const std::string base = controls_[static_cast<std::size_t>(parent)].name + "/";
    int first = -1;
    for (int i = 0; i < count; ++i) {
        ControlInfo s;
        s.name = base + names[i];
        s.parent = static_cast<std::int16_t>(parent);
        if (positiveParts) {
            // up, down, left, right: +y, -y, -x, +x
            s.kind = ControlKind::Button;
            s.source = ControlSource::PositivePart;
            // i runs through up, down, left, right: the first two read y and the last two x. Left,
            // for instance, is i = 2, so component 0 with sign -1, and a stick at x = -0.5 gives
            // 0.5.
            s.component = i < 2 ? 1 : 0;
            s.sign = (i == 0 || i == 3) ? 1.0f : -1.0f;
        } else {
            s.kind = ControlKind::Axis;
            s.source = ControlSource::Component;
            s.component = static_cast<std::uint8_t>(i);
        }
        const int index = add(std::move(s));
        if (first < 0) first = index;
    }
    return first;
}

namespace {
constexpr const char* kAxes[] = {"x", "y", "z"};
constexpr const char* kDirections[] = {"up", "down", "left", "right"};
}  // namespace

int DeviceLayout::addVector2(const std::string& name, DeadZone deadZone, bool accumulates) {
    ControlInfo s;
    s.name = name;
    s.kind = ControlKind::Vector2;
    s.slots[0] = static_cast<std::int16_t>(slotCount_++);
    s.slots[1] = static_cast<std::int16_t>(slotCount_++);
    s.deadZone = deadZone;
    s.accumulates = accumulates;
    const int index = add(std::move(s));
    addComponents(index, kAxes, 2, false);
    return index;
}

int DeviceLayout::addVector3(const std::string& name) {
    ControlInfo s;
    s.name = name;
    s.kind = ControlKind::Vector3;
    for (int i = 0; i < 3; ++i) s.slots[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(slotCount_++);
    const int index = add(std::move(s));
    addComponents(index, kAxes, 3, false);
    return index;
}

// Adds seven controls over two slots: the vector, x and y, then the four directions, all computed
// from the same pair.
int DeviceLayout::addStick(const std::string& name) {
    const int index = addVector2(name, DeadZone::Stick);
    addComponents(index, kDirections, 4, true);
    return index;
}

// Here the buttons own the four slots and the vector is derived from them, the reverse of a stick.
// The vector is still added first, so its index is the one returned.
int DeviceLayout::addDpad(const std::string& name) {
    ControlInfo v;
    v.name = name;
    v.kind = ControlKind::Vector2;
    v.source = ControlSource::DigitalVector;
    const int index = add(std::move(v));
    for (int i = 0; i < 4; ++i) {
        const int b = addButton(name + "/" + kDirections[i]);
        // Done by index after addButton returns, since that call can move the elements of
        // controls_. The order of kDirections matches the up, down, left, right order that
        // DigitalVector expects.
        controls_[static_cast<std::size_t>(index)].slots[static_cast<std::size_t>(i)] =
            controls_[static_cast<std::size_t>(b)].slots[0];
    }
    addComponents(index, kAxes, 2, false);
    return index;
}

}  // namespace engine::input
