/*
 * Checks a store of integer settings through the JSON file it keeps. Each fixture test works in
 * its own temporary folder: it changes values through one Preferences object, then opens another
 * on the same folder to see what really reached the disk. Loading happens in the constructor, so a
 * LogCapture has to exist before the store whose load messages it should catch. Unusable files are
 * expected under a ".corrupt" name beside the original. The last tests cover the choice of default
 * folder from environment variables and the store shared by the whole process.
 */
#include "engine/platform/preferences.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that contents can be compared byte for byte. A file that cannot be opened
// gives an empty string rather than an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier content. The parent folder must already exist, as the stream does not
// create it; the data is flushed when the stream closes on return.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Directory order is unspecified, so the names go into a set that can be compared directly. The
// iterator throws if the folder does not exist.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class PreferencesTest : public ::testing::Test {
protected:
    // The process id and test name keep tests that run at the same time apart, and leftovers of an
    // earlier run are removed first. Only root_ is created: folder_ stays missing, so that tests
    // can see whether the store creates it.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                str("sandbox-preferences-", ::getpid(), "-", info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        folder_ = root_ / "config";
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup cannot fail the
        // test.
        fs::remove_all(root_, ec);
    }

    fs::path file() const { return folder_ / "preferences.json"; }
    fs::path aside() const { return folder_ / "preferences.json.corrupt"; }

    // Writes a file into the (then existing) folder before a store reads it.
    void prepare(const std::string& text) {
        fs::create_directories(folder_);
        writeFile(file(), text);
    }

    fs::path root_;
    fs::path folder_;
};

TEST_F(PreferencesTest, MissingFileIsAnEmptyStoreWithoutMessages) {
    LogCapture log;
    Preferences prefs(folder_);
    EXPECT_FALSE(prefs.hasKey("Quality"));
    EXPECT_EQ(prefs.getInt("Quality"), 0);
    EXPECT_EQ(prefs.getInt("Quality", 3), 3);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(fs::exists(folder_)) << "reading alone creates nothing";
}

TEST_F(PreferencesTest, ValuesRoundTripAndPersistAcrossInstances) {
    // Covers both ends of the int range and a key that needs escaping in JSON. The minimum is
    // written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
    // applied.
    const struct {
        const char* key;
        int value;
    } entries[] = {{"GamePadP1", 2}, {"GamePadP2", -1}, {"Quality", 0}, {"CameraIndex0", 2147483647},
                   {"CameraIndex1", -2147483647 - 1}, {"with \"quotes\" and ü", 7}};
    {
        Preferences prefs(folder_);
        for (const auto& e : entries) prefs.setInt(e.key, e.value);
        prefs.setInt("Quality", 4);  // overwrite
        for (const auto& e : entries) EXPECT_TRUE(prefs.hasKey(e.key)) << e.key;
        EXPECT_EQ(prefs.getInt("Quality"), 4);
    }
    LogCapture log;
    const Preferences reloaded(folder_);
    for (const auto& e : entries) {
        // The table holds 0 for this key, but it was overwritten with 4, so it is checked on its
        // own below.
        if (std::string(e.key) == "Quality") continue;
        // The fallback 12345 is in none of the entries, so a lost key cannot pass for a stored
        // value. With the default of 0 it could.
        EXPECT_EQ(reloaded.getInt(e.key, 12345), e.value) << e.key;
    }
    EXPECT_EQ(reloaded.getInt("Quality"), 4);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(PreferencesTest, DeletionsAreWrittenAtOnce) {
    {
        Preferences prefs(folder_);
        prefs.setInt("a", 1);
        prefs.setInt("b", 2);
        prefs.setInt("c", 3);
        prefs.deleteKey("b");
        // Deleting a key that was never set must do no harm to the others.
        prefs.deleteKey("never-set");
        EXPECT_FALSE(prefs.hasKey("b"));
    }
    {
        Preferences prefs(folder_);
        EXPECT_EQ(prefs.getInt("a"), 1);
        EXPECT_FALSE(prefs.hasKey("b"));
        EXPECT_EQ(prefs.getInt("c"), 3);
        prefs.deleteAll();
        EXPECT_FALSE(prefs.hasKey("a"));
    }
    // A new store for each check reads the file again, so this shows that deleteAll() reached the
    // disk and not just the memory of the store above.
    EXPECT_FALSE(Preferences(folder_).hasKey("a"));
    EXPECT_FALSE(Preferences(folder_).hasKey("c"));
}

TEST_F(PreferencesTest, WritesLeaveOnlyTheFinalFile) {
    Preferences prefs(folder_);
    for (int i = 0; i < 20; ++i) prefs.setInt("Quality", i);
    // The whole folder is compared, so a temporary file left behind by any of the 20 saves would
    // show up.
    EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"preferences.json"}));
    EXPECT_EQ(Preferences(folder_).getInt("Quality"), 19);
}

TEST_F(PreferencesTest, UnusableFilesAreMovedAsideAtOnceWithOneMessage) {
    // This is well-formed JSON nested 200,000 levels deep, so a parser or destructor that recursed
    // once per level could run out of stack.
    const std::string deepArray = std::string(200000, '[') + std::string(200000, ']');
    // Text that does not parse and valid JSON whose top level is not an object are reported
    // differently. The junk string is given its length of 10 because it contains a zero byte,
    // where a plain C string would end.
    const struct {
        const char* name;
        std::string content;
        const char* reported;  // part of the error text
    } cases[] = {
        {"not JSON", "{\"Quality\": 3,", "not valid JSON"},
        {"empty file", "", "not valid JSON"},
        {"binary junk", std::string("\x01\xff\x00garbage", 10), "not valid JSON"},
        {"array", "[1, 2, 3]", "instead of an object"},
        {"number", "42", "instead of an object"},
        {"200,000 nested arrays", deepArray, "instead of an object"},
        {"200,000 unclosed arrays", std::string(200000, '['), "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the copy set aside by the previous case. If it stayed, the next one would
        // have to go under another name and the checks on aside() would read the old file.
        fs::remove_all(folder_);
        prepare(c.content);

        LogCapture log;
        Preferences prefs(folder_);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.reported));
        EXPECT_TRUE(log.contains(LogLevel::Error, file().string())) << "the message names the file";
        EXPECT_TRUE(log.contains(LogLevel::Error, aside().string())) << "and where it went";
        EXPECT_EQ(log.entries().size(), 1u);
        EXPECT_FALSE(prefs.hasKey("Quality"));
        EXPECT_FALSE(fs::exists(file())) << "the next start does not meet the same file";
        EXPECT_EQ(readFile(aside()), c.content) << "the unusable file is kept byte for byte";

        LogCapture nextStart;
        // The bad file has been moved away, so a second start finds no file and has nothing to
        // report.
        EXPECT_FALSE(Preferences(folder_).hasKey("Quality"));
        EXPECT_TRUE(nextStart.entries().empty());

        prefs.setInt("Quality", 1);
        EXPECT_EQ(Preferences(folder_).getInt("Quality"), 1);
        prefs.setInt("Quality", 2);  // later writes do not touch the kept copy
        EXPECT_EQ(readFile(aside()), c.content);
    }
}

TEST_F(PreferencesTest, DeeplyNestedEntryIsSkippedWithoutWalkingIt) {
    // Here the file as a whole is usable and only one value is nested too deeply to walk, so the
    // entry is skipped while its neighbour loads.
    prepare(str("{\"Quality\": 2, \"Deep\": ", std::string(200000, '['), std::string(200000, ']'), "}"));
    LogCapture log;
    Preferences prefs(folder_);
    EXPECT_EQ(prefs.getInt("Quality"), 2);
    EXPECT_FALSE(prefs.hasKey("Deep"));
    // The outermost array holds just one element, the next array. The message describes that level
    // alone instead of printing the full nesting.
    EXPECT_TRUE(log.contains(LogLevel::Error, "\"Deep\" holds array of 1 entry, not an integer"));
}

TEST_F(PreferencesTest, BadEntriesAreSkippedGoodOnesLoad) {
    // Big and Small lie one step outside the 32-bit range, while Max and Min are its very ends and
    // must load. Whole is refused although 3.0 equals an integer, because it is written as a
    // floating-point number.
    prepare(R"({"Quality": 2, "Name": "fast", "Ratio": 0.5, "Flag": true, "List": [1], "None": null,
                "Big": 2147483648, "Small": -2147483649, "Huge": 18446744073709551615,
                "Max": 2147483647, "Min": -2147483648, "Whole": 3.0})");
    LogCapture log;
    Preferences prefs(folder_);
    EXPECT_EQ(prefs.getInt("Quality"), 2);
    EXPECT_EQ(prefs.getInt("Max"), 2147483647);
    EXPECT_EQ(prefs.getInt("Min"), -2147483647 - 1);
    for (const char* bad : {"Name", "Ratio", "Flag", "List", "None", "Big", "Small", "Huge", "Whole"}) {
        EXPECT_FALSE(prefs.hasKey(bad)) << bad;
        EXPECT_TRUE(log.contains(LogLevel::Error, str("\"", bad, "\""))) << "no message for " << bad;
    }
    EXPECT_TRUE(log.contains(LogLevel::Error, "not an integer"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "32-bit"));
    // One message for each of the nine names in the list above, and none for the three good
    // entries.
    EXPECT_EQ(log.count(LogLevel::Error), 9u);

    // Writing would drop the skipped entries, so the original is moved aside first.
    const std::string original = readFile(file());
    prefs.setInt("GamePadP1", 1);
    EXPECT_EQ(readFile(aside()), original);
    // The entries that loaded are written back together with the new one, so skipping bad entries
    // does not cost the good ones.
    const Preferences reloaded(folder_);
    EXPECT_EQ(reloaded.getInt("Quality"), 2);
    EXPECT_EQ(reloaded.getInt("GamePadP1"), 1);
}

TEST_F(PreferencesTest, EarlierCorruptCopiesAreNeverOverwritten) {
    fs::create_directories(folder_);
    // The usual name for the copy is already taken before the store starts, so the second bad file
    // has to go under a numbered name.
    writeFile(aside(), "first broken file");
    prepare("second broken file");
    {
        LogCapture log;
        Preferences prefs(folder_);
        prefs.setInt("Quality", 1);
    }
    EXPECT_EQ(readFile(aside()), "first broken file");
    EXPECT_EQ(readFile(folder_ / "preferences.json.corrupt.1"), "second broken file");
}

TEST_F(PreferencesTest, SaveFailureIsReportedNotHidden) {
    // The folder path is taken by a plain file, so neither the folder nor the file can exist.
    writeFile(folder_, "in the way");
    LogCapture log;
    Preferences prefs(folder_);
    // setInt() saves at once. The save fails here, but the value must stay in memory.
    prefs.setInt("Quality", 3);
    EXPECT_TRUE(log.contains(LogLevel::Error, "cannot save"));
    EXPECT_TRUE(log.contains(LogLevel::Error, folder_.string()));
    EXPECT_EQ(prefs.getInt("Quality"), 3) << "the value still holds for this run";

    log.clear();
    // An explicit save tries again and reports again. The log was cleared just before, so the one
    // error counted belongs to this call.
    EXPECT_FALSE(prefs.save());
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_EQ(readFile(folder_), "in the way");

    LogCapture nestedLog;
    EXPECT_FALSE(Preferences(folder_ / "deeper").save());
    EXPECT_TRUE(nestedLog.contains(LogLevel::Error, "cannot save"));
}

TEST_F(PreferencesTest, KeyThatIsNotUtf8DoesNotBlockOtherValues) {
    Preferences prefs(folder_);
    // The byte 0xff cannot occur in UTF-8, so this key has no valid form in a JSON file. The test
    // asks only that the other key is still saved.
    prefs.setInt("bad\xff", 1);
    prefs.setInt("Quality", 2);
    EXPECT_EQ(Preferences(folder_).getInt("Quality"), 2);
}

TEST_F(PreferencesTest, SaveCreatesTheFolderAndSucceeds) {
    // Neither level of the folder exists yet, and no value is set: save() has to create both and
    // write a file even for an empty store.
    Preferences prefs(folder_ / "a" / "b");
    EXPECT_TRUE(prefs.save());
    EXPECT_TRUE(fs::is_regular_file(folder_ / "a" / "b" / "preferences.json"));
}

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value clears the variable, while an empty string sets it to empty.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, because the pointer from getenv() may no longer
        // be valid after the variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set before, so it is cleared again rather
        // than left as an empty string.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PreferencesFolder, DefaultFolderFollowsEnvironmentInOrder) {
    // Null means the variable is not set. The first usable one wins: an empty override counts as
    // absent, a relative XDG path is passed over, and with nothing set the current folder is used.
    const struct {
        const char* config;
        const char* xdg;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"/tmp/override", "/xdg", "/home/me", "/tmp/override"},
        {nullptr, "/xdg", "/home/me", "/xdg/sandbox"},
        {"", "/xdg", "/home/me", "/xdg/sandbox"},
        {nullptr, nullptr, "/home/me", "/home/me/.config/sandbox"},
        {nullptr, "relative/xdg", "/home/me", "/home/me/.config/sandbox"},
        {nullptr, nullptr, nullptr, fs::current_path()},
    };
    for (const auto& c : cases) {
        // The three guards end with each round, so every case starts from the process's own
        // environment.
        ScopedEnv config("SANDBOX_CONFIG_DIR", c.config);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(defaultPreferencesFolder(), c.expected);
    }
}

TEST_F(PreferencesTest, ProcessWideStoreCanBeRedirected) {
    setPreferencesFolder(folder_);
    preferences().setInt("CameraIndex0", 2);
    EXPECT_EQ(preferences().folder(), folder_);
    // A separate store on the same folder finds the value, so the shared store wrote it to the
    // redirected place.
    EXPECT_EQ(Preferences(folder_).getInt("CameraIndex0"), 2);

    // Values already set do not follow to the new folder; the shared store starts again from what
    // is there, which is nothing.
    setPreferencesFolder(root_ / "other");
    EXPECT_FALSE(preferences().hasKey("CameraIndex0")) << "a fresh store on the new folder";
}

}  // namespace
}  // namespace engine
