#pragma once
// GLSL 3.30 sources of the renderer's programs. Lighting happens in linear
// space into a floating-point target; the final pass tone-maps and encodes to
// sRGB by hand, so the result does not depend on sRGB framebuffer support.

namespace engine::gl::shaders {

extern const char* const kLitVertexBody;  // needs a #version line in front
extern const char* const kLitFragmentBody;  // without #version: built per feature set
extern const char* const kShadowVertexBody;  // likewise
extern const char* const kShadowFragment;
extern const char* const kFullScreenVertex;
extern const char* const kSkyVertex;
extern const char* const kSkyFragmentBody;  // without #version: built with and without clouds
extern const char* const kPostFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
extern const char* const kRibbonVertex;
extern const char* const kRibbonFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragmentBody;  // without #version: built per widget texture kind

}  // namespace engine::gl::shaders
