#pragma once
// The player's stored integer choices (gamepad per player, quality level, camera preset), kept in
// one JSON object in "preferences.json" under a configuration folder.
//
// Every change is written at once and atomically (temporary file, fsync, rename), so a crash
// leaves either the old file or the new one. A file with nothing usable in it (unreadable, not
// JSON, not an object) is moved aside to "preferences.json.corrupt" at once with one message, and
// the store starts empty; a file with some bad entries keeps its good ones and is moved aside
// before the first write. Nothing a file held is ever overwritten. Not thread-safe: use it from the main thread.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace engine {

class Preferences {
public:
    static constexpr const char* kFileName = "preferences.json";
    static constexpr const char* kCorruptSuffix = ".corrupt";

    // Loads folder/preferences.json if present; the folder is created on the first write.
    explicit Preferences(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path filePath() const { return folder_ / kFileName; }

    // The stored value, or defaultValue when key is absent.
    int getInt(const std::string& key, int defaultValue = 0) const;
    // Stores value and writes the file; a failed write is logged (the value stays in memory).
    void setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    // Removes key (writing the file when it was present).
    void deleteKey(const std::string& key);
    // Removes every key and writes the empty store.
    void deleteAll();

    // Writes the whole store; false (and an error in the log) when it could not be written.
    bool save();

private:
    void load();
    bool moveUnreadableFileAside();
    void setFileAside(const std::string& problem);
    std::optional<std::filesystem::path> renameFileAside(std::string& failure);

    std::filesystem::path folder_;
    std::map<std::string, int> values_;
    bool fileHasUnreadParts_ = false;  // the file on disk holds more than values_ does
};

// SANDBOX_CONFIG_DIR if set, else $XDG_CONFIG_HOME/sandbox, else $HOME/.config/sandbox, else the
// current directory.
std::filesystem::path defaultPreferencesFolder();

// The process-wide store, created on defaultPreferencesFolder() at first use.
Preferences& preferences();
// Replaces the process-wide store with one on folder (references from preferences() dangle).
void setPreferencesFolder(std::filesystem::path folder);

}  // namespace engine
