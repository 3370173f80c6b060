#pragma once
// The lit surface program, built once per combination of the features a draw
// uses. A software rasteriser shades a block of pixels in SIMD lanes and runs
// both sides of a branch even when a uniform decides it, so one program that
// could do everything would make a plain wall pay for road paint, lacquer,
// shadow map taps and local lights. Each variant holds only its own code.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/frame_submission.h"
#include "engine/render/gl/gl_program.h"

namespace engine::gl {

namespace lit_feature {
inline constexpr std::uint32_t kUvTexture = 1u << 0;      // a texture by the mesh's UVs
inline constexpr std::uint32_t kWorldTexture = 1u << 1;   // a texture laid in world space
inline constexpr std::uint32_t kSurfaceDetail = 1u << 2;  // with its second, larger scale
inline constexpr std::uint32_t kMarkings = 1u << 3;       // painted road lines
inline constexpr std::uint32_t kClearCoat = 1u << 4;
inline constexpr std::uint32_t kSunShadows = 1u << 5;  // the pass has a shadow map
inline constexpr std::uint32_t kContactShadows = 1u << 6;
inline constexpr std::uint32_t kLocalLights = 1u << 7;
inline constexpr std::uint32_t kInstanced = 1u << 8;  // placements come per instance
inline constexpr std::uint32_t kAll = (1u << 9) - 1;
}  // namespace lit_feature

// The features a draw needs: `textured` says whether its texture is on the GPU,
// `passShadows` whether its pass has a shadow map. Instanced draws carry no
// lights or contact shadows of their own.
std::uint32_t litFeatures(const ResolvedMaterial& m, const RenderInstance& inst, bool textured, bool surfaceDetail,
                          bool passShadows, bool instanced);
// The preprocessor lines that select those features in the shader source.
std::string litDefines(std::uint32_t features);

class LitPrograms {
public:
    struct Entry {
        Program program;
        std::uint64_t cameraPass = 0;  // the pass whose camera uniforms it holds (0: none yet)
    };
    // The variant, compiled on first use; nullptr when it does not build (logged once).
    Entry* get(std::uint32_t features);
    // Variants built so far (those that failed are not counted).
    std::size_t built() const;

private:
    std::unordered_map<std::uint32_t, std::unique_ptr<Entry>> programs_;
};

}  // namespace engine::gl
