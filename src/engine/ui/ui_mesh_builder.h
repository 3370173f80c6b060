#pragma once
// Turns widget triangles given in a rectangle's own space into screen-space
// triangles of a draw list: by an affine matrix for screen canvases, or through
// a camera's projection for world canvases (triangles that reach behind the
// camera are dropped).

#include <glm/glm.hpp>

#include "engine/render/ui_draw_list.h"

namespace engine {

struct CameraView;

class UiMeshBuilder {
public:
    UiMeshBuilder(UiDrawList& list, const glm::mat4& toOutput, const CameraView* worldView = nullptr);

    // Positions of the vertices are local; they are mapped here.
    void triangle(const Texture* texture, UiVertex a, UiVertex b, UiVertex c);
    void quad(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d);
    // Screen pixels covered by one local unit around a local point (for sizing text).
    float pixelsPerUnit(const glm::vec2& localPoint) const;

private:
    bool map(UiVertex& v) const;
    UiDrawList& list_;
    glm::mat4 toOutput_;
    const CameraView* view_;
};

}  // namespace engine
