#include "engine/store/StoreFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/AtomicFile.h"

namespace nh {

namespace {

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string TooLarge(uintmax_t size) {
    return "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(MaxStoreFileBytes) + ")";
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Close errors matter after a write: some file systems report a failed write only here.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace

bool StoreFileSystem::Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool StoreFileSystem::ReadAll(const std::string& path, std::string& out, std::string& error) {
    out.clear();
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        error = ErrnoText("open");
        return false;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        error = ErrnoText("stat");
        return false;
    }
    // Refused before any of it is read: a huge file (a sparse one costs nothing on disk) must not
    // cost its size in memory, nor stop the game.
    if (uintmax_t(info.st_size) > MaxStoreFileBytes) {
        error = TooLarge(uintmax_t(info.st_size));
        return false;
    }
    if (info.st_size > 0) out.reserve(size_t(info.st_size));
    char buffer[65536];
    for (;;) {
        // A file that grows while it is read is held to the same limit.
        if (out.size() > MaxStoreFileBytes) {
            error = TooLarge(out.size());
            out.clear();
            return false;
        }
        ssize_t n = ::read(file.get(), buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("read");
            return false;
        }
        if (n == 0) break;
        out.append(buffer, size_t(n));
    }
    return true;
}

bool StoreFileSystem::CreateAndFlush(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteNewFile(path, bytes, true, error);
}

bool StoreFileSystem::Rename(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = ErrnoText("rename");
        return false;
    }
    return true;
}

bool StoreFileSystem::Remove(const std::string& path, std::string& error) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = ErrnoText("unlink");
        return false;
    }
    return true;
}

bool StoreFileSystem::FlushFolder(const std::string& folder, std::string& error) {
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        error = ErrnoText("open folder");
        return false;
    }
    // Some file systems cannot sync a folder; EINVAL there means there is nothing more to do.
    if (::fsync(dir.get()) != 0 && errno != EINVAL) {
        error = ErrnoText("fsync folder");
        return false;
    }
    return true;
}

bool StoreFileSystem::CreateFolders(const std::string& folder, std::string& error) {
    if (folder.empty()) return true;
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "create folder: " + code.message();
        return false;
    }
    return true;
}

StoreFileSystem& StoreFileSystem::Real() {
    static StoreFileSystem real;
    return real;
}

} // namespace nh
