#pragma once

#include <cstdint>
#include <functional>

namespace nh {

// Local calendar time, month and day from 1.
struct DateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The wall clock, replaceable so tests can pin the time of day and the millisecond some game
// code reseeds from.
class WallClock {
public:
    // Milliseconds since the Unix epoch.
    static int64_t NowMilliseconds();
    // The millisecond of the current second, 0..999.
    static int Millisecond();
    static DateTime Now();
    // The source returns milliseconds since the Unix epoch.
    static void SetSource(std::function<int64_t()> source);
    static void ResetSource();
};

// Monotonic real time for the frame loop: seconds since the process started. Replaceable so
// tests can drive real time by hand.
class RealClock {
public:
    static double Seconds();
    static void SetSource(std::function<double()> source);
    static void ResetSource();
};

} // namespace nh
