#pragma once
namespace engine {
// Registers the audio components for data files.
void registerAudioTypes();
}  // namespace engine
