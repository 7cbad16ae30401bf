#include "engine/store/KeyValueFile.h"

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/store/StoreContext.h"
#include "engine/store/StoreFileSystem.h"
#include "engine/store/StoreFormat.h"

namespace nh {

using Json = nlohmann::json;

namespace {

// Each key holds {"t": type name, "v": value}; the document is one object of keys.
bool IsWellFormed(const Json& document) {
    if (!document.is_object()) return false;
    for (const auto& [key, entry] : document.items()) {
        if (!entry.is_object() || entry.size() != 2) return false;
        auto type = entry.find("t");
        if (type == entry.end() || !type->is_string() || !entry.contains("v")) return false;
    }
    return true;
}

std::string PasswordFor(const FileSettings& settings) {
    return settings.encryption == StoreEncryption::Aes256Gcm ? settings.password : std::string();
}

} // namespace

struct KeyValueFile::Impl {
    FileSettings settings;
    Json entries = Json::object();
    StoreOpenResult openResult = StoreOpenResult::Missing;
    std::string backupPath;
    bool readOnly = false;
    // The damaged file could not be moved aside when it was opened: Sync tries again and will not
    // write over it until it has.
    bool damagedFileInPlace = false;
    mutable StoreContext context;

    const std::string& name() const { return settings.name; }

    void Open();
    bool MoveDamagedAside();
    bool ValidName(std::string_view action) const {
        if (FileSettings::IsValidName(settings.name)) return true;
        Log::Error("Key-value file name '", settings.name, "' is not a plain file name; cannot ", action, " it");
        return false;
    }
};

void KeyValueFile::Impl::Open() {
    context.fileName = settings.name;
    if (!ValidName("read")) {
        openResult = StoreOpenResult::Unreadable;
        return;
    }
    StoreFileSystem& files = settings.files();
    const std::string path = settings.FullPath();
    if (!files.Exists(path)) {
        openResult = StoreOpenResult::Missing;
        return;
    }
    std::string bytes, error;
    if (!files.ReadAll(path, bytes, error)) {
        // Perhaps only for now (permissions, a device error): keep it, and never write over it unread.
        Log::Error("Key-value file '", settings.name, "' at ", path, " cannot be read (", error, "); starting empty");
        openResult = StoreOpenResult::Unreadable;
        damagedFileInPlace = !readOnly;
        return;
    }
    std::string text;
    auto status = store_format::Decode(bytes, PasswordFor(settings), text);
    std::string_view problem = store_format::StatusText(status);
    if (status == store_format::DecodeStatus::Ok) {
        Json document = Json::parse(text, nullptr, false);
        if (IsWellFormed(document)) {
            entries = std::move(document);
            openResult = StoreOpenResult::Opened;
            return;
        }
        problem = "corrupt (its document is not a set of typed keys)";
    }
    openResult = StoreOpenResult::Damaged;
    if (readOnly) {
        Log::Error("Key-value file '", settings.name, "' at ", path, ": ", problem, "; reading defaults");
        return;
    }
    damagedFileInPlace = true;
    if (MoveDamagedAside())
        Log::Error("Key-value file '", settings.name, "' at ", path, ": ", problem, "; it was kept as ", backupPath,
                   " and the file starts empty");
    else
        Log::Error("Key-value file '", settings.name, "' at ", path, ": ", problem,
                   "; it could not be moved aside and will not be overwritten; the file starts empty");
}

bool KeyValueFile::Impl::MoveDamagedAside() {
    StoreFileSystem& files = settings.files();
    const std::string path = settings.FullPath();
    if (!files.Exists(path)) {
        damagedFileInPlace = false;
        return true;
    }
    std::string candidate = path + ".bak";
    for (int n = 2; files.Exists(candidate); ++n) {
        if (n > 9999) return false;
        candidate = path + ".bak" + std::to_string(n);
    }
    std::string error;
    if (!files.Rename(path, candidate, error)) {
        Log::Error("Key-value file '", settings.name, "': cannot move the damaged file aside (", error, ")");
        return false;
    }
    files.FlushFolder(settings.ResolvedFolder(), error);
    backupPath = candidate;
    damagedFileInPlace = false;
    return true;
}

KeyValueFile::KeyValueFile(FileSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->Open();
}

KeyValueFile::KeyValueFile(FileSettings settings, ReadOnly) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->readOnly = true;
    impl_->Open();
}

KeyValueFile::~KeyValueFile() = default;
KeyValueFile::KeyValueFile(KeyValueFile&&) noexcept = default;
KeyValueFile& KeyValueFile::operator=(KeyValueFile&&) noexcept = default;

const FileSettings& KeyValueFile::settings() const { return impl_->settings; }
StoreOpenResult KeyValueFile::openResult() const { return impl_->openResult; }
const std::string& KeyValueFile::backupPath() const { return impl_->backupPath; }

StoreWriter KeyValueFile::BeginValue(std::string_view key, const std::string& typeName) {
    Json& entry = impl_->entries[std::string(key)];
    entry = Json::object();
    entry["t"] = typeName;
    impl_->context.Reset(key);
    return StoreWriter(&entry["v"], &impl_->context);
}

std::optional<StoreReader> KeyValueFile::FindValue(std::string_view key, const std::string& typeName) const {
    auto found = impl_->entries.find(key);
    if (found == impl_->entries.end()) {
        Log::Info("Key-value file '", name(), "': no key '", key, "'; using the default");
        return std::nullopt;
    }
    const auto& stored = (*found)["t"].get_ref<const std::string&>();
    if (stored != typeName) {
        Log::Warning("Key-value file '", name(), "': key '", key, "' holds type ", stored, ", not ", typeName,
                     "; using the default");
        return std::nullopt;
    }
    impl_->context.Reset(key);
    return StoreReader(&(*found)["v"], &impl_->context);
}

void KeyValueFile::EndRead(std::string_view key, const std::string& typeName, bool ok) const {
    if (!ok)
        Log::Warning("Key-value file '", name(), "': key '", key, "' is not a valid ", typeName, "; using the default");
    impl_->context.Reset({});
}

bool KeyValueFile::KeyExists(std::string_view key) const { return impl_->entries.contains(key); }

std::string KeyValueFile::TypeOf(std::string_view key) const {
    auto found = impl_->entries.find(key);
    return found == impl_->entries.end() ? std::string() : (*found)["t"].get<std::string>();
}

bool KeyValueFile::DeleteKey(std::string_view key) {
    auto found = impl_->entries.find(key);
    if (found == impl_->entries.end()) return false;
    impl_->entries.erase(found);
    return true;
}

void KeyValueFile::Clear() { impl_->entries = Json::object(); }

std::vector<std::string> KeyValueFile::GetKeys() const {
    std::vector<std::string> keys;
    keys.reserve(impl_->entries.size());
    for (const auto& [key, entry] : impl_->entries.items()) keys.push_back(key);
    return keys;
}

size_t KeyValueFile::KeyCount() const { return impl_->entries.size(); }

bool KeyValueFile::Sync() {
    Impl& self = *impl_;
    const FileSettings& settings = self.settings;
    if (self.readOnly || !self.ValidName("write")) return false;
    if (self.damagedFileInPlace && !self.MoveDamagedAside()) {
        Log::Error("Key-value file '", settings.name, "' not written: the damaged file on disk is kept as it is");
        return false;
    }
    StoreFileSystem& files = settings.files();
    const std::string folder = settings.ResolvedFolder();
    const std::string path = settings.FullPath();
    std::string error;

    if (self.entries.empty()) {
        if (!files.Exists(path)) return true;
        if (!files.Remove(path, error) || !files.FlushFolder(folder, error)) {
            Log::Error("Key-value file '", settings.name, "': cannot delete ", path, " (", error, ")");
            return false;
        }
        return true;
    }
    if (settings.encryption == StoreEncryption::Aes256Gcm && settings.password.empty()) {
        Log::Error("Key-value file '", settings.name, "' is to be encrypted but has no password; not written");
        return false;
    }

    // Text that is not valid UTF-8 cannot go into JSON as it is; it is written with replacement
    // characters rather than failing the whole save.
    const std::string text = self.entries.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string bytes;
    if (!store_format::Encode(text, PasswordFor(settings), bytes, error)) {
        Log::Error("Key-value file '", settings.name, "' not written: ", error);
        return false;
    }
    const std::string temporary = path + ".tmp";
    std::string ignored;
    auto fail = [&](std::string_view step) {
        files.Remove(temporary, ignored);
        Log::Error("Key-value file '", settings.name, "' not written (", step, ": ", error, "); ", path,
                   " is unchanged");
        return false;
    };
    if (!files.CreateFolders(folder, error)) return fail("folder");
    if (!files.WriteAndFlush(temporary, bytes, error)) return fail("temporary file");
    if (!files.Rename(temporary, path, error)) return fail("replace");
    if (!files.FlushFolder(folder, error)) {
        Log::Error("Key-value file '", settings.name, "' was replaced but its folder could not be flushed (", error,
                   ")");
        return false;
    }
    return true;
}

bool KeyValueFile::FileExists(std::string_view name) {
    FileSettings settings;
    settings.name = std::string(name);
    return FileExists(settings);
}

bool KeyValueFile::FileExists(const FileSettings& settings) {
    return FileSettings::IsValidName(settings.name) && settings.files().Exists(settings.FullPath());
}

bool KeyValueFile::DeleteFile(std::string_view name) {
    FileSettings settings;
    settings.name = std::string(name);
    return DeleteFile(settings);
}

bool KeyValueFile::DeleteFile(const FileSettings& settings) {
    if (!FileSettings::IsValidName(settings.name)) {
        Log::Error("Key-value file name '", settings.name, "' is not a plain file name; cannot delete it");
        return false;
    }
    std::string error;
    StoreFileSystem& files = settings.files();
    if (!files.Remove(settings.FullPath(), error) || !files.FlushFolder(settings.ResolvedFolder(), error)) {
        Log::Error("Key-value file '", settings.name, "': cannot delete it (", error, ")");
        return false;
    }
    return true;
}

} // namespace nh
