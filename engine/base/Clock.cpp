/*
 * Supplies wall time and monotonic time, each from a replaceable source function or, when none is
 * set, from the system clock. The readers check the source on every call, so setting or resetting
 * one takes effect at once.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace nh {

namespace {

// A local static is built on first use, so a source can be set even during static initialisation
// elsewhere.
std::function<int64_t()>& WallSource() {
    static std::function<int64_t()> source;
    return source;
}

std::function<double()>& RealSource() {
    static std::function<double()> source;
    return source;
}

// Taken at static initialisation, so seconds count from program start and not from the first
// query.
const std::chrono::steady_clock::time_point ProcessStart = std::chrono::steady_clock::now();

} // namespace

int64_t WallClock::NowMilliseconds() {
    if (WallSource()) return WallSource()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int WallClock::Millisecond() {
    int64_t ms = NowMilliseconds() % 1000;
    // The remainder keeps the sign of the dividend: -1 ms gives -1, which becomes 999.
    return static_cast<int>(ms < 0 ? ms + 1000 : ms);
}

DateTime WallClock::Now() {
    int64_t ms = NowMilliseconds();
    // Floor division, so times before the epoch still split into whole seconds and 0..999 ms.
    int64_t seconds = ms / 1000;
    int64_t rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // If the conversion fails, the result is the default DateTime, midnight on 1 January 1970.
    if (!localtime_r(&t, &local)) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,         local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(rest)};
}

void WallClock::SetSource(std::function<int64_t()> source) { WallSource() = std::move(source); }

void WallClock::ResetSource() { WallSource() = nullptr; }

double RealClock::Seconds() {
    if (RealSource()) return RealSource()();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - ProcessStart).count();
}

void RealClock::SetSource(std::function<double()> source) { RealSource() = std::move(source); }

void RealClock::ResetSource() { RealSource() = nullptr; }

} // namespace nh
