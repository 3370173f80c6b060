#pragma once
// The sound libraries print to the terminal on their own while they probe for
// a device: on a machine without one, a dozen lines of ALSA and OpenAL Soft
// errors around our single info line. Unless the user asked for those logs
// (ALSOFT_LOGLEVEL set), they are turned off before the first device is opened.

namespace engine {

// Idempotent; call before the first alcOpenDevice.
void quietSoundLibraryLogs();

}  // namespace engine
