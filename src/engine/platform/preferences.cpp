/*
 * Keeps a map of integers in memory and mirrors it to a JSON file. The constructor reads the file
 * once; from then on lookups use the map alone, and a change rewrites the whole file through
 * save(), which fills a temporary file and renames it over the real one. load() skips entries it
 * cannot use and sets fileHasUnreadParts_, which makes the next save() move the old file aside
 * before writing. File problems go to the log. The process-wide store at the end is created on
 * first use or put in place by setPreferencesFolder().
 */
#include "engine/platform/preferences.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "[Preferences] ";

std::string quoted(const fs::path& path) { return str("'", path.string(), "'"); }

#if defined(_WIN32)

bool writeDurably(const fs::path& path, const std::string& text, std::string& failure) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // A failed open, write or flush each leaves the stream in a failed state, so one test after
    // the flush covers all three.
    if (!out) {
        failure = "write failed";
        return false;
    }
    return true;
}

// Does nothing here; it lets save() follow the same steps on every platform.
void syncFolder(const fs::path&) {}

#else

bool writeDurably(const fs::path& path, const std::string& text, std::string& failure) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = std::strerror(errno);
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    // write() may take fewer bytes than it was given, so the loop moves on by what was taken: with
    // 100 bytes and a first result of 60, the next call starts at byte 60 with 40 left. Empty text
    // skips the loop and leaves an empty file.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A signal interrupted the call before it wrote anything, so the same range is tried
            // again.
            if (errno == EINTR) continue;
            // errno is turned into text before close(), which could change it.
            failure = std::strerror(errno);
            ::close(fd);
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Without fsync the rename can reach the disk before the data, which is the torn file that
    // the rename is meant to rule out.
    if (::fsync(fd) != 0) {
        failure = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // close() can still report a delayed write error, so save() must not rename the file until
    // this has succeeded.
    if (::close(fd) != 0) {
        failure = std::strerror(errno);
        return false;
    }
    return true;
}

// Makes the rename itself durable; failing here loses nothing that was not already at risk.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#endif

// A description of a JSON value for messages: its kind and, for a scalar, the value itself. An
// array or object is only counted: printing it would walk however deep the file nests.
std::string describe(const nlohmann::json& value) {
    if (value.is_array() || value.is_object()) {
        return str(value.type_name(), " of ", value.size(), value.size() == 1 ? " entry" : " entries");
    }
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Text of 41 bytes or more becomes its first 37 plus three dots, so at most 40 reach the
    // message.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return str(value.type_name(), " ", text);
}

}  // namespace

// load() runs in the body because it needs folder_ and an empty values_ to be in place.
Preferences::Preferences(fs::path folder) : folder_(std::move(folder)) { load(); }

int Preferences::getInt(const std::string& key, int defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Preferences::setInt(const std::string& key, int value) {
    values_[key] = value;
    save();
}

void Preferences::deleteKey(const std::string& key) {
    if (values_.erase(key) != 0) save();
}

void Preferences::deleteAll() {
    values_.clear();
    save();
}

void Preferences::load() {
    const fs::path file = filePath();
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) return;  // nothing stored yet

    std::ifstream in(file, std::ios::binary);
    std::string text;
    // A directory can open as a stream on some systems, so it is tested for separately and its
    // content is not read.
    if (in.is_open() && !fs::is_directory(status)) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const bool unreadable = !in.is_open() || fs::is_directory(status) || in.bad();
    // Closed before setFileAside() renames the file, since Windows can refuse to rename a file
    // that is open.
    in.close();
    if (unreadable) {
        setFileAside("cannot be read");
        return;
    }

    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        setFileAside(str("is not valid JSON (", e.what(), ")"));
        return;
    }
    if (!document.is_object()) {
        setFileAside(str("holds ", describe(document), " instead of an object of integers"));
        return;
    }

    for (const auto& [key, value] : document.items()) {
        bool inRange = false;
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // kind gets its own range test. 4294967295 is compared as a 64-bit value and rejected; the
        // cast to int alone would turn it into -1.
        if (value.is_number_unsigned()) {
            inRange = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
        } else if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            inRange = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        } else {
            // Floating-point numbers end up here too, 3.0 included, as do integers too large for
            // 64 bits, which the parser turns into floating point.
            log::error(str(kTag, quoted(file), ": \"", key, "\" holds ", describe(value),
                           ", not an integer; skipped"));
            fileHasUnreadParts_ = true;
            continue;
        }
        if (!inRange) {
            log::error(str(kTag, quoted(file), ": \"", key, "\" holds ", value.dump(),
                           ", outside the 32-bit integer range; skipped"));
            fileHasUnreadParts_ = true;
            continue;
        }
        // The range tests above make this narrowing exact.
        values_[key] = static_cast<int>(value.get<std::int64_t>());
    }
}

// Moves the file to the first free name and returns that name, or returns nothing and fills
// failure, leaving the file where it was. Logging is left to the callers, which word the outcome
// differently.
std::optional<fs::path> Preferences::renameFileAside(std::string& failure) {
    const fs::path file = filePath();
    // Never replace an earlier copy: it may hold what this one lost.
    std::error_code ec;
    fs::path aside = folder_ / (std::string(kFileName) + kCorruptSuffix);
    // symlink_status looks at a link itself, so even a link to nowhere counts as a taken name.
    // Names are tried in order: preferences.json.corrupt, then preferences.json.corrupt.1, then
    // preferences.json.corrupt.2.
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = folder_ / str(kFileName, kCorruptSuffix, ".", n);
    }
    fs::rename(file, aside, ec);
    if (ec) {
        failure = str("cannot move it aside to ", quoted(aside), ": ", ec.message());
        return std::nullopt;
    }
    return aside;
}

// A file with nothing usable in it goes aside at once, so a later fault before the first write
// cannot leave the same file in the way of every start after it.
void Preferences::setFileAside(const std::string& problem) {
    const fs::path file = filePath();
    std::string failure;
    if (const auto aside = renameFileAside(failure)) {
        log::error(str(kTag, quoted(file), " ", problem, "; moved aside to ", quoted(*aside),
                       "; starting with no stored preferences"));
        return;
    }
    log::error(str(kTag, quoted(file), " ", problem, "; ", failure,
                   "; starting with no stored preferences and not writing over it"));
    // The file is still in place, so the flag makes the next save() try the move again before it
    // writes.
    fileHasUnreadParts_ = true;
}

// Decides whether save() may go on: true means nothing is left at the file's path, false means the
// old file is still there and must not be replaced.
bool Preferences::moveUnreadableFileAside() {
    const fs::path file = filePath();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return true;  // already gone: nothing to keep
    std::string failure;
    const auto aside = renameFileAside(failure);
    if (!aside) {
        log::error(str(kTag, "cannot save over unreadable ", quoted(file), ": ", failure));
        return false;
    }
    log::warning(str(kTag, "moved partly unreadable ", quoted(file), " aside to ", quoted(*aside)));
    return true;
}

// Builds the file from values_ every time. A failure leaves values_ untouched, so the next
// successful save also writes the changes that did not reach the disk before.
bool Preferences::save() {
    const fs::path file = filePath();
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // create_directories() returns false for a folder that already exists, so success is judged by
    // ec and by the folder being there, not by the return value.
    if (ec || !fs::is_directory(folder_, ec)) {
        log::error(str(kTag, "cannot save ", quoted(file), ": folder ", quoted(folder_),
                       " cannot be created", ec ? str(" (", ec.message(), ")") : std::string()));
        return false;
    }
    if (fileHasUnreadParts_) {
        if (!moveUnreadableFileAside()) return false;
        // Cleared only once the move has succeeded; otherwise a second save would replace a file
        // that still holds unread entries.
        fileHasUnreadParts_ = false;
    }

    // Starts as an object so that an empty store is written as {} and not as null, which load()
    // would reject.
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values_) document[key] = value;
    // A key that is not UTF-8 is written with replacement characters rather than failing the
    // whole write and losing every other value with it.
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    // The temporary file lives beside the real one so the rename never crosses file systems.
    const fs::path temporary = folder_ / (std::string(kFileName) + ".tmp");
    std::string failure;
    if (!writeDurably(temporary, text, failure)) {
        fs::remove(temporary, ec);
        log::error(str(kTag, "cannot save ", quoted(file), ": writing ", quoted(temporary), " failed (",
                       failure, ")"));
        return false;
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        // The message is copied first because remove() overwrites ec.
        const std::string reason = ec.message();
        fs::remove(temporary, ec);
        log::error(str(kTag, "cannot save ", quoted(file), ": replacing it failed (", reason, ")"));
        return false;
    }
    // Comes after the rename, since the changed folder entry is what it flushes. Its outcome does
    // not affect the result.
    syncFolder(folder_);
    return true;
}

fs::path defaultPreferencesFolder() {
    // An unset variable and an empty one are treated alike: both fall through to the next choice.
    const auto env = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    };
    if (const std::string dir = env("SANDBOX_CONFIG_DIR"); !dir.empty()) return fs::path(dir);
    // Relative XDG paths are invalid by that convention and are ignored.
    if (const std::string xdg = env("XDG_CONFIG_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "sandbox";
    }
    if (const std::string home = env("HOME"); !home.empty()) return fs::path(home) / ".config" / "sandbox";
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    // current_path() can fail, for example when the working directory has been deleted.
    return ec ? fs::path(".") : here;
}

namespace {

// A function-local static is built on the first call, so the pointer is ready even if other static
// initialisers ask for it.
std::unique_ptr<Preferences>& processPreferences() {
    static std::unique_ptr<Preferences> instance;
    return instance;
}

}  // namespace

Preferences& preferences() {
    auto& instance = processPreferences();
    // The default folder is looked up only here, so calling setPreferencesFolder() before the
    // first use means its file is not read.
    if (!instance) instance = std::make_unique<Preferences>(defaultPreferencesFolder());
    return *instance;
}

void setPreferencesFolder(fs::path folder) {
    // The new store is built and loaded before the assignment destroys the old one.
    processPreferences() = std::make_unique<Preferences>(std::move(folder));
}

}  // namespace engine
