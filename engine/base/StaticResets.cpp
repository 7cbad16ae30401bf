/*
 * Holds the registered resets in one list, which Add appends to and the reset calls walk from
 * front to back.
 */
#include "engine/base/StaticResets.h"

#include <string>
#include <utility>
#include <vector>

namespace nh {

namespace {
struct Entry {
    std::string name;
    StaticResets::Kind kind;
    std::function<void()> reset;
};
// Built on first use: registrations run during static initialisation, in any order of files.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

bool StaticResets::Add(std::string_view name, Kind kind, std::function<void()> reset) {
    // A repeated name is kept as a second entry, and both run.
    Entries().push_back({std::string(name), kind, std::move(reset)});
    return true;
}

void StaticResets::ResetAll() {
    // A reset must not call Add: growing the vector would invalidate this loop's iterators.
    for (const Entry& entry : Entries()) entry.reset();
}

void StaticResets::ResetGame() {
    for (const Entry& entry : Entries())
        if (entry.kind == Kind::Game) entry.reset();
}

bool StaticResets::Has(std::string_view name) {
    for (const Entry& entry : Entries())
        if (entry.name == name) return true;
    return false;
}

} // namespace nh
