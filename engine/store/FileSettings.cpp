/*
 * Fills in the defaults for a key-value file's folder and file system, and checks its name.
 */
#include "engine/store/FileSettings.h"

#include <filesystem>

#include "engine/store/DataFolder.h"
#include "engine/store/StoreFileSystem.h"

namespace nh {

std::string FileSettings::ResolvedFolder() const { return folder.empty() ? DataFolder::Path() : folder; }

std::string FileSettings::FullPath() const { return (std::filesystem::path(ResolvedFolder()) / name).string(); }

StoreFileSystem& FileSettings::files() const { return fileSystem ? *fileSystem : StoreFileSystem::Real(); }

bool FileSettings::IsValidName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length is given because the set itself contains a NUL, at which a plain literal would
    // end.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

} // namespace nh
