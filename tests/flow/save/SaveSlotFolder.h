#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/save/SaveFile.h"
#include "engine/store/DataFolder.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A world over a real, empty data folder of its own, with the storage facade forgotten before and
// after, so slot files written by one test never reach another.
class SaveSlotFixture : public WorldFixture {
protected:
    SaveSlotFixture() {
        folder =
            std::filesystem::temp_directory_path() / ("nh-slots-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        DataFolder::Set(folder.string());
        SaveFile::Reset();
    }
    ~SaveSlotFixture() override {
        SaveFile::Reset();
        DataFolder::Reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
};

} // namespace nh::test
