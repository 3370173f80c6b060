#pragma once
// The program's version as replays name it: the release and the source revision it
// was built from, since a replay only reproduces its run in the program that made it.

#include <string>

namespace app {

const std::string& programVersion();

}  // namespace app
