#pragma once
// A binding connects an action to controls: either one control path, or a
// composite whose parts are control paths combined into one value.
//
//   axis     parts "negative" and "positive": maxValue * positive + minValue * negative
//            (whichSideWins=neither, the default: both held cancel out, A+D -> 0),
//            or only the side named by whichSideWins=positive / negative counts when both are held.
//   vector2  parts "up", "down", "left", "right": (right - left, up - down), made
//            unit length when longer (normalize=true, the default).
//
// A part may appear several times (two keys for "negative"); the most actuated counts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/control_path.h"
#include "engine/input/processors.h"

namespace engine::input {

class InputControl;

enum class CompositeKind : std::uint8_t { None, Axis, Vector2 };
enum class CompositePart : std::uint8_t { Negative, Positive, Up, Down, Left, Right };
enum class WhichSideWins : std::uint8_t { Neither, Positive, Negative };

struct CompositeParams {
    float minValue = -1.0f;  // axis: value with only the negative side fully held
    float maxValue = 1.0f;   // axis: value with only the positive side fully held
    WhichSideWins whichSideWins = WhichSideWins::Neither;
    bool normalize = true;  // vector2: diagonals have length 1
};

// A path that replaces a binding's own at run time (a player's own keys): another
// control, or none at all, which leaves the binding without controls.
struct BindingOverride {
    bool active = false;
    std::optional<ControlPath> path;  // unset while active: bound to nothing
};

struct BindingPart {
    CompositePart part = CompositePart::Negative;
    ControlPath path;
    BindingOverride override_;
    // The path in use: the override's while one is active (nullptr: none), else `path`.
    const ControlPath* effectivePath() const { return override_.active ? (override_.path ? &*override_.path : nullptr) : &path; }
    std::vector<std::string> groups;  // lower-case binding groups
    std::vector<Processor> processors;
    std::vector<const InputControl*> controls;  // resolved on the devices the collection may use
};

struct InputBinding {
    std::string where;  // place in its document ("/maps/0/actions/2/bindings/1"), for messages
    CompositeKind composite = CompositeKind::None;
    ControlPath path;  // when not a composite
    BindingOverride override_;
    const ControlPath* effectivePath() const { return override_.active ? (override_.path ? &*override_.path : nullptr) : &path; }
    CompositeParams params;
    std::vector<BindingPart> parts;
    std::vector<std::string> groups;  // lower-case binding groups
    std::vector<Processor> processors;
    std::vector<const InputControl*> controls;  // resolved (when not a composite)

    bool isComposite() const { return composite != CompositeKind::None; }
};

// The part called `name` of a composite kind ("negative", "up", ...); false when it has none such.
bool compositePartByName(CompositeKind kind, std::string_view name, CompositePart& out);
// "axis" or "vector2" (case-insensitive) with optional parameters, e.g.
// "axis(whichSideWins=positive)"; false with `problem` set otherwise.
bool parseComposite(std::string_view text, CompositeKind& kind, CompositeParams& params, std::string* problem);

}  // namespace engine::input
