/*
 * Loads text files from texts/ and registers the loader with the shared ResourceCache for
 * TextAsset. Load asks that cache, which has LoadTextAsset to turn a name into a checked path,
 * read the file and normalise its line ends.
 */
#include "engine/data/TextAsset.h"

#include "engine/base/Format.h"
#include "engine/data/ResourceCache.h"

namespace nh {
namespace {

// Line ends become "\n" alone, so a file saved on any system splits into the same lines.
std::string NormalisedLineEnds(std::string_view raw) {
    // Only a mark at the very start is dropped.
    if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    std::string text;
    // The result is never longer than the input, so one reservation is enough.
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            // Skipping the "\n" of a pair keeps it from counting twice: "a\r\nb\rc" becomes
            // "a\nb\nc".
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            text += raw[i];
        }
    }
    return text;
}

std::shared_ptr<TextAsset> LoadTextAsset(std::string_view name, std::string& error) {
    const std::string relative = Str("texts/", name, ".txt");
    if (name.empty() || !Resources::IsSafeRelativePath(relative)) {
        error = Str("text name \"", name, "\" leaves the resource folder");
        return nullptr;
    }
    std::string raw;
    if (!Resources::LoadText(relative, raw, error)) return nullptr;
    auto asset = std::make_shared<TextAsset>();
    asset->name = std::string(name);
    asset->text = NormalisedLineEnds(raw);
    return asset;
}

// Initialising this constant does the registration, so no other code has to call it.
[[maybe_unused]] const bool loader = [] {
    Resources::RegisterKind("text", "texts", ".txt");
    ResourceCache<TextAsset>::Shared().SetLoader(LoadTextAsset);
    return true;
}();

} // namespace

std::shared_ptr<TextAsset> TextAsset::Load(std::string_view name, std::string* error) {
    return ResourceCache<TextAsset>::Shared().Get(name, error);
}

} // namespace nh
