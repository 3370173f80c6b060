/*
 * Turns processor lists written as text into Processor records and runs those records over input
 * values. parseProcessors checks the parentheses, splits the text at top-level commas or
 * semicolons and hands each item to parseOne, which starts from the defaults in definitions(),
 * overlays the written parameters and checks their ranges. The first error ends the parse without
 * a list. applyProcessors checks no parameters itself, so it relies on the limits parseOne
 * enforced.
 */
#include "engine/input/processors.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/log.h"
#include "engine/input/device_layout.h"
#include "engine/input/input_settings.h"

namespace engine::input {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Splits at `sep` outside parentheses.
std::vector<std::string_view> splitTop(std::string_view s, char sep1, char sep2) {
    std::vector<std::string_view> out;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        else if (s[i] == ')') --depth;
        else if (depth == 0 && (s[i] == sep1 || s[i] == sep2)) {
            out.push_back(trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The rest after the last separator is added even when empty, so "invert," gives "invert" and
    // "", and the caller can reject the stray comma.
    out.push_back(trim(s.substr(start)));
    return out;
}

bool parseNumber(std::string_view text, float& out) {
    if (text == "true") return out = 1.0f, true;
    if (text == "false") return out = 0.0f, true;
    // std::from_chars takes a minus sign but no leading plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed, so "1.5x" fails. from_chars also reads "inf" and "nan";
    // refusing them keeps NaN free as the mark for a parameter that was not given.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

struct Definition {
    Processor::Kind kind;
    std::map<std::string, float, std::less<>> defaults;  // lower-case parameter names
};

// The keys of each defaults map are also the complete set of parameters that processor accepts.
// Names and keys must be lower case here, because parseOne lowers the written ones before looking
// them up. NaN means "not given", to be filled in from another parameter.
const std::map<std::string, Definition, std::less<>>& definitions() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    static const std::map<std::string, Definition, std::less<>> s = {
        {"scale", {Processor::Kind::Scale, {{"factor", 1.0f}, {"x", NAN}, {"y", NAN}, {"z", NAN}}}},
        {"invert", {Processor::Kind::Invert, {{"x", 1.0f}, {"y", 1.0f}, {"z", 1.0f}}}},
        {"clamp", {Processor::Kind::Clamp, {{"min", -inf}, {"max", inf}}}},
        {"normalize", {Processor::Kind::Normalize, {{"min", 0.0f}, {"max", 1.0f}, {"zero", NAN}}}},
        {"deadzone", {Processor::Kind::DeadZone, {{"min", 0.125f}, {"max", 0.925f}}}},
        {"radialdeadzone", {Processor::Kind::RadialDeadZone, {{"min", 0.125f}, {"max", 0.925f}}}},
        {"unitvector", {Processor::Kind::UnitVector, {}}},
    };
    return s;
}

std::optional<Processor> parseOne(std::string_view text, std::string* problem) {
    const auto open = text.find('(');
    const std::string name = lowerCase(trim(text.substr(0, open)));
    auto it = definitions().find(name);
    if (it == definitions().end()) {
        if (problem) *problem = str("unknown processor \"", trim(text.substr(0, open)), "\"");
        return std::nullopt;
    }
    std::map<std::string, float, std::less<>> params = it->second.defaults;
    if (open != std::string_view::npos) {
        // Text after the closing parenthesis is refused too: "scale(x=2) y" does not end in ')'.
        if (text.back() != ')') {
            if (problem) *problem = str("processor \"", text, "\" lacks its closing parenthesis");
            return std::nullopt;
        }
        const std::string_view inside = trim(text.substr(open + 1, text.size() - open - 2));
        for (std::string_view p : inside.empty() ? std::vector<std::string_view>{} : splitTop(inside, ',', ',')) {
            const auto eq = p.find('=');
            const std::string key = lowerCase(trim(p.substr(0, eq)));
            float value = 0.0f;
            if (eq == std::string_view::npos || !params.contains(key) || !parseNumber(trim(p.substr(eq + 1)), value)) {
                if (problem) *problem = str("bad parameter \"", p, "\" of processor \"", name, "\"");
                return std::nullopt;
            }
            // The key is known to exist by now, so this only overwrites a default; if a parameter
            // is written twice, the last one wins.
            params[key] = value;
        }
    }
    Processor out;
    out.kind = it->second.kind;
    switch (out.kind) {
        case Processor::Kind::Scale: {
            const float f = params["factor"];
            for (int i = 0; i < 3; ++i) {
                const float c = params[std::string(1, static_cast<char>('x' + i))];
                // A component's own factor beats the common one: scale(factor=2, y=3) gives (2, 3,
                // 2).
                out.factors[i] = std::isnan(c) ? f : c;
            }
            break;
        }
        case Processor::Kind::Invert:
            out.factors = {params["x"] != 0.0f ? -1.0f : 1.0f, params["y"] != 0.0f ? -1.0f : 1.0f,
                           params["z"] != 0.0f ? -1.0f : 1.0f};
            break;
        case Processor::Kind::Normalize:
            out.min = params["min"];
            out.max = params["max"];
            out.zero = std::isnan(params["zero"]) ? out.min : params["zero"];
            // max > zero keeps the first division in normalizeOne away from 0. zero may equal min,
            // since the clamped value then never falls below zero and the second division is not
            // reached.
            if (!(out.zero >= out.min && out.max > out.zero)) {
                if (problem) *problem = "normalize needs min <= zero < max";
                return std::nullopt;
            }
            break;
        default:
            // unitVector has neither parameter, so both become 0 and the range check is skipped
            // for it.
            out.min = params.contains("min") ? params["min"] : 0.0f;
            out.max = params.contains("max") ? params["max"] : 0.0f;
            if (out.kind != Processor::Kind::UnitVector && !(out.min <= out.max)) {
                if (problem) *problem = str("processor \"", name, "\" needs min <= max");
                return std::nullopt;
            }
            break;
    }
    return out;
}

// Clamps first, which bounds the result to [-1, 1], then scales each side of zero by its own
// width. With min=0, zero=2, max=10, an input of 6 gives 4/8 = 0.5 and an input of 1 gives -1/2 =
// -0.5.
float normalizeOne(const Processor& p, float v) {
    v = std::fmin(std::fmax(v, p.min), p.max);
    if (v >= p.zero) return (v - p.zero) / (p.max - p.zero);
    return (v - p.zero) / (p.zero - p.min);  // only reached when zero > min
}

}  // namespace

std::optional<std::vector<Processor>> parseProcessors(std::string_view text, std::string* problem) {
    std::vector<Processor> out;
    text = trim(text);
    // Empty text is a valid list without processors, not a failure.
    if (text.empty()) return out;
    int depth = 0;
    for (char c : text) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        // Stopping here leaves depth at -1 or 2, so the test below also refuses ")(" and nested
        // parentheses, not just unclosed ones.
        if (depth < 0 || depth > 1) break;
    }
    if (depth != 0) {
        if (problem) *problem = str("unbalanced parentheses in \"", text, "\"");
        return std::nullopt;
    }
    for (std::string_view item : splitTop(text, ',', ';')) {
        if (item.empty()) {
            if (problem) *problem = str("empty processor in \"", text, "\"");
            return std::nullopt;
        }
        auto p = parseOne(item, problem);
        if (!p) return std::nullopt;
        out.push_back(*p);
    }
    return out;
}

InputValue applyProcessors(std::span<const Processor> processors, InputValue value) {
    for (const Processor& p : processors) {
        switch (p.kind) {
            case Processor::Kind::Scale:
            case Processor::Kind::Invert:
                // Invert shares this step because parseOne stored its choice as factors of 1 or
                // -1.
                value.v *= p.factors;
                break;
            case Processor::Kind::Clamp:
                value.v = glm::clamp(value.v, glm::vec3(p.min), glm::vec3(p.max));
                break;
            case Processor::Kind::Normalize:
                for (int i = 0; i < value.dims; ++i) value.v[i] = normalizeOne(p, value.v[i]);
                break;
            case Processor::Kind::DeadZone:
                for (int i = 0; i < value.dims; ++i) value.v[i] = axisDeadZone(value.v[i], p.min, p.max);
                break;
            case Processor::Kind::RadialDeadZone:
                if (value.dims == 1) value.v.x = axisDeadZone(value.v.x, p.min, p.max);
                else {
                    const float len = glm::length(value.v);
                    const float m = std::fabs(axisDeadZone(len, p.min, p.max));
                    // Scaling by new length over old length keeps the direction; a zero vector has
                    // none and would divide by zero.
                    value.v = len > 0.0f ? value.v * (m / len) : glm::vec3(0.0f);
                }
                break;
            case Processor::Kind::UnitVector:
                if (const float len = glm::length(value.v); len > 0.0f) value.v /= len;
                break;
        }
    }
    // Clamp works on all three components, so clamp(min=0.5) lifts the unused ones to 0.5.
    // Clearing them restores the rule that components beyond dims are 0, which operator== and
    // isZero depend on.
    for (int i = value.dims; i < 3; ++i) value.v[i] = 0.0f;
    return value;
}

}  // namespace engine::input
