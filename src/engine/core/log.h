#pragma once
// Logging with three levels. Messages go to stderr (and to any active capture),
// so tests can assert on exactly what the game reported.

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace log {

void write(LogLevel level, std::string_view text);
inline void info(std::string_view text) { write(LogLevel::Info, text); }
inline void warning(std::string_view text) { write(LogLevel::Warning, text); }
inline void error(std::string_view text) { write(LogLevel::Error, text); }

// Messages below this level are not printed to stderr (captures still see them).
void setPrintLevel(LogLevel level);

}  // namespace log

// Concatenates any streamable values: str("[", name, "] failed: ", count).
template <class... Args>
std::string str(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

// Records every message written while it lives. Captures may overlap and end
// in any order; each live one sees every message. Set `silence` to keep stderr quiet.
class LogCapture {
public:
    explicit LogCapture(bool silence = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    bool contains(std::string_view text) const;              // any entry containing text
    bool contains(LogLevel level, std::string_view text) const;
    std::size_t count(LogLevel level) const;
    void clear() { entries_.clear(); }

private:
    friend void log::write(LogLevel, std::string_view);
    std::vector<LogEntry> entries_;
    bool silence_;
};

}  // namespace engine
