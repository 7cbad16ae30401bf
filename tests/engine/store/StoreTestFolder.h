/*
 * Gives store tests a private folder on the real disk, and a file system whose read, write or
 * rename can be made to fail. The folder object lives as long as the test that holds it: its
 * constructor creates an empty directory, the settings it hands out point there, and its
 * destructor deletes everything inside. FaultyFileSystem passes calls on to StoreFileSystem until
 * one of its flags is set.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/store/FileSettings.h"
#include "engine/store/StoreFileSystem.h"

namespace nh::test {

// A fresh folder per test under the system's temporary folder, removed afterwards.
class StoreTestFolder {
public:
    StoreTestFolder() {
        // There is no current test when the folder is built outside one, and the label then falls
        // back to "store".
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string label = info ? std::string(info->test_suite_name()) + "." + info->name() : "store";
        // Names of parameterized tests contain slashes, which would otherwise turn the label into
        // nested folders.
        for (char& c : label)
            if (c == '/') c = '_';
        // The counter separates folders made within one process and the process id separates test
        // programs running side by side, as in nh-store-4242-2-Suite.Name.
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("nh-store-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" + label);
        // An earlier process with the same id may have left a folder of this name behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~StoreTestFolder() {
        // The overload taking an error code reports failure without throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    StoreTestFolder(const StoreTestFolder&) = delete;
    StoreTestFolder& operator=(const StoreTestFolder&) = delete;

    std::string path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    FileSettings Settings(std::string name = "SaveFile") const {
        FileSettings settings;
        settings.name = std::move(name);
        settings.folder = path();
        return settings;
    }
    FileSettings Encrypted(std::string name = "AchievementProgress",
                           std::string password = "test_password_0123456") const {
        FileSettings settings = Settings(std::move(name));
        settings.encryption = StoreEncryption::Aes256Gcm;
        settings.password = std::move(password);
        return settings;
    }

    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
        // Directory iteration has no set order, so the names are sorted to let tests compare whole
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// The real disk, with one step made to fail on request.
class FaultyFileSystem : public StoreFileSystem {
public:
    bool failRename = false;
    bool failWriteHalfway = false;
    // As a file on a failing device reads (an I/O error), which permissions cannot show when the
    // tests run as root.
    bool failRead = false;
    // Counts attempts, including those that failRename turns down.
    int renames = 0;

    bool ReadAll(const std::string& path, std::string& out, std::string& error) override {
        if (!failRead) return StoreFileSystem::ReadAll(path, out, error);
        error = "read: Input/output error";
        return false;
    }

    bool CreateAndFlush(const std::string& path, std::string_view bytes, std::string& error) override {
        if (!failWriteHalfway) return StoreFileSystem::CreateAndFlush(path, bytes, error);
        // Half the bytes really reach the disk, 5 of 11 for example, so callers face a partial
        // file as well as the error. Whatever this call reports is replaced by the injected
        // message.
        StoreFileSystem::CreateAndFlush(path, bytes.substr(0, bytes.size() / 2), error);
        error = "disk full";
        return false;
    }
    bool Rename(const std::string& from, const std::string& to, std::string& error) override {
        ++renames;
        if (failRename) {
            error = "injected failure";
            return false;
        }
        return StoreFileSystem::Rename(from, to, error);
    }
};

} // namespace nh::test
