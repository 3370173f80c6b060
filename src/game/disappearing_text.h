#pragma once
// A hint in the world that fades out and removes its text's object when
// something enters (or leaves) the trigger on the same object. It fades once.

#include <span>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

namespace game {

enum class DisappearAction { OnTriggerEnter = 0, OnTriggerExit = 1 };
std::span<const char* const> enumNames(DisappearAction);

class DisappearingText : public engine::Component {
    SANDBOX_COMPONENT(DisappearingText)
public:
    engine::Handle<engine::Text> Text;
    float DisappearTime = 3.0f;
    DisappearAction Action = DisappearAction::OnTriggerEnter;

    bool FadeStarted() const { return fadeStarted_; }

    void reflect(engine::Fields& f) override;
    void onTriggerEnter(engine::Collider&) override;
    void onTriggerExit(engine::Collider&) override;

private:
    void StartFade();
    engine::Routine OnDisappear();
    bool fadeStarted_ = false;
};

}  // namespace game
