#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace nh {

// One running game per data folder: two games saving the same slots would overwrite each other's
// progress. The lock is advisory (flock on the folder itself, so a read-only folder can be locked
// too) and goes with the process, however it ends.
class DataFolderLock {
public:
    // Null with `error` naming the folder when another game holds it or it cannot be opened.
    static std::unique_ptr<DataFolderLock> Take(const std::string& folder, std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

// Removes the temporary files a game killed in the middle of a write left in the folder (and its
// navigation cache folder): "<name>.tmp-<16 hex digits>". Only while holding the folder's lock, so no
// running game is writing them.
void RemoveLeftoverTemporaries(const std::string& folder);

// False with `why` when no file can be written in the folder (read-only, full, not ours): the game
// still plays, but it says so at start rather than at the first save. It writes WriteCheckBytes to
// a file of its own, flushes them and removes the file.
bool DataFolderIsWritable(const std::string& folder, std::string& why);
inline constexpr size_t WriteCheckBytes = 16 * 1024;

} // namespace nh
