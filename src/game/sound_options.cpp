/*
 * Treats the stored preferences as the one source for volume and mute. The widget handlers write
 * changes there, and UpdateTexts reads them back for the labels, so no copy is kept in the
 * component. onCreate subscribes the handlers; onStart then gives the slider its range and stored
 * position.
 */
#include "game/sound_options.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/preferences.h"

namespace game {

// Clamped on reading as well as on writing, because the stored value may come from elsewhere: 150
// reads as 100.
int SoundOptions::MasterVolume() { return std::clamp(engine::preferences().getInt(MasterVolumeKey, 100), 0, 100); }
void SoundOptions::SetMasterVolume(int volume) { engine::preferences().setInt(MasterVolumeKey, std::clamp(volume, 0, 100)); }
bool SoundOptions::Muted() { return engine::preferences().getInt(MuteKey, 0) != 0; }
void SoundOptions::SetMuted(bool muted) { engine::preferences().setInt(MuteKey, muted ? 1 : 0); }
// Muting leaves the stored volume alone, so a volume of 70 gives 0 while muted and 0.7 again
// afterwards.
float SoundOptions::EffectiveVolume() { return Muted() ? 0.0f : static_cast<float>(MasterVolume()) / 100.0f; }

void SoundOptions::reflect(engine::Fields& f) {
    f("VolumeSlider", VolumeSlider);
    f("VolumeText", VolumeText);
    f("MuteButton", MuteButton);
    f("MuteText", MuteText);
}

void SoundOptions::onCreate() {
    if (VolumeSlider)
        _VolumeChange = VolumeSlider->onValueChanged.subscribe([this](float v) {
            SetMasterVolume(static_cast<int>(std::lround(v)));
            UpdateTexts();
        });
    if (MuteButton)
        _MuteClick = MuteButton->onClick.subscribe([this] {
            SetMuted(!Muted());
            UpdateTexts();
        });
}

void SoundOptions::onStart() {
    if (VolumeSlider) {
        VolumeSlider->setMinValue(0.0f);
        VolumeSlider->setMaxValue(100.0f);
        VolumeSlider->setWholeNumbers(true);
        // Set silently so that showing the stored volume does not come back through onValueChanged
        // as a change by the player.
        VolumeSlider->setValueSilently(static_cast<float>(MasterVolume()));
    }
    // Replaces a stored value outside 0 to 100 with its clamped form. The hasKey test keeps the
    // default from being written when nothing is stored.
    if (engine::preferences().hasKey(MasterVolumeKey) && engine::preferences().getInt(MasterVolumeKey) != MasterVolume())
        SetMasterVolume(MasterVolume());
    UpdateTexts();
}

void SoundOptions::UpdateTexts() {
    if (VolumeText) VolumeText->text = engine::str("Volume: ", MasterVolume());
    if (MuteText) MuteText->text = Muted() ? "Sound: off" : "Sound: on";
}

}  // namespace game
