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

bool DataFolderIsWritable(const std::string& folder, std::string& why) {
    const std::string probe = TemporaryNameFor((std::filesystem::path(folder) / ".write-check").string());
    if (!WriteNewFile(probe, {}, false, why)) return false;
    ::unlink(probe.c_str());
    return true;
}

} // namespace nh
