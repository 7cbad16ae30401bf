#include "core/save/SaveFile.h"

#include "core/save/PendingSlotWrite.h"

#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/object/GameObject.h"
#include "engine/object/Providers.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"

NH_STATIC_RESET(SaveFile, Session, SaveFile::Reset());

#ifndef NH_ACHIEVEMENT_PASSWORD
#error "NH_ACHIEVEMENT_PASSWORD must be set by the build (CMake option of the same name)"
#endif

namespace {

// The build setting is checked here too, so a hand-made build cannot slip in a weaker one.
constexpr std::string_view AchievementPassword = NH_ACHIEVEMENT_PASSWORD;
constexpr bool ValidPassword(std::string_view p) {
    if (p.size() != 22) return false;
    for (char c : p)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}
static_assert(ValidPassword(AchievementPassword), "NH_ACHIEVEMENT_PASSWORD must be 22 letters, digits or underscores");

std::unique_ptr<nh::KeyValueFile> cache;
std::unique_ptr<nh::KeyValueFile> config;
std::unique_ptr<nh::KeyValueFile> achievementProgress;

// The save waiting for its disk write, when the running world has one.
PendingSlotWrite* PendingWrite() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? nh::Providers::Of(*world).Find<PendingSlotWrite>() : nullptr;
}

// Replacing or re-reading the chosen slot drops what memory holds of it: a finished save still
// waiting for its disk write goes to disk first.
void FlushPendingWrite() {
    if (cache)
        if (PendingSlotWrite* pending = PendingWrite()) pending->FlushPendingWrite();
}

std::string SlotName(int slot) {
    if (slot == 2) return "SaveFile2";
    if (slot == 1) return "SaveFile1";
    return "SaveFile";
}

} // namespace

NH_REGISTER(SaveFile, "SaveFile");

void SaveFile::InitializeSaveFiles() {
    nh::Log::Info("Try to Initialize Save File");
    if (initialized) return;
    cacheSettings = {};
    cacheSettings.name = "SaveFile";
    // A slot that is only chosen, or that a load refuses, stays as it is; a save over it keeps the
    // damaged file as a backup.
    cacheSettings.keepDamagedUntilSync = true;
    configSettings = {};
    configSettings.name = "Config";
    achievementCacheSettings = {};
    achievementCacheSettings.name = "AchievementProgress";
    achievementCacheSettings.encryption = nh::StoreEncryption::Aes256Gcm;
    achievementCacheSettings.password = std::string(AchievementPassword);
    nh::Log::Info("Initialized Save File Complete");
    initialized = true;
}

nh::KeyValueFile& SaveFile::GetConfig() {
    if (!initialized) InitializeSaveFiles();
    if (!config) config = std::make_unique<nh::KeyValueFile>(configSettings);
    return *config;
}

nh::KeyValueFile& SaveFile::GetAchievementFile() {
    if (!initialized) InitializeSaveFiles();
    if (!achievementProgress) achievementProgress = std::make_unique<nh::KeyValueFile>(achievementCacheSettings);
    return *achievementProgress;
}

void SaveFile::SetCache(int slot) {
    if (!initialized) InitializeSaveFiles();
    nh::Log::Info("About to set fileSlot: ", slot);
    const std::string name = SlotName(slot);
    FlushPendingWrite();
    cacheSettings.name = name;
    Current = name;
    cache = std::make_unique<nh::KeyValueFile>(cacheSettings);
}

nh::KeyValueFile& SaveFile::GetCache() {
    if (!cache || Current.empty()) SetCache(0);
    return *cache;
}

void SaveFile::SyncCache_Save() {
    nh::Log::Info("&&&& SYNC CACHE SAVE");
    GetCache().Sync();
}

void SaveFile::SyncCache_Save(const std::function<void()>& done) {
    SyncCache_Save();
    if (done) done();
}

void SaveFile::SyncCache_Load() {
    if (!initialized) InitializeSaveFiles();
    if (Current.empty()) {
        // No slot chosen yet: the slot GetCache would choose.
        GetCache().Sync();
        return;
    }
    FlushPendingWrite();
    cacheSettings.name = Current;
    cache = std::make_unique<nh::KeyValueFile>(cacheSettings);
    cache->Sync();
}

bool SaveFile::CheckSlot(std::string& error) {
    if (!initialized) InitializeSaveFiles();
    if (Current.empty()) SetCache(0);
    nh::FileSettings settings = cacheSettings;
    settings.name = Current;
    std::string problem;
    switch (nh::KeyValueFile::Inspect(settings, &problem)) {
    case nh::StoreOpenResult::Opened:
    case nh::StoreOpenResult::Missing: return true;
    case nh::StoreOpenResult::Damaged:
    case nh::StoreOpenResult::Unreadable: break;
    }
    error = "Save slot '" + Current + "' (" + settings.FullPath() + ") cannot be loaded: " + problem +
            "; the slot is left as it is";
    return false;
}

void SaveFile::SyncConfig() { GetConfig().Sync(); }
void SaveFile::ForceSyncConfig() { GetConfig().Sync(); }
void SaveFile::SyncAchievement() { GetAchievementFile().Sync(); }

nh::Routine SaveFile::SaveConfigDelay() {
    nh::Log::Info("@@@ Save Config Delay");
    co_await nh::WaitRealSeconds(4.0f);
    SyncConfig();
}

nh::Routine SaveFile::SaveAchievementDelay() {
    nh::Log::Info("@@@ Save Achievement Delay");
    co_await nh::WaitRealSeconds(4.0f);
    SyncAchievement();
}

void SaveFile::SyncConfig_Load() {}
void SaveFile::SyncConfig_Load(const std::function<void()>& done) {
    if (done) done();
}
void SaveFile::SyncAchievements_Load() {}
void SaveFile::SyncAchievements_Load(const std::function<void()>& done) {
    if (done) done();
}

bool SaveFile::LoadMostRecentSaveData() { return false; }
std::string SaveFile::GetSaveKeyName(std::string_view, std::string_view) { return {}; }

bool SaveFile::FileExists(std::string_view fileName) {
    if (!initialized) InitializeSaveFiles();
    return nh::KeyValueFile::FileExists(fileName);
}

void SaveFile::DeleteFile(std::string_view fileName) {
    // A save of this file still waiting for its write would bring the file back.
    if (PendingSlotWrite* pending = PendingWrite()) pending->CancelPendingWrite(fileName);
    nh::KeyValueFile::DeleteFile(fileName);
    // What memory holds of the deleted slot goes with it, so a later sync cannot restore it either.
    if (cache && fileName == Current) cache = std::make_unique<nh::KeyValueFile>(cacheSettings);
}

void SaveFile::Reset() {
    cache.reset();
    config.reset();
    achievementProgress.reset();
    Current.clear();
    initialized = false;
    cacheSettings = {};
    configSettings = {};
    achievementCacheSettings = {};
}

void SaveFile::Awake() {
    if (SaveFile* existing = instance.Get(); existing && existing != this) {
        nh::Log::Info("Destroy SaveFile");
        world().Destroy(gameObject());
        return;
    }
    instance = this;
    transform().SetParent(nullptr);
    world().DontDestroyOnLoad(gameObject());
}
