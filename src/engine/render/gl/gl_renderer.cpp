#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/texture.h"

namespace engine::gl {

namespace {
constexpr GLint kTextureUnitBase = 0;
constexpr GLint kTextureUnitShadow = 1;
}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::create(std::string& error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->init(error)) return nullptr;
    return r;
}

bool GlRenderer::init(std::string& error) {
    const bool built = lit_.build("lit", shaders::kLitVertex, shaders::kLitFragment) &&
                       shadow_.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment) &&
                       sky_.build("sky", shaders::kFullScreenVertex, shaders::kSkyFragment) &&
                       post_.build("post", shaders::kFullScreenVertex, shaders::kPostFragment) &&
                       ui_.build("ui", shaders::kUiVertex, shaders::kUiFragment);
    if (!built) {
        error = "the renderer's shaders do not build (see the log)";
        return false;
    }
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    log::info(str("OpenGL: ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    return true;
}

GlRenderer::~GlRenderer() {
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
}

void GlRenderer::render(const FrameSubmission& frame) {
    screen_ = glm::max(glm::ivec2(frame.screen), glm::ivec2(1));
    if (!targets_.ensure(screen_, frame.quality.msaaSamples)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen_.x, screen_.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawUi(frame.ui, screen_);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.drawFramebuffer());
    glViewport(0, 0, screen_.x, screen_.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (const CameraPass& pass : frame.cameras) {
        if (pass.shadow.enabled && !pass.shadow.casters.empty()) drawShadow(frame, pass);
        drawCamera(frame, pass);
    }
    targets_.resolve();
    drawPost(frame);
    drawUi(frame.ui, screen_);
    cache_.endFrame();
}

void GlRenderer::drawShadow(const FrameSubmission& frame, const CameraPass& pass) {
    if (!shadowMap_.ensure(pass.shadow.mapSize)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.framebuffer());
    glViewport(0, 0, shadowMap_.size(), shadowMap_.size());
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces: thin or open meshes (a ground plane, a sheet of metal) must still cast.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow_.use();
    shadow_.set("uLightViewProjection", pass.shadow.lightViewProjection);
    for (std::uint32_t di : pass.shadow.casters) {
        const DrawCall& d = frame.draws[di];
        const RenderInstance& inst = frame.instances[d.instance];
        glBindVertexArray(cache_.mesh(*inst.mesh));
        shadow_.set("uModel", inst.model);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.range.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.range.firstIndex) * sizeof(std::uint32_t)));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::drawCamera(const FrameSubmission& frame, const CameraPass& pass) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.drawFramebuffer());
    const Rect& r = pass.view.viewport;
    const GLint x = static_cast<GLint>(std::floor(r.min.x)), y = static_cast<GLint>(std::floor(r.min.y));
    const GLsizei w = std::max(1, static_cast<int>(std::ceil(r.max().x)) - x), h = std::max(1, static_cast<int>(std::ceil(r.max().y)) - y);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (pass.clear) {
        case CameraClear::Sky:
        case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClear::SolidColor:
            glClearColor(pass.clearColor.x, pass.clearColor.y, pass.clearColor.z, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing: break;
    }
    if (pass.clear == CameraClear::Sky) drawSky(frame, pass);

    lit_.use();
    const EnvironmentData& env = frame.environment;
    lit_.set("uViewProjection", pass.view.viewProjection);
    lit_.set("uCameraPos", pass.view.position);
    lit_.set("uSkyTop", env.skyTop);
    lit_.set("uSkyHorizon", env.skyHorizon);
    lit_.set("uGround", env.ground);
    lit_.set("uAmbient", env.ambientIntensity);
    lit_.set("uFogDensity", env.fogDensity);
    lit_.set("uSunPresent", frame.sun.present ? 1 : 0);
    lit_.set("uSunDirection", frame.sun.direction);
    lit_.set("uSunRadiance", frame.sun.radiance);
    lit_.set("uTexture", kTextureUnitBase);
    lit_.set("uShadowMap", kTextureUnitShadow);
    const bool shadows = pass.shadow.enabled && !pass.shadow.casters.empty() && shadowMap_.size() > 0;
    lit_.set("uShadows", shadows ? 1 : 0);
    glActiveTexture(GL_TEXTURE0 + kTextureUnitShadow);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_.texture() : 0);
    if (shadows) {
        const float texel = 1.0f / static_cast<float>(shadowMap_.size());
        // World size of one shadow texel: the volume's width over the map's resolution.
        const float worldTexel = 2.0f / pass.shadow.lightViewProjection[0][0] * texel;
        lit_.set("uLightViewProjection", pass.shadow.lightViewProjection);
        lit_.set("uShadowRadius", pass.shadow.filterRadius);
        lit_.set("uShadowTexel", texel);
        lit_.set("uShadowNormalOffset", worldTexel * 1.5f);
        lit_.set("uShadowDistance", std::max(1.0f, frame.quality.shadowDistance));
    }
    glActiveTexture(GL_TEXTURE0 + kTextureUnitBase);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    frontFaceFlipped_ = false;
    glDisable(GL_BLEND);
    drawSurfaces(frame, pass, pass.opaque);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawSurfaces(frame, pass, pass.transparent);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::drawSky(const FrameSubmission& frame, const CameraPass& pass) {
    sky_.use();
    sky_.set("uInverseViewProjection", glm::inverse(pass.view.viewProjection));
    sky_.set("uSkyTop", frame.environment.skyTop);
    sky_.set("uSkyHorizon", frame.environment.skyHorizon);
    sky_.set("uGround", frame.environment.ground);
    sky_.set("uSunPresent", frame.sun.present ? 1 : 0);
    sky_.set("uSunDirection", frame.sun.direction);
    sky_.set("uSunRadiance", frame.sun.radiance);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void GlRenderer::setInstanceUniforms(const FrameSubmission& frame, const RenderInstance& inst) {
    lit_.set("uModel", inst.model);
    lit_.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(inst.model))));
    glm::vec4 posRange[kMaxLightsPerDraw], radianceType[kMaxLightsPerDraw], dirCos[kMaxLightsPerDraw];
    float cosInner[kMaxLightsPerDraw];
    const int n = inst.lightCount;
    for (int i = 0; i < n; ++i) {
        const LightData& l = frame.lights[inst.lights[static_cast<std::size_t>(i)]];
        posRange[i] = glm::vec4(l.position, l.range);
        radianceType[i] = glm::vec4(l.radiance, l.type == LightType::Spot ? 2.0f : 1.0f);
        dirCos[i] = glm::vec4(l.direction, l.cosOuter);
        cosInner[i] = l.cosInner;
    }
    lit_.set("uLightCount", n);
    if (n > 0) {
        lit_.setArray("uLightPosRange", posRange, n);
        lit_.setArray("uLightRadianceType", radianceType, n);
        lit_.setArray("uLightDirCosOuter", dirCos, n);
        glUniform1fv(lit_.location("uLightCosInner"), n, cosInner);
    }
    // A mirrored transform turns the winding around.
    const bool flipped = glm::determinant(glm::mat3(inst.model)) < 0.0f;
    if (flipped != frontFaceFlipped_) {
        glFrontFace(flipped ? GL_CCW : GL_CW);
        frontFaceFlipped_ = flipped;
    }
}

void GlRenderer::drawSurfaces(const FrameSubmission& frame, const CameraPass& pass, const std::vector<std::uint32_t>& list) {
    (void)pass;
    std::uint32_t lastInstance = UINT32_MAX;
    for (std::uint32_t di : list) {
        const DrawCall& d = frame.draws[di];
        const RenderInstance& inst = frame.instances[d.instance];
        if (d.instance != lastInstance) {
            glBindVertexArray(cache_.mesh(*inst.mesh));
            setInstanceUniforms(frame, inst);
            lit_.set("uReceiveShadows", inst.receiveShadows ? 1 : 0);
            lastInstance = d.instance;
        }
        const ResolvedMaterial& m = d.material;
        lit_.set("uBaseColor", m.baseColor);
        lit_.set("uEmission", m.emission);
        lit_.set("uSmoothness", m.smoothness);
        const GLuint tex = m.texture ? cache_.texture(*m.texture) : 0;
        lit_.set("uHasTexture", tex ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.range.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.range.firstIndex) * sizeof(std::uint32_t)));
    }
}

void GlRenderer::drawPost(const FrameSubmission& frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_.x, screen_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    post_.use();
    post_.set("uScene", 0);
    post_.set("uExposure", frame.environment.exposure);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets_.resolvedTexture());
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::drawUi(const UiDrawList& ui, glm::ivec2 screen) {
    if (ui.vertices.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui_.use();
    ui_.set("uScreen", glm::vec2(screen));
    ui_.set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.vertices.size() * sizeof(UiVertex)), ui.vertices.data(), GL_STREAM_DRAW);
    for (const UiBatch& b : ui.batches) {
        int mode = 0;
        GLuint tex = whiteTexture_;
        if (b.texture) {
            if (const GLuint t = cache_.texture(*b.texture)) {
                tex = t;
                mode = b.texture->format == Texture::Format::Alpha8 ? 2 : 1;
            }
        }
        ui_.set("uTextureMode", mode);
        glBindTexture(GL_TEXTURE_2D, tex);
        if (b.clip) {
            glEnable(GL_SCISSOR_TEST);
            const glm::ivec2 lo = glm::ivec2(glm::floor(b.clip->min)), hi = glm::ivec2(glm::ceil(b.clip->max()));
            glScissor(lo.x, lo.y, std::max(0, hi.x - lo.x), std::max(0, hi.y - lo.y));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
    size = screen_;
    if (size.x <= 0 || size.y <= 0) return false;
    rgba.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine::gl
