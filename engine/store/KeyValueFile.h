#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/FileSettings.h"
#include "engine/store/StoreCodec.h"

namespace nh {

// How opening a file went. Damaged: the file is truncated, corrupt, of a newer version or cannot be
// decrypted; it was moved aside as a backup (see backupPath()) and the object started empty.
// Unreadable: the file could not be read at all (permissions, a device error) or its name is not a
// plain file name; it is left as it is, the object starts empty and refuses to sync, so progress the
// game could not read is never written over.
enum class StoreOpenResult { Opened, Missing, Damaged, Unreadable };

// A key-value file held in memory. Values are typed (see StoreCodec): Save changes memory only, Sync
// writes every key to disk atomically. Main thread only. An encrypted file derives its key once,
// when it is opened (or at its first sync), and keeps it for its later writes.
class KeyValueFile {
public:
    // Reads the whole file when it exists; otherwise starts empty. A file that is truncated, corrupt,
    // of a newer version or cannot be decrypted is logged by name, moved aside and not read.
    explicit KeyValueFile(FileSettings settings);
    ~KeyValueFile();
    KeyValueFile(KeyValueFile&&) noexcept;
    KeyValueFile& operator=(KeyValueFile&&) noexcept;

    const FileSettings& settings() const;
    const std::string& name() const { return settings().name; }
    StoreOpenResult openResult() const;
    // Where the damaged file was moved; empty when nothing was moved.
    const std::string& backupPath() const;
    // What was wrong with the file when it was opened ("truncated", "written by a newer version"),
    // for a Damaged or Unreadable file; empty otherwise.
    const std::string& problem() const;

    // How opening the file would go, without opening it for writing: a damaged file is left where it
    // is (nothing is moved aside) and nothing is logged. `problem`, when given, receives problem().
    static StoreOpenResult Inspect(const FileSettings& settings, std::string* problem = nullptr);

    // False, with an error naming the file and the key, when the value cannot be stored (a record
    // type that is not registered); the key then keeps what it held.
    template <Storable T>
    bool Save(std::string_view key, const T& value) {
        StoreCodec<T>::Write(BeginValue(key), value);
        return EndValue(key, StoreCodec<T>::TypeName());
    }
    bool Save(std::string_view key, const char* value) { return Save(key, std::string(value)); }

    // The stored value, or `defaultValue` (with a log line) when the key is missing or holds another
    // type.
    template <Storable T>
    T Load(std::string_view key, const T& defaultValue) const {
        T value = defaultValue;
        return TryLoad(key, value) ? value : defaultValue;
    }
    std::string Load(std::string_view key, const char* defaultValue) const {
        return Load<std::string>(key, std::string(defaultValue));
    }
    // Leaves `out` alone and returns false when the key is missing or holds another type.
    template <Storable T>
    bool TryLoad(std::string_view key, T& out) const {
        const std::string typeName = StoreCodec<T>::TypeName();
        auto reader = FindValue(key, typeName);
        if (!reader) return false;
        T value = out;
        const bool ok = StoreCodec<T>::Read(*reader, value);
        EndRead(key, typeName, ok);
        if (ok) out = std::move(value);
        return ok;
    }

    bool KeyExists(std::string_view key) const;
    // The stored type name ("int", "list<vector3>"), or empty for a missing key.
    std::string TypeOf(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    void Clear();
    // In name order.
    std::vector<std::string> GetKeys() const;
    size_t KeyCount() const;

    // Writes every key to the file atomically (a temporary file of its own, flush, rename, flush the
    // folder). With no keys the file is deleted instead. On failure the old file is left whole and
    // false returned; a file that could not be read when opened is never written (see
    // StoreOpenResult::Unreadable).
    bool Sync();

    // One key straight from the file on disk, without keeping the file open. A damaged file gives the
    // default and a log line but is left where it is.
    template <Storable T>
    static T LoadFromFile(const FileSettings& settings, std::string_view key, const T& defaultValue) {
        KeyValueFile file(settings, ReadOnly{});
        return file.Load(key, defaultValue);
    }

    // A stored file opened for reading only: a damaged one is reported by openResult() and left where it
    // is, and Sync refuses. For looking into a file (a save slot's label) without taking it over.
    static KeyValueFile ReadFromFile(const FileSettings& settings) { return KeyValueFile(settings, ReadOnly{}); }

    // By name in the persistent data folder, or with full settings for another folder.
    static bool FileExists(std::string_view name);
    static bool FileExists(const FileSettings& settings);
    static bool DeleteFile(std::string_view name);
    static bool DeleteFile(const FileSettings& settings);

private:
    struct ReadOnly {
        bool quiet = false;
    };
    struct Impl;
    KeyValueFile(FileSettings settings, ReadOnly);

    StoreWriter BeginValue(std::string_view key);
    bool EndValue(std::string_view key, std::string typeName);
    std::optional<StoreReader> FindValue(std::string_view key, const std::string& typeName) const;
    void EndRead(std::string_view key, const std::string& typeName, bool ok) const;

    std::unique_ptr<Impl> impl_;
};

} // namespace nh
