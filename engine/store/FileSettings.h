#pragma once

#include <string>

namespace nh {

class StoreFileSystem;

enum class StoreEncryption { None, Aes256Gcm };

// Where a key-value file lives and how it is written. The password is only ever used to derive the
// file key; nothing logs it.
struct FileSettings {
    // A plain file name with no extension and no folder part ("SaveFile", "Config").
    std::string name;
    // Empty: the persistent data folder (DataFolder::Path()).
    std::string folder;
    StoreEncryption encryption = StoreEncryption::None;
    std::string password;
    // A damaged file is normally moved aside as soon as it is opened. With this set it stays where it
    // is until the first sync writes over it (a save slot that is only being looked at, or refused by
    // a load, is left as it is).
    bool keepDamagedUntilSync = false;
    // Null: the real disk. Tests plug in one that fails on purpose.
    StoreFileSystem* fileSystem = nullptr;

    std::string ResolvedFolder() const;
    std::string FullPath() const;
    StoreFileSystem& files() const;
    // False for an empty name, ".", "..", or one with a folder separator or a NUL in it: such a name
    // could reach outside the data folder.
    static bool IsValidName(const std::string& name);
};

} // namespace nh
