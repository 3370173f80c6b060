// On a machine without a sound device the game prints one line of its own
// about it; the sound libraries' own complaints while they probe stay unseen.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/openal_output.h"

namespace {

// In a child process of its own, so that the library reads its settings afresh.
void openTheDeviceWithStderrCaptured() {
    unsetenv("ALSOFT_DRIVERS");  // every backend is probed, as at a real start
    unsetenv("ALSOFT_LOGLEVEL");
    const int realStderr = dup(2);
    FILE* captured = std::tmpfile();
    if (!captured || realStderr < 0) _exit(2);
    dup2(fileno(captured), 2);
    std::string why;
    const bool opened = engine::OpenAlOutput::openDevice(why) != nullptr;
    std::fflush(stderr);
    const off_t printed = lseek(fileno(captured), 0, SEEK_END);
    // A machine with a sound device has nothing to show here.
    if (opened || printed == 0) _exit(0);
    lseek(fileno(captured), 0, SEEK_SET);
    char buffer[4096];
    const ssize_t n = read(fileno(captured), buffer, sizeof buffer);
    if (n > 0 && write(realStderr, buffer, static_cast<std::size_t>(n)) < 0) _exit(3);
    _exit(1);
}

TEST(NoSoundDevice, TheLibrariesPrintNothingWhileNoDeviceOpens) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openTheDeviceWithStderrCaptured(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
