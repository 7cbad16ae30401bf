/*
 * Delivers each log line to stderr and to the live captures. Write is the single path for both: it
 * files the line with the registered captures and then prints it if the switch is on, all under
 * one mutex. Two atomics, the switch and the capture count, let Write and Active decide without
 * locking that nobody wants a line.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "engine/base/StaticResets.h"

namespace nh {

namespace {

std::atomic<bool> enabled{true};
// Follows the size of the Captures() list, so that readers need not lock just to learn whether it
// is empty.
std::atomic<int> captureCount{0};

// Function statics so logging from other static initialisers is safe.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

// Touch the list only while holding LogMutex().
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

} // namespace

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    bool print = enabled.load(std::memory_order_relaxed);
    if (!print && captureCount.load(std::memory_order_relaxed) == 0) return;
    std::lock_guard lock(LogMutex());
    for (LogCapture* capture : Captures()) capture->lines_.push_back({level, std::string(text)});
    if (print) {
        // A string_view need not end in a null, so both pieces are printed with explicit lengths.
        std::string_view name = LevelName(level);
        // One call per line so lines from different threads do not interleave.
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(text.size()),
                     text.data());
    }
}

void Log::SetEnabled(bool value) { enabled.store(value, std::memory_order_relaxed); }

// Gameplay scenes switch the log off; a fresh session starts with it on.
NH_STATIC_RESET(Log, Session, Log::SetEnabled(true));

bool Log::Enabled() { return enabled.load(std::memory_order_relaxed); }

bool Log::Active() {
    return enabled.load(std::memory_order_relaxed) || captureCount.load(std::memory_order_relaxed) > 0;
}

LogCapture::LogCapture() {
    std::lock_guard lock(LogMutex());
    Captures().push_back(this);
    captureCount.fetch_add(1, std::memory_order_relaxed);
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress, so no writer can still be appending to lines_ when the
    // members are destroyed.
    std::lock_guard lock(LogMutex());
    auto& captures = Captures();
    // Erasing by address lets overlapping captures end in any order.
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
    captureCount.fetch_sub(1, std::memory_order_relaxed);
}

// An empty substring matches every line, so it tells whether anything was captured.
bool LogCapture::Contains(std::string_view substring) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& line) { return line.text.find(substring) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view substring) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(substring) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [level](const LogLine& line) { return line.level == level; }));
}

} // namespace nh
