#pragma once
// A chart in a rectangle: series of points in data units, drawn as lines or dots
// over the widget's colour as background, between `rangeMin` and `rangeMax`
// (points outside are held to the edge), with optional zero axes.

#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/graphic.h"

namespace engine {

class Plot : public Graphic {
    SANDBOX_COMPONENT(Plot)
public:
    enum class Style { Lines, Dots };
    struct Series {
        std::vector<glm::vec2> points;
        Color color = Color::white();
        Style style = Style::Lines;
    };
    std::vector<Series> series;
    glm::vec2 rangeMin{0.0f}, rangeMax{1.0f};
    float lineWidth = 1.5f;  // canvas units; also the dots' size
    bool zeroAxes = false;   // a line across at y = 0 and up at x = 0, where in range
    Color axisColor{1.0f, 1.0f, 1.0f, 0.3f};

    Plot() { pointerTarget = false; }
    // Where a data point lands in `rect` (held inside it).
    glm::vec2 place(const glm::vec2& point, const Rect& rect) const;
    void populate(UiMeshBuilder& out, const Rect& rect) override;
};

}  // namespace engine
