#include "engine/data/ResourceCache.h"
#include "engine/ui/Font.h"

namespace nh {
namespace {

// Fonts that scene data names: a family, found as Font::Find finds it.
[[maybe_unused]] const bool fontLoader = [] {
    ResourceCache<Font>::Shared().SetLoader(
        [](std::string_view family, std::string& error) { return Font::Find(family, error); });
    return true;
}();

} // namespace
} // namespace nh
