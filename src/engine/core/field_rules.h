#pragma once
// Ranges for Fields::checked, written beside the field they guard:
//
//   f.checked<Between<0, 10>>("stiffness", stiffness);
//   f.checked<FiniteWithin<1000000>>("center", center);
//
// Bounds are whole numbers (template arguments of floating type are not portable yet).
//
// A value from a data file outside the range is logged with the file and path and the field
// keeps what it had (the prefab's value or the default).

#include <cmath>
#include <concepts>
#include <string>
#include <type_traits>

#include <glm/glm.hpp>

#include "engine/core/log.h"
#include "engine/math/color.h"

namespace engine {

// A finite number from Lo to Hi (both included).
template <long long Lo, long long Hi>
    requires(Lo <= Hi)
struct Between {
    template <class T>
        requires std::is_arithmetic_v<T>
    static bool accepts(T v) {
        if constexpr (std::floating_point<T>) {
            if (!std::isfinite(v)) return false;
            return v >= static_cast<T>(Lo) && v <= static_cast<T>(Hi);
        } else {
            return static_cast<long long>(v) >= Lo && static_cast<long long>(v) <= Hi;
        }
    }
    template <class T>
        requires std::is_arithmetic_v<T>
    static std::string refusal(T got, T kept) {
        return str("must be from ", Lo, " to ", Hi, ", got ", got, "; kept ", kept);
    }
};

// A vector whose every component is finite and at most Limit away from 0.
template <long long Limit>
struct FiniteWithin {
    template <int N>
    static bool accepts(const glm::vec<N, float>& v) {
        for (int i = 0; i < N; ++i)
            if (!std::isfinite(v[i]) || std::fabs(v[i]) > static_cast<float>(Limit)) return false;
        return true;
    }
    template <int N>
    static std::string refusal(const glm::vec<N, float>& got, const glm::vec<N, float>& kept) {
        return str("every component must be finite and within +-", Limit, ", got ", describe(got), "; kept ",
                   describe(kept));
    }

private:
    template <int N>
    static std::string describe(const glm::vec<N, float>& v) {
        std::string text = "[";
        for (int i = 0; i < N; ++i) text += str(i ? ", " : "", v[i]);
        return text + "]";
    }
};

// A colour that is drawn as it is (widgets, overlays): every channel finite, from 0 to 1.
struct UnitColor {
    static bool accepts(const Color& c) {
        for (float v : {c.r, c.g, c.b, c.a})
            if (!(v >= 0.0f && v <= 1.0f)) return false;
        return true;
    }
    static std::string refusal(const Color& got, const Color& kept) {
        return str("every channel must be from 0 to 1, got [", got.r, ", ", got.g, ", ", got.b, ", ", got.a,
                   "]; kept [", kept.r, ", ", kept.g, ", ", kept.b, ", ", kept.a, "]");
    }
};

}  // namespace engine
