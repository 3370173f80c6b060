#pragma once
// Four floats worked on side by side, one lane per wheel, for the wheels' grip
// limits. Each lane gets exactly the scalar operation C++ would do on its own:
// the comparisons and maxOf keep the scalar forms' answer for NaN too, and a
// choice is made by select() after both sides were worked out (engine internal).

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

#if defined(__SSE2__)

struct Lanes4 {
    __m128 v;
    Lanes4() : v(_mm_setzero_ps()) {}
    explicit Lanes4(float x) : v(_mm_set1_ps(x)) {}
    explicit Lanes4(__m128 x) : v(x) {}
    static Lanes4 load(const float* f) { return Lanes4(_mm_load_ps(f)); }  // 16-byte aligned
    void store(float* f) const { _mm_store_ps(f, v); }
};
struct Mask4 {
    __m128 m;
};

inline Lanes4 operator+(Lanes4 a, Lanes4 b) { return Lanes4(_mm_add_ps(a.v, b.v)); }
inline Lanes4 operator-(Lanes4 a, Lanes4 b) { return Lanes4(_mm_sub_ps(a.v, b.v)); }
inline Lanes4 operator*(Lanes4 a, Lanes4 b) { return Lanes4(_mm_mul_ps(a.v, b.v)); }
inline Lanes4 operator/(Lanes4 a, Lanes4 b) { return Lanes4(_mm_div_ps(a.v, b.v)); }
inline Lanes4 abs(Lanes4 a) { return Lanes4(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }
inline Lanes4 sqrt(Lanes4 a) { return Lanes4(_mm_sqrt_ps(a.v)); }
// std::max(a, b): a < b ? b : a (maxps gives its second operand unless the first is greater).
inline Lanes4 maxOf(Lanes4 a, Lanes4 b) { return Lanes4(_mm_max_ps(b.v, a.v)); }
inline Mask4 operator<(Lanes4 a, Lanes4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline Mask4 operator<=(Lanes4 a, Lanes4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline Mask4 operator>(Lanes4 a, Lanes4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline Mask4 operator==(Lanes4 a, Lanes4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline Mask4 isFinite(Lanes4 a) { return abs(a) < Lanes4(std::numeric_limits<float>::infinity()); }
// m ? a : b, lane by lane.
inline Lanes4 select(Mask4 m, Lanes4 a, Lanes4 b) {
    return Lanes4(_mm_or_ps(_mm_and_ps(m.m, a.v), _mm_andnot_ps(m.m, b.v)));
}

#else  // without SSE: the same, a lane at a time

struct Lanes4 {
    float v[4];
    Lanes4() : v{0.0f, 0.0f, 0.0f, 0.0f} {}
    explicit Lanes4(float x) : v{x, x, x, x} {}
    static Lanes4 load(const float* f) { return map([f](int i) { return f[i]; }); }
    void store(float* f) const {
        for (int i = 0; i < 4; ++i) f[i] = v[i];
    }
    template <class F>
    static Lanes4 map(F f) {
        Lanes4 r;
        for (int i = 0; i < 4; ++i) r.v[i] = f(i);
        return r;
    }
};
struct Mask4 {
    bool m[4];
};
template <class F>
Mask4 test4(F f) {
    Mask4 r{};
    for (int i = 0; i < 4; ++i) r.m[i] = f(i);
    return r;
}

inline Lanes4 operator+(Lanes4 a, Lanes4 b) { return Lanes4::map([&](int i) { return a.v[i] + b.v[i]; }); }
inline Lanes4 operator-(Lanes4 a, Lanes4 b) { return Lanes4::map([&](int i) { return a.v[i] - b.v[i]; }); }
inline Lanes4 operator*(Lanes4 a, Lanes4 b) { return Lanes4::map([&](int i) { return a.v[i] * b.v[i]; }); }
inline Lanes4 operator/(Lanes4 a, Lanes4 b) { return Lanes4::map([&](int i) { return a.v[i] / b.v[i]; }); }
inline Lanes4 abs(Lanes4 a) { return Lanes4::map([&](int i) { return std::fabs(a.v[i]); }); }
inline Lanes4 sqrt(Lanes4 a) { return Lanes4::map([&](int i) { return std::sqrt(a.v[i]); }); }
inline Lanes4 maxOf(Lanes4 a, Lanes4 b) { return Lanes4::map([&](int i) { return a.v[i] < b.v[i] ? b.v[i] : a.v[i]; }); }
inline Mask4 operator<(Lanes4 a, Lanes4 b) { return test4([&](int i) { return a.v[i] < b.v[i]; }); }
inline Mask4 operator<=(Lanes4 a, Lanes4 b) { return test4([&](int i) { return a.v[i] <= b.v[i]; }); }
inline Mask4 operator>(Lanes4 a, Lanes4 b) { return test4([&](int i) { return a.v[i] > b.v[i]; }); }
inline Mask4 operator==(Lanes4 a, Lanes4 b) { return test4([&](int i) { return a.v[i] == b.v[i]; }); }
inline Mask4 isFinite(Lanes4 a) { return test4([&](int i) { return std::isfinite(a.v[i]); }); }
inline Lanes4 select(Mask4 m, Lanes4 a, Lanes4 b) { return Lanes4::map([&](int i) { return m.m[i] ? a.v[i] : b.v[i]; }); }

#endif

// clamp01(x): x < 0 ? 0 : (x > 1 ? 1 : x).
inline Lanes4 clamp01(Lanes4 x) {
    const Lanes4 zero, one(1.0f);
    return select(x < zero, zero, select(x > one, one, x));
}

}  // namespace engine::physics_detail
