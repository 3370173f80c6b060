/*
 * Fades a text by lowering its alpha each frame in step with game time, then destroys the text's
 * object. The trigger callback that matches Action starts the routine, and a flag that is never
 * cleared keeps later crossings from starting a second one.
 */
#include "game/disappearing_text.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace game {

std::span<const char* const> enumNames(DisappearAction) {
    static const char* const names[] = {"OnTriggerEnter", "OnTriggerExit"};
    return names;
}

void DisappearingText::reflect(engine::Fields& f) {
    f("Text", Text);
    f("DisappearTime", DisappearTime);
    f("Action", Action);
}

void DisappearingText::onTriggerEnter(engine::Collider&) {
    if (Action == DisappearAction::OnTriggerEnter) StartFade();
}

void DisappearingText::onTriggerExit(engine::Collider&) {
    if (Action == DisappearAction::OnTriggerExit) StartFade();
}

void DisappearingText::StartFade() {
    if (fadeStarted_) return;
    fadeStarted_ = true;
    startRoutine(OnDisappear());
}

engine::Routine DisappearingText::OnDisappear() {
    float timer = DisappearTime;
    for (;;) {
        engine::Text* text = Text.get();
        if (!text) co_return;  // removed by someone else already
        // Tested before the division below, so a DisappearTime of zero removes the text at once.
        // With 3 seconds set, 1.5 seconds left give an alpha of 0.5.
        if (timer <= 0.0f) {
            object().scene().destroy(text->object());
            co_return;
        }
        timer -= engine::Time::deltaTime();
        text->color.a = timer / DisappearTime;
        co_await engine::waitFrame();
    }
}

}  // namespace game
