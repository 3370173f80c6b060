#pragma once
// Three floats in one SSE register (the fourth lane kept at 0) for the wheel
// rows' inner loop. Every product and sum is taken lane by lane in the order
// glm's vec3 operations take them, so the results are glm's bit for bit; only
// fewer instructions do it (engine internal).

#include <glm/glm.hpp>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace engine::physics_detail {

#if defined(__SSE2__)

struct Lanes3 {
    __m128 v;
    static Lanes3 of(const glm::vec3& a) { return {_mm_setr_ps(a.x, a.y, a.z, 0.0f)}; }
    glm::vec3 vec() const {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return {f[0], f[1], f[2]};
    }
};

inline Lanes3 operator+(Lanes3 a, Lanes3 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Lanes3 operator-(Lanes3 a, Lanes3 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Lanes3 operator*(Lanes3 a, float s) { return {_mm_mul_ps(a.v, _mm_set1_ps(s))}; }

// glm::cross: (x.y y.z - y.y x.z, x.z y.x - y.z x.x, x.x y.y - y.x x.y).
inline Lanes3 cross(Lanes3 x, Lanes3 y) {
    const __m128 xYzx = _mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 xZxy = _mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 yYzx = _mm_shuffle_ps(y.v, y.v, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 yZxy = _mm_shuffle_ps(y.v, y.v, _MM_SHUFFLE(3, 1, 0, 2));
    return {_mm_sub_ps(_mm_mul_ps(xYzx, yZxy), _mm_mul_ps(yYzx, xZxy))};
}

// glm::dot: the products, then (x + y) + z.
inline float dot(Lanes3 a, Lanes3 b) {
    const __m128 t = _mm_mul_ps(a.v, b.v);
    const __m128 y = _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(t, y), z));
}

// A 3x3 matrix by its columns; glm's product: (c0 v.x + c1 v.y) + c2 v.z.
struct Columns3 {
    __m128 c0, c1, c2;
    static Columns3 of(const glm::mat3& m) { return {Lanes3::of(m[0]).v, Lanes3::of(m[1]).v, Lanes3::of(m[2]).v}; }
    Lanes3 operator*(Lanes3 a) const {
        const __m128 x = _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(2, 2, 2, 2));
        return {_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_mul_ps(c2, z))};
    }
};

#else  // without SSE: glm itself

struct Lanes3 {
    glm::vec3 v;
    static Lanes3 of(const glm::vec3& a) { return {a}; }
    glm::vec3 vec() const { return v; }
};
inline Lanes3 operator+(Lanes3 a, Lanes3 b) { return {a.v + b.v}; }
inline Lanes3 operator-(Lanes3 a, Lanes3 b) { return {a.v - b.v}; }
inline Lanes3 operator*(Lanes3 a, float s) { return {a.v * s}; }
inline Lanes3 cross(Lanes3 x, Lanes3 y) { return {glm::cross(x.v, y.v)}; }
inline float dot(Lanes3 a, Lanes3 b) { return glm::dot(a.v, b.v); }
struct Columns3 {
    glm::mat3 m;
    static Columns3 of(const glm::mat3& m) { return {m}; }
    Lanes3 operator*(Lanes3 a) const { return {m * a.v}; }
};

#endif

}  // namespace engine::physics_detail
