/*
 * Turns the command line into options and passes them to RunApp, or answers a usage error or a
 * help request and exits.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const nh::AppOptionsResult parsed = nh::ParseAppOptions(args);
    // Checked before help, so a bad option still gives the usage exit code.
    if (!parsed.error.empty()) {
        std::cerr << "nighthouse: " << parsed.error << "\nTry 'nighthouse --help'.\n";
        return nh::ExitUsage;
    }
    if (parsed.options.help) {
        std::cout << nh::AppUsage();
        return nh::ExitOk;
    }
    return nh::RunApp(parsed.options);
}
