/*
 * Writes files so that the final name shows either the old contents or the complete new ones.
 * ReplaceFile picks a random name beside the target, fills that file through WriteNewFile, renames
 * it over the target and, when asked to flush, syncs the folder too. Data must be synced before
 * the rename and the folder after it. Each step reports failure through the error text, built from
 * errno.
 */
#include "engine/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace nh {

namespace {

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

uint64_t RandomBits() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) == ssize_t(sizeof bits)) return bits;
    // No kernel randomness (very early boot): still different per process and per call.
    static uint64_t counter = 0;
    const auto now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // The counter separates calls that fall in the same clock tick, and the process id separates
    // processes.
    return now ^ (uint64_t(::getpid()) << 32) ^ (++counter * 0x9e3779b97f4a7c15ull);
}

bool FlushFolderOf(const std::string& path, std::string& error) {
    // A bare name such as "save.dat" has no parent part, so the current folder is meant.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = ErrnoText("open folder");
        return false;
    }
    // Some file systems cannot sync a folder; EINVAL there means there is nothing more to do.
    const bool ok = ::fsync(dir) == 0 || errno == EINVAL;
    if (!ok) error = ErrnoText("fsync folder");
    ::close(dir);
    return ok;
}

} // namespace

bool WriteNewFile(const std::string& path, std::string_view bytes, bool flush, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = ErrnoText("create");
        return false;
    }
    // The message is built first because close and unlink may overwrite errno.
    auto fail = [&](const char* what) {
        error = ErrnoText(what);
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    };
    const char* data = bytes.data();
    size_t left = bytes.size();
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped. A signal
    // that arrives before anything was written is simply retried.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write");
        }
        data += n;
        left -= size_t(n);
    }
    if (flush && ::fsync(fd) != 0) return fail("fsync");
    // Close errors matter after a write: some file systems report a failed write only here.
    if (::close(fd) != 0) {
        error = ErrnoText("close");
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

std::string TemporaryNameFor(const std::string& path) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(RandomBits()));
    return path + suffix;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, bool flush, std::string& error) {
    const std::string temporary = TemporaryNameFor(path);
    if (!WriteNewFile(temporary, bytes, flush, error)) return false;
    // The temporary file shares the target's folder, hence normally its file system, which rename
    // needs to swap the name in one step.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = ErrnoText("rename");
        ::unlink(temporary.c_str());
        return false;
    }
    // A failure here comes after the rename, so false can also mean that the path already holds
    // the new bytes.
    return !flush || FlushFolderOf(path, error);
}

} // namespace nh
