/*
 * Shows one line of text on a canvas built on demand: a root, a dark band under it and the Text
 * under that. Only a handle to the Text is kept; show, hide and shown work from it, so the depth
 * of this tree must match the parent steps they take.
 */
#include "app/screen_text.h"

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace app {

// An empty handle, at first use or after the text was destroyed, makes the tree anew; otherwise
// only text and colour change.
void ScreenText::show(engine::Scene& scene, const std::string& text, const engine::Color& color) {
    if (!text_) {
        engine::SceneObject* root = scene.createObject(name_);
        auto* canvas = root->addComponent<engine::Canvas>();
        canvas->drawOrder = 900;  // over the game's own screens, under an advertisement
        canvas->referenceSize = {1280.0f, 720.0f};
        auto* r = root->addComponent<engine::RectTransform>();
        r->anchorMin = {0.0f, 0.0f};
        r->anchorMax = {1.0f, 1.0f};
        r->sizeDelta = {0.0f, 0.0f};
        engine::SceneObject* band = scene.createObject("Band", root);
        auto* b = band->addComponent<engine::RectTransform>();
        // Anchors and pivot share one height, so the band stays within the screen: at 1 its top
        // edge meets the screen's top, at 0 its bottom edge the bottom.
        b->anchorMin = {0.0f, anchorY_};
        b->anchorMax = {1.0f, anchorY_};
        b->pivot = {0.5f, anchorY_};
        // A font size of 20 gives a band 32 units high.
        b->sizeDelta = {0.0f, fontSize_ * 1.6f};
        auto* back = band->addComponent<engine::Image>();
        back->color = engine::Color(0.0f, 0.0f, 0.0f, 0.55f);
        back->pointerTarget = false;
        engine::SceneObject* label = scene.createObject("Text", band);
        auto* l = label->addComponent<engine::RectTransform>();
        l->anchorMin = {0.0f, 0.0f};
        l->anchorMax = {1.0f, 1.0f};
        l->sizeDelta = {-24.0f, 0.0f};
        auto* t = label->addComponent<engine::Text>();
        t->fontSize = fontSize_;
        t->horizontalAlign = engine::HorizontalAlign::Center;
        t->verticalAlign = engine::VerticalAlign::Middle;
        t->wrap = false;
        text_ = engine::Handle<engine::Text>(t);
    }
    engine::Text* t = text_.get();
    t->text = text;
    t->color = color;
    // Text to band to root: two steps up.
    engine::SceneObject* root = t->object().parent() ? t->object().parent()->parent() : nullptr;
    if (root) root->setActive(true);
}

void ScreenText::hide() {
    engine::Text* t = text_.get();
    engine::SceneObject* root = t && t->object().parent() ? t->object().parent()->parent() : nullptr;
    if (root) root->setActive(false);
}

bool ScreenText::shown() const {
    engine::Text* t = text_.get();
    return t && t->object().activeInHierarchy();
}

}  // namespace app
