#pragma once
// Widget geometry ready for drawing: triangles in screen pixels (origin bottom
// left) with colours as the widgets give them (display values, not lit), in
// back-to-front order, batched by texture.

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/rect.h"

namespace engine {

class Texture;

struct UiVertex {
    glm::vec2 position{0.0f};  // screen pixels
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};     // sRGB-encoded RGBA, as set on the widget
};

struct UiBatch {
    const Texture* texture = nullptr;  // nullptr: plain colour
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;     // a multiple of 3
    std::optional<Rect> clip;          // screen pixels drawn into; none: the whole screen
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;

    void clear() {
        vertices.clear();
        batches.clear();
        clip_.reset();
    }
    // Limits the triangles added from now on to a screen rectangle (none: no limit).
    void setClip(std::optional<Rect> clip) { clip_ = clip; }
    // Appends one triangle; consecutive triangles with the same texture share a batch.
    void addTriangle(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c);
    // Two triangles a-b-c and a-c-d.
    void addQuad(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d);

private:
    std::optional<Rect> clip_;
};

}  // namespace engine
