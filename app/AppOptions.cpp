/*
 * Turns the command line into an AppOptions or a one-line error message, and holds the help text.
 * One pass walks the arguments: each is split into a name and perhaps a value after "=",
 * recognised as a flag or as an option with a value, then checked and stored. The first mistake
 * ends the parse. Only the form of the values is judged here; whether a named scene or file exists
 * shows when the run uses it.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cmath>

namespace nh {

namespace {

// std::from_chars skips no spaces and takes no plus sign, and the test that it stopped at the end
// turns down trailing text: "12x" fails although 12 was read. The type of `out` sets the range, so
// for uint32_t both "-1" and "4294967296" fail.
template <class T>
bool ParseInteger(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end;
}

// Exponents such as "1e3" pass. The finiteness test is needed because std::from_chars also reads
// "inf" and "nan" as numbers.
bool ParseNumber(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end && std::isfinite(out);
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

} // namespace

AppOptionsResult ParseAppOptions(std::span<const std::string_view> args) {
    AppOptionsResult result;
    AppOptions& o = result.options;
    // Returns a copy of the result with the options read so far still in it, so a caller must look
    // at `error` before using them.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-h") {
            o.help = true;
            continue;
        }
        // Only names with two dashes get past here. A lone "-" or an empty argument is reported as
        // unexpected rather than as an unknown option.
        if (!arg.starts_with("--")) {
            if (arg.starts_with("-") && arg.size() > 1) return fail("unknown option " + Quoted(arg));
            return fail("unexpected argument " + Quoted(arg));
        }

        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Splits at the first "=" only, so "--set=key=1" gives the name "--set" and the value
        // "key=1".
        if (const size_t equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }

        // A new option with a value needs its name here and its own branch in the chain below, or
        // its value ends up in dataDir.
        const bool takesValue = name == "--frames" || name == "--seconds" || name == "--scene" ||
                                name == "--data-dir" || name == "--seed" || name == "--check-graph" ||
                                name == "--screenshot" || name == "--record" || name == "--replay" || name == "--set";
        if (!takesValue) {
            if (name != "--headless" && name != "--help" && name != "--keep-log" && name != "--list-types" &&
                name != "--new-game")
                return fail("unknown option " + Quoted(name));
            // "--headless=" fails too: an empty inline value still counts as one given.
            if (inlineValue) return fail("option " + std::string(name) + " takes no value");
            (name == "--headless"     ? o.headless
             : name == "--keep-log"   ? o.keepLog
             : name == "--list-types" ? o.listTypes
             : name == "--new-game"   ? o.newGame
                                      : o.help) = true;
            continue;
        }

        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so "--seed -1" is reported as a
            // bad number, not as an unknown option "-1". The increment keeps the loop from reading
            // it again.
            value = args[++i];
        } else {
            return fail("option " + std::string(name) + " needs a value");
        }

        if (name == "--frames") {
            int64_t frames = 0;
            if (!ParseInteger(value, frames) || frames < 1)
                return fail("--frames needs a whole number of at least 1, not " + Quoted(value));
            o.frames = frames;
        } else if (name == "--seconds") {
            double seconds = 0;
            // The upper bound keeps the frame limit that App.cpp derives from the seconds, about
            // 3e10 at 30 frames a second, well within int64_t.
            if (!ParseNumber(value, seconds) || !(seconds > 0) || seconds > 1e9)
                return fail("--seconds needs a number of seconds greater than 0, not " + Quoted(value));
            o.seconds = seconds;
        } else if (name == "--seed") {
            uint32_t seed = 0;
            if (!ParseInteger(value, seed))
                return fail("--seed needs a whole number from 0 to 4294967295, not " + Quoted(value));
            o.seed = seed;
        } else if (value.empty()) {
            // Empty text is refused for the remaining options because an empty string in
            // AppOptions means "not given". The numeric options above turn it down with their own
            // messages.
            return fail("option " + std::string(name) + " needs a value");
        } else if (name == "--scene") {
            o.scene = value;
        } else if (name == "--check-graph") {
            o.checkGraph = value;
        } else if (name == "--screenshot") {
            o.screenshot = value;
        } else if (name == "--record") {
            o.record = value;
        } else if (name == "--replay") {
            o.replay = value;
        } else if (name == "--set") {
            // Kept as plain text in the order given; the key and value are checked when App.cpp
            // writes them to the settings.
            o.settings.emplace_back(value);
        } else {
            o.dataDir = value;
        }
    }
    // Checked after the loop because the two options can come in either order and the last value
    // of each counts.
    if (!o.record.empty() && o.record == o.replay)
        return fail("--record and --replay name the same file " + Quoted(o.record) + ": the recording would be lost");
    return result;
}

// The 1/30 s step and the 300 frames are written out by hand, so a change to HeadlessDeltaSeconds
// or HeadlessDefaultFrames has to be repeated here.
std::string AppUsage() {
    return "Usage: nighthouse [options]\n"
           "\n"
           "  --headless        run without a window, stepping 1/30 s per frame as fast as possible\n"
           "  --frames N        stop after N frames (headless default: 300)\n"
           "  --seconds S       stop after S seconds of play\n"
           "  --scene NAME      start in scene NAME instead of the build list's first scene\n"
           "  --new-game        go from the start-up past the title menu into a new game on Medium in the\n"
           "                    first free slot (headless runs do this unless they replay a recording)\n"
           "  --data-dir DIR    keep settings and saves in DIR (default: $NIGHTHOUSE_DATA_DIR,\n"
           "                    else $XDG_DATA_HOME/nighthouse, else ~/.local/share/nighthouse)\n"
           "  --seed N          seed the random generator with N (0 to 4294967295)\n"
           "  --check-graph F   check the graph file F, print every error, exit 1 if there are any\n"
           "  --record F        write the input of every frame (and the seed and scene) to the file F\n"
           "  --replay F        play the input recorded in F instead of the keyboard, mouse and pads,\n"
           "                    with its seed (unless --seed) and scene (unless --scene), and stop at\n"
           "                    its end; in the window or headless, the run plays as it was recorded\n"
           "  --keep-log        keep the engine log on in gameplay scenes (they switch it off)\n"
           "  --set KEY=VALUE   write a key of the settings file \"Config\" before playing (repeatable;\n"
           "                    KEY as README.md lists them, VALUE true/false, a whole number or a number)\n"
           "  --list-types      print every component, record and graph task type that data can name\n"
           "  --screenshot F    write the last frame played (frame N with --frames N) to the PNG file F;\n"
           "                    needs a window (F12 in the window saves one to the data folder)\n"
           "  --help            show this text\n";
}

} // namespace nh
