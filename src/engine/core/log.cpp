/*
 * Sends each message to every live capture, then to stderr unless a capture silences it or its
 * level is below the print level. Captures add themselves to a shared list when constructed and
 * leave it when destroyed.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
std::vector<LogCapture*>& captures() {
    // Built on first use, so logging works even during the initialization of other static objects.
    static std::vector<LogCapture*> list;
    return list;
}
LogLevel g_printLevel = LogLevel::Info;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

namespace log {

void write(LogLevel level, std::string_view text) {
    bool silenced = false;
    for (LogCapture* c : captures()) {
        c->entries_.push_back({level, std::string(text)});
        // One silencing capture is enough to keep stderr quiet, but the loop goes on so the
        // remaining captures still record the message.
        silenced = silenced || c->silence_;
    }
    if (!silenced && level >= g_printLevel) {
        // A string_view need not end in a null character, so the length is passed explicitly.
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
    }
}

void setPrintLevel(LogLevel level) { g_printLevel = level; }

}  // namespace log

LogCapture::LogCapture(bool silence) : silence_(silence) { captures().push_back(this); }

// Erased by address and not popped from the end, since captures may end in any order.
LogCapture::~LogCapture() { std::erase(captures(), this); }

bool LogCapture::contains(std::string_view text) const {
    for (const auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (const auto& e : entries_)
        if (e.level == level && e.text.find(text) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::count(LogLevel level) const {
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (e.level == level) ++n;
    return n;
}

}  // namespace engine
