#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nh {

// Files of the data folder (slots, settings, progress) larger than this are refused unread, as
// authored files are (MaxDataFileBytes): no file the game writes comes near it.
constexpr uintmax_t MaxStoreFileBytes = uintmax_t(64) << 20;

// The few file operations the key-value store needs. The real one talks to the disk; tests derive
// from it to make one step fail (a rename, a write) and check that nothing is lost.
class StoreFileSystem {
public:
    virtual ~StoreFileSystem() = default;

    virtual bool Exists(const std::string& path);
    // False with `error` set when the file cannot be read; a missing file is an error too, and so is
    // one larger than MaxStoreFileBytes ("too large (N bytes, at most M)"), which is not read at all.
    virtual bool ReadAll(const std::string& path, std::string& out, std::string& error);
    // Creates `path`, which must not exist (a link there is not followed: the call fails), writes all
    // of `bytes` and flushes them to the device.
    virtual bool CreateAndFlush(const std::string& path, std::string_view bytes, std::string& error);
    // Atomic replace of `to` by `from` (same folder).
    virtual bool Rename(const std::string& from, const std::string& to, std::string& error);
    // Removing a file that is not there succeeds.
    virtual bool Remove(const std::string& path, std::string& error);
    // Makes the folder's entries (renames, removals) durable.
    virtual bool FlushFolder(const std::string& folder, std::string& error);
    virtual bool CreateFolders(const std::string& folder, std::string& error);

    static StoreFileSystem& Real();
};

} // namespace nh
