/*
 * Forwards each operation to one KeyValueFile, created on demand and then kept, so reads see
 * values set earlier even before Save hands them to Sync.
 */
#include "engine/store/PlayerPrefs.h"

#include "engine/store/KeyValueFile.h"

namespace nh {

PlayerPrefs::PlayerPrefs(World&) {}
PlayerPrefs::~PlayerPrefs() = default;

KeyValueFile& PlayerPrefs::file() const {
    // Const calls such as HasKey can also be the first use, which is why file_ is mutable.
    if (!file_) file_ = std::make_unique<KeyValueFile>(FileSettings{.name = "PlayerPrefs"});
    return *file_;
}

void PlayerPrefs::SetString(std::string_view key, const std::string& value) { file().Save(key, value); }

std::string PlayerPrefs::GetString(std::string_view key, const std::string& defaultValue) const {
    std::string value = defaultValue;
    return file().TryLoad(key, value) ? value : defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) const { return file().KeyExists(key); }

void PlayerPrefs::DeleteKey(std::string_view key) { file().DeleteKey(key); }

bool PlayerPrefs::Save() { return file().Sync(); }

} // namespace nh
