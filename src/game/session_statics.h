#pragma once
// Values that outlive scene loads (the first drive's help, the ad counter) live
// in static fields for the whole process. A new session in the same process, a
// headless run or a test, starts them afresh, as a new start of the game would:
// otherwise a second run of the same scene and inputs differs from the first.

namespace game {

void ResetSessionStatics();

}  // namespace game
