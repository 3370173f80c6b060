/*
 * Builds a full-screen card out of widgets made in code, and keeps the ad service that the rest of
 * the game reaches through adService(). With the desktop service installed, Show opens a card in
 * the runtime's current scene, onFrame counts the lock time down and then reveals the button, and
 * a click on it ends in Close. The installed service is shared by the whole process and can be
 * replaced with setAdService.
 */
#include "game/interstitial_card.h"

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

namespace {

// Anchors on the parent's opposite corners with a zero sizeDelta give the object its parent's
// exact size, also after the parent is resized. It adds the RectTransform itself, so the object
// must not have one yet.
engine::RectTransform* stretch(engine::SceneObject& o) {
    auto* r = o.addComponent<engine::RectTransform>();
    r->anchorMin = {0.0f, 0.0f};
    r->anchorMax = {1.0f, 1.0f};
    r->sizeDelta = {0.0f, 0.0f};
    return r;
}

}  // namespace

InterstitialCard* InterstitialCard::Open(engine::Scene& scene, const std::string& placement) {
    engine::SceneObject* root = scene.createObject("Interstitial_" + placement);
    auto* canvas = root->addComponent<engine::Canvas>();
    canvas->drawOrder = 1000;  // over every other canvas of the scene
    stretch(*root);
    auto* card = root->addComponent<InterstitialCard>();

    engine::SceneObject* back = scene.createObject("Card", root);
    stretch(*back);
    back->addComponent<engine::Image>()->color = engine::Color(0.08f, 0.09f, 0.12f, 1.0f);  // takes the clicks under it

    engine::SceneObject* title = scene.createObject("Title", root);
    stretch(*title);
    auto* text = title->addComponent<engine::Text>();
    text->text = "Advertisement\n" + placement;
    text->fontSize = 36.0f;
    text->horizontalAlign = engine::HorizontalAlign::Center;
    text->verticalAlign = engine::VerticalAlign::Middle;

    // Anchors and pivot all sit on the top right corner, so the offset moves the button's own
    // corner 24 units in from both edges. With a size of 120 by 48 it spans x from -144 to -24 and
    // y from -72 to -24, measured from that corner.
    engine::SceneObject* close = scene.createObject("CloseButton", root);
    auto* r = close->addComponent<engine::RectTransform>();
    r->anchorMin = r->anchorMax = {1.0f, 1.0f};
    r->pivot = {1.0f, 1.0f};
    r->anchoredPosition3D = {-24.0f, -24.0f, 0.0f};
    r->sizeDelta = {120.0f, 48.0f};
    close->addComponent<engine::Image>()->color = engine::Color(0.85f, 0.85f, 0.85f, 1.0f);
    auto* button = close->addComponent<engine::Button>();
    engine::SceneObject* label = scene.createObject("Label", close);
    stretch(*label);
    auto* x = label->addComponent<engine::Text>();
    x->text = "Close";
    x->fontSize = 22.0f;
    x->color = engine::Color::black();
    x->horizontalAlign = engine::HorizontalAlign::Center;
    x->verticalAlign = engine::VerticalAlign::Middle;
    // The click holds a handle instead of the raw pointer, so a click that arrives after the card
    // is gone finds null and does nothing.
    engine::Handle<InterstitialCard> handle(card);
    card->closeClick_ = button->onClick.subscribe([handle] {
        if (auto* c = handle.get()) c->Close();
    });
    close->setActive(false);
    card->closeButton_ = engine::Handle<engine::Button>(button);
    return card;
}

void InterstitialCard::onFrame() {
    // Once the time has run out the method stops here, so the button is activated only once. With
    // 0.01 s left, a frame of 0.016 s takes the value to -0.006, which still counts as closable.
    if (remaining_ <= 0.0f) return;
    remaining_ -= engine::Time::unscaledDeltaTime();
    if (remaining_ <= 0.0f)
        if (auto* b = closeButton_.get()) b->object().setActive(true);
}

void InterstitialCard::Close() {
    if (!CanClose()) return;
    // object() is the root that Open created, so the backdrop, title and button go with it.
    object().scene().destroy(object());
}

void LocalAdService::Show(const std::string& placement) {
    if (auto* runtime = engine::Runtime::current()) InterstitialCard::Open(runtime->scene(), placement);
}

namespace {
// The local static is built on first use, so the service exists however early it is asked for. It
// starts as a LocalAdService and is never null.
std::unique_ptr<IAdService>& installed() {
    static std::unique_ptr<IAdService> service = std::make_unique<LocalAdService>();
    return service;
}
}  // namespace

IAdService& adService() { return *installed(); }

// Null brings back a fresh LocalAdService, which keeps the dereference in adService() valid. The
// former service is destroyed here, so a reference from adService() must not be kept across this
// call. Initialize is not called on the new service.
void setAdService(std::unique_ptr<IAdService> service) {
    installed() = service ? std::move(service) : std::make_unique<LocalAdService>();
}

}  // namespace game
