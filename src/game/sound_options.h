#pragma once
// The master volume (0 to 100) and the mute switch of the options panel, kept
// in the stored preferences for the sound to read. A stored value out of range
// (edited by hand, say) is shown and stored again limited to it.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

class SoundOptions : public engine::Component {
    SANDBOX_COMPONENT(SoundOptions)
public:
    static constexpr const char* MasterVolumeKey = "MasterVolume";
    static constexpr const char* MuteKey = "Mute";

    engine::Handle<engine::Slider> VolumeSlider;
    engine::Handle<engine::Text> VolumeText;  // "Volume: 80"
    engine::Handle<engine::Button> MuteButton;
    engine::Handle<engine::Text> MuteText;    // "Sound: on" / "Sound: off"

    // 0 .. 100 (default 100).
    static int MasterVolume();
    static void SetMasterVolume(int volume);
    static bool Muted();
    static void SetMuted(bool muted);
    // The volume the mix should use, 0 .. 1: zero while muted.
    static float EffectiveVolume();

    void reflect(engine::Fields& f) override;
    void onCreate() override;
    void onStart() override;

private:
    void UpdateTexts();

    engine::Subscription _VolumeChange, _MuteClick;
};

}  // namespace game
