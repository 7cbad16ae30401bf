#include "app/DataFolderGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/base/AtomicFile.h"

namespace nh {

std::unique_ptr<DataFolderLock> DataFolderLock::Take(const std::string& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "The data folder '" + folder + "' can't be opened: " + std::strerror(errno);
        return nullptr;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int code = errno;
        ::close(fd);
        error = code == EWOULDBLOCK ? "Another nighthouse is running on the data folder '" + folder +
                                          "'; only one game at a time can use a data folder"
                                    : "The data folder '" + folder + "' can't be locked: " + std::strerror(code);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() { ::close(fd_); }

namespace {

bool IsLeftoverTemporary(const std::string& name) {
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0 || name.size() - at != 5 + 16) return false;
    return name.find_first_not_of("0123456789abcdef", at + 5) == std::string::npos;
}

} // namespace

void RemoveLeftoverTemporaries(const std::string& folder) {
    // The navigation cache sits in the data folder's own cache (or, from older runs, beside the saves). A cache
    // folder outside the data folder is shared by every game running, so nothing there counts as left over.
    for (const auto& inside : {std::filesystem::path(folder), std::filesystem::path(folder) / "navcache",
                               std::filesystem::path(folder) / "cache" / "navcache"}) {
        std::error_code code;
        for (const auto& entry : std::filesystem::directory_iterator(inside, code)) {
            if (!IsLeftoverTemporary(entry.path().filename().string())) continue;
            // A link is removed as a link: nothing it points at is touched.
            if (entry.is_symlink(code) || entry.is_regular_file(code)) std::filesystem::remove(entry.path(), code);
        }
    }
}

bool DataFolderIsWritable(const std::string& folder, std::string& why) {
    const std::string probe = TemporaryNameFor((std::filesystem::path(folder) / ".write-check").string());
    if (!WriteNewFile(probe, {}, false, why)) return false;
    ::unlink(probe.c_str());
    return true;
}

} // namespace nh
