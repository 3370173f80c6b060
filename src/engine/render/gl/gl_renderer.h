#pragma once
// Draws frame submissions with OpenGL 3.3 core: per camera the sun's shadow
// map, the sky, opaque surfaces front to back, see-through ones back to front,
// all lit in linear light into an HDR target, then flat ribbons (tyre marks)
// and particle sprites blended over them; then tone mapping with sRGB
// encoding into the window, and the widgets on top.
//
// Needs a current GL context for its whole life (create it after the window,
// destroy it before).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl_lit_programs.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/gl/gl_targets.h"
#include "engine/render/render_backend.h"

namespace engine::gl {

class GlRenderer : public RenderBackend {
public:
    // nullptr, with `error` set, when the shaders cannot be built.
    static std::unique_ptr<GlRenderer> create(std::string& error);
    ~GlRenderer() override;

    void render(const FrameSubmission& frame) override;
    // The finished last frame from the window's back buffer: RGBA8 rows, bottom
    // row first. Call before the window swaps.
    bool readPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;

private:
    GlRenderer() = default;
    bool init(std::string& error);
    // Draws every kind of draw once, so drivers build their code for it at load
    // (and again when the quality level asks for other program variants).
    void warmUp(const quality::Settings& level);
    // What decides the program variants a quality level draws with.
    struct VariantLevel {
        bool shadows = false, detail = false, clouds = false;
        bool operator==(const VariantLevel&) const = default;
    };
    static VariantLevel variantLevel(const quality::Settings& level);
    void drawShadow(const FrameSubmission& frame, const CameraPass& pass);
    void drawCamera(const FrameSubmission& frame, const CameraPass& pass);
    void drawSky(const FrameSubmission& frame, const CameraPass& pass);
    void drawSurfaces(const FrameSubmission& frame, const CameraPass& pass, const std::vector<std::uint32_t>& list, bool instancing);
    void setInstanceUniforms(const FrameSubmission& frame, const RenderInstance& inst);
    void setMaterialUniforms(const ResolvedMaterial& m, GLuint texture);
    void setCameraUniforms(Program& p, const FrameSubmission& frame, const CameraPass& pass, bool shadows);
    // The lit variant with those features in use, holding this pass's camera
    // uniforms; nullptr when it cannot be built.
    Program* useLit(std::uint32_t features);
    // Draws that repeat one mesh range (and, for lit surfaces, one look) go
    // into runs drawn with one instanced call each; the rest stay single.
    void groupDraws(const FrameSubmission& frame, const std::vector<std::uint32_t>& list, bool shadowPass);
    void bindInstanceMatrices(std::uint32_t firstMatrix);
    void unbindInstanceMatrices();
    glm::ivec4 scenePixels(const Rect& viewport) const;
    void drawRibbons(const FrameSubmission& frame, const CameraPass& pass);
    void drawSprites(const FrameSubmission& frame, const CameraPass& pass);
    void drawPost(const FrameSubmission& frame);
    void drawUi(const UiDrawList& ui, glm::ivec2 screen);

    struct DrawRun {
        std::uint32_t firstDraw = 0;  // the draw whose mesh, range and material the run shares
        std::uint32_t firstMatrix = 0;
        std::vector<std::uint32_t> members;  // draw indices
    };
    // Binds the instance's mesh; the byte offset of the draw's first index in its index buffer.
    const void* bindMesh(const RenderInstance& inst, const DrawCall& d);

    struct RunKey {
        std::uint64_t mesh;
        const void* coarse;  // the coarse list the range is in, or nullptr
        std::uint32_t firstIndex, indexCount;
        const void* texture;
        float color;
        bool operator==(const RunKey& o) const = default;
    };
    struct RunKeyHash {
        std::size_t operator()(const RunKey& k) const;
    };

    LitPrograms lit_;
    Program shadow_, shadowInstanced_, sky_, skyClouds_, post_, sprite_, ribbon_;
    Program ui_[3];  // widgets without a texture, with a colour texture, with text coverage
    Program* surface_ = nullptr;  // the lit program in use
    // The camera pass being drawn, for variants first used in it.
    const FrameSubmission* passFrame_ = nullptr;
    const CameraPass* pass_ = nullptr;
    bool passShadows_ = false;
    std::uint64_t passSerial_ = 0;
    std::vector<DrawRun> runs_;
    std::size_t runCount_ = 0;
    std::unordered_multimap<RunKey, std::size_t, RunKeyHash> runIndex_;
    std::vector<glm::mat4> instanceMatrices_;
    GLuint instanceVbo_ = 0;
    std::size_t instanceCapacity_ = 0;  // matrices the buffer holds
    GLuint surfaceSampler_ = 0;         // world-laid textures: repeat, mip-mapped, anisotropic where offered
    float maxAnisotropy_ = 1.0f;
    float samplerAnisotropy_ = -1.0f;
    glm::vec2 sceneScale_{1.0f};  // scene target pixels per window pixel
    ResourceCache cache_;
    SceneTargets targets_;
    ShadowMap shadowMap_;
    DepthCopy depthCopy_;
    DisplayTarget display_;
    GLuint cloudTexture_ = 0;  // tiling noise the sky's clouds are made of
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    GLuint ribbonVao_ = 0, ribbonVbo_ = 0, ribbonIbo_ = 0;
    GLuint puffTexture_ = 0;  // the sprite of particles without a texture of their own
    GLuint emptyVao_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0;
    GLuint whiteTexture_ = 0;
    glm::ivec2 screen_{0};
    bool frontFaceFlipped_ = false;
    VariantLevel warmed_;
    bool warming_ = false;
};

}  // namespace engine::gl
