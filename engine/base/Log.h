#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Format.h"

namespace nh {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Lines go to stderr as "[info] text", "[warning] text", "[error] text" while the switch is on.
// Live captures see every line whether or not the switch is on.
class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Several pieces are joined with Str, and only when someone will see the line.
    template <class... Args>
    requires(sizeof...(Args) > 1) static void Info(const Args&... args) {
        if (Active()) Write(LogLevel::Info, Str(args...));
    }
    template <class... Args>
    requires(sizeof...(Args) > 1) static void Warning(const Args&... args) {
        if (Active()) Write(LogLevel::Warning, Str(args...));
    }
    template <class... Args>
    requires(sizeof...(Args) > 1) static void Error(const Args&... args) {
        if (Active()) Write(LogLevel::Error, Str(args...));
    }

    static void Write(LogLevel level, std::string_view text);
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // True when a line written now would be printed or captured.
    static bool Active();
    static std::string_view LevelName(LogLevel level);
};

// Records every log line written while it is alive, for tests. Captures may nest or overlap;
// each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(std::string_view substring) const;
    bool Contains(LogLevel level, std::string_view substring) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

} // namespace nh
