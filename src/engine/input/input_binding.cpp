/*
 * Parses the text form of composite bindings. parseComposite() reads the kind and then passes each
 * key=value item to applyParam(), which accepts only the keys of that kind; compositePartByName()
 * does the same for part names. Names, keys and word values are compared in lower case, and bad
 * input is reported by returning false.
 */
#include "engine/input/input_binding.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"

namespace engine::input {

// A part of the other kind is refused, such as "up" for an axis, and out is then left untouched.
bool compositePartByName(CompositeKind kind, std::string_view name, CompositePart& out) {
    const std::string n = lowerCase(name);
    if (kind == CompositeKind::Axis) {
        if (n == "negative") return out = CompositePart::Negative, true;
        if (n == "positive") return out = CompositePart::Positive, true;
    } else if (kind == CompositeKind::Vector2) {
        if (n == "up") return out = CompositePart::Up, true;
        if (n == "down") return out = CompositePart::Down, true;
        if (n == "left") return out = CompositePart::Left, true;
        if (n == "right") return out = CompositePart::Right, true;
    }
    return false;
}

namespace {
bool fail(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
    return false;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The whole text must be one finite number: "1.5x" and an empty text fail, and so does "inf",
// which from_chars itself accepts. On failure out may already have been overwritten.
bool readFloat(std::string_view text, float& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

bool applyParam(CompositeKind kind, const std::string& key, std::string_view value, CompositeParams& p) {
    const std::string v = lowerCase(value);
    if (kind == CompositeKind::Axis) {
        if (key == "minvalue") return readFloat(value, p.minValue);
        if (key == "maxvalue") return readFloat(value, p.maxValue);
        if (key == "whichsidewins") {
            if (v == "neither" || v == "0") return p.whichSideWins = WhichSideWins::Neither, true;
            if (v == "positive" || v == "1") return p.whichSideWins = WhichSideWins::Positive, true;
            if (v == "negative" || v == "2") return p.whichSideWins = WhichSideWins::Negative, true;
        }
        return false;
    }
    if (key == "normalize") {
        if (v == "true" || v == "1") return p.normalize = true, true;
        if (v == "false" || v == "0") return p.normalize = false, true;
    }
    return false;
}
}  // namespace

// On failure kind and params may already be changed, so callers should use them only after true.
bool parseComposite(std::string_view text, CompositeKind& kind, CompositeParams& params, std::string* problem) {
    text = trim(text);
    const auto open = text.find('(');
    const std::string name = lowerCase(trim(text.substr(0, open)));
    if (name == "axis") kind = CompositeKind::Axis;
    else if (name == "vector2") kind = CompositeKind::Vector2;
    else return fail(problem, str("unknown composite \"", text.substr(0, open), "\" (expected \"axis\" or \"vector2\")"));
    // Starts from the defaults, so parameters not named in the text do not keep earlier values.
    params = CompositeParams{};
    if (open == std::string_view::npos) return true;
    if (text.back() != ')') return fail(problem, str("composite \"", text, "\" lacks its closing parenthesis"));
    // The closing parenthesis checked above guarantees at least two characters from open on, so
    // the length cannot wrap below zero. For "axis(a=1)" it is 9 - 4 - 2 = 3.
    std::string_view inside = text.substr(open + 1, text.size() - open - 2);
    // Empty parentheses and one trailing comma are accepted, but an empty item between commas has
    // no '=' and fails. If a key is repeated, the last one counts.
    while (!trim(inside).empty()) {
        const auto comma = inside.find(',');
        const std::string_view item = trim(inside.substr(0, comma));
        inside = comma == std::string_view::npos ? std::string_view{} : inside.substr(comma + 1);
        const auto eq = item.find('=');
        if (eq == std::string_view::npos ||
            !applyParam(kind, lowerCase(trim(item.substr(0, eq))), trim(item.substr(eq + 1)), params))
            return fail(problem, str("bad parameter \"", item, "\" of composite \"", name, "\""));
    }
    return true;
}

}  // namespace engine::input
