#pragma once
// A line of text over the whole screen, on a canvas of its own that the scene
// does not know about: the replay viewer's status and the "save replay" prompt.
// Made again when a scene load took it away.

#include <string>

#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/ui/text.h"

namespace app {

class ScreenText {
public:
    // `anchorY` 1 puts the line at the top of the screen, 0 at the bottom.
    ScreenText(std::string name, float anchorY, float fontSize) : name_(std::move(name)), anchorY_(anchorY), fontSize_(fontSize) {}
    void show(engine::Scene& scene, const std::string& text, const engine::Color& color = engine::Color::white());
    void hide();
    bool shown() const;

private:
    std::string name_;
    float anchorY_;
    float fontSize_;
    engine::Handle<engine::Text> text_;
};

}  // namespace app
