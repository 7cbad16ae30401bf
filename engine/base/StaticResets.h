#pragma once

#include <functional>
#include <string_view>
#include <tuple>

namespace nh {

// The program's mutable statics (singleton instances, counters, flags, cached references) put back as a fresh
// process has them. Each registers its reset once, next to its declaration, as one of two kinds:
// - Game: a game's own state (counters, carried reserves, per-run lists): a new game starts without it;
// - Session: the session's state (settings, platform switches, the chosen difficulty, singletons of objects
//   that live across scenes): a new game keeps it; only a fresh start of the program puts it back.
// ResetAll runs every reset (the start of a run of the game, and each test's fixture); ResetGame only the
// Game kind (a new game within a session).
//
// In a .cpp, at namespace scope (Id is any identifier unique in the program):
//   NH_STATIC_RESET(PlatformStartUp, Session, PlatformStartUp::instance = nullptr);
//   NH_STATIC_RESTORE(BearTrap, Game, BearTrap::SpawnedTraps);   // back to the value the program started with
// A header whose statics have no .cpp of their own registers with NH_STATIC_RESTORE_IN_HEADER.
class StaticResets {
public:
    enum class Kind { Game, Session };

    // Adds a reset under `name` (for diagnostics); returns true to initialise a static flag.
    static bool Add(std::string_view name, Kind kind, std::function<void()> reset);
    // Every reset, in registration order: the program's statics as a fresh process has them.
    static void ResetAll();
    // The Game resets only: what a new game within the session starts without.
    static void ResetGame();
    // Whether a reset is registered under `name`.
    static bool Has(std::string_view name);

    // A reset that puts `statics` back to the values they hold now (at static initialisation: their start).
    template <class... T>
    static std::function<void()> RestoreStart(T&... statics) {
        return [&statics..., start = std::make_tuple(statics...)] { std::tie(statics...) = start; };
    }
};

} // namespace nh

#define NH_STATIC_RESET(Id, K, ...)                                                                                    \
    [[maybe_unused]] static const bool nhStaticReset_##Id =                                                            \
        ::nh::StaticResets::Add(#Id, ::nh::StaticResets::Kind::K, [] { __VA_ARGS__; })
#define NH_STATIC_RESTORE(Id, K, ...)                                                                                  \
    [[maybe_unused]] static const bool nhStaticReset_##Id =                                                            \
        ::nh::StaticResets::Add(#Id, ::nh::StaticResets::Kind::K, ::nh::StaticResets::RestoreStart(__VA_ARGS__))
#define NH_STATIC_RESTORE_IN_HEADER(Id, K, ...)                                                                        \
    [[maybe_unused]] inline const bool nhStaticReset_##Id =                                                            \
        ::nh::StaticResets::Add(#Id, ::nh::StaticResets::Kind::K, ::nh::StaticResets::RestoreStart(__VA_ARGS__))
