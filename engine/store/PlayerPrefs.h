#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/object/World.h"

namespace nh {

class KeyValueFile;

// Small per-device values that are not part of any saved game (the last blackboard text a graph
// stored, for instance), kept in the plain key-value file "PlayerPrefs" of the data folder. The file
// opens at first use; Set changes memory only and Save writes it, so a run that never saves leaves
// the disk alone.
class PlayerPrefs final : public WorldService {
public:
    static PlayerPrefs& Of(World& world) { return world.Service<PlayerPrefs>(); }

    explicit PlayerPrefs(World&);
    ~PlayerPrefs() override;

    void SetString(std::string_view key, const std::string& value);
    // `defaultValue` when the key is missing or holds another type.
    std::string GetString(std::string_view key, const std::string& defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    // False when the file could not be written (the old one is left whole).
    bool Save();

private:
    KeyValueFile& file() const;
    mutable std::unique_ptr<KeyValueFile> file_;
};

} // namespace nh
