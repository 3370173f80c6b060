/*
 * Collects triangles into one vertex array and splits it into batches, runs of vertices that share
 * a texture and clip.
 */
#include "engine/render/ui_draw_list.h"

namespace engine {

void UiDrawList::addTriangle(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    // Comparing with the last batch alone keeps the drawing order: textures A, B, A make three
    // batches.
    if (batches.empty() || batches.back().texture != texture || batches.back().clip != clip_)
        batches.push_back({texture, static_cast<std::uint32_t>(vertices.size()), 0, clip_});
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    batches.back().vertexCount += 3;
}

void UiDrawList::addQuad(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d) {
    addTriangle(texture, a, b, c);
    addTriangle(texture, a, c, d);
}

}  // namespace engine
