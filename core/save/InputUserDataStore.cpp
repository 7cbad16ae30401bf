/*
 * Lets the input player keep its user data in the settings file. Load and Save each hand it a
 * short-lived ConfigSink, which holds no state and asks SaveFile::GetConfig() on every call, so
 * both work on the same in-memory file.
 */
#include "core/save/InputUserDataStore.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyValueSink.h"

namespace {

// The settings file as the input player reads and writes its user data: one string per key.
class ConfigSink final : public nh::KeyValueSink {
public:
    void SetString(std::string_view key, std::string value) override { SaveFile::GetConfig().Save(key, value); }
    std::optional<std::string> GetString(std::string_view key) const override {
        nh::KeyValueFile& config = SaveFile::GetConfig();
        const std::string type = config.TypeOf(key);
        // An absent key is normal and passes quietly, while a key of another type, such as a
        // number, is logged; the caller gets nullopt for both.
        if (type.empty()) return std::nullopt;
        std::string value;
        if (type != "string" || !config.TryLoad(key, value)) {
            nh::Log::Error(Describe(), ": ", key, ": expected a string, found ", type,
                           "; the configured maps are kept");
            return std::nullopt;
        }
        return value;
    }
    std::string Describe() const override { return SaveFile::GetConfig().name(); }
};

} // namespace

void InputUserDataStore::Load(nh::World& world) {
    ConfigSink sink;
    nh::InputSystem::Of(world).player().LoadUserData(sink);
}

void InputUserDataStore::Save(nh::World& world) {
    ConfigSink sink;
    nh::InputSystem::Of(world).player().SaveUserData(sink);
    // SetString changes only the file in memory; without this sync the maps would not reach the
    // disk.
    SaveFile::SyncConfig();
}
