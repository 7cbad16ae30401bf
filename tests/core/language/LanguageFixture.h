/*
 * Builds localization files as JSON text and points the resources root and the static language
 * controller at them for the length of one test. Tests write their files first and use the
 * controller afterwards, since it keeps what it has loaded until it is reset. Any change of root
 * is therefore followed by a reset.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/language/LanguageController.h"
#include "engine/data/Resources.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A resources folder of its own per test, for hand-made localization data; the controller starts
// unloaded and is reset afterwards. UseShippedData() points it at the game's own data instead.
class LanguageFixture : public WorldFixture {
protected:
    // The old root is saved before SetRoot() replaces it; the destructor and UseShippedData() both
    // need it.
    LanguageFixture() : shippedRoot_(Resources::Root()) {
        // The process id and the test name keep test runs going on at the same time out of each
        // other's folders.
        root =
            std::filesystem::temp_directory_path() / ("nh-lang-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an earlier run under the same name would otherwise be loaded as data.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "localization" / "dialogs");
        Resources::SetRoot(root.string());
        Tessoral::Tools::Language::LanguageController::Reset();
    }
    ~LanguageFixture() override {
        Tessoral::Tools::Language::LanguageController::Reset();
        Resources::SetRoot(shippedRoot_);
        std::filesystem::remove_all(root);
    }

    // The stream closes at the end of the statement, so the text is on disk for the next call. The
    // parent folder must exist already, because opening a stream does not create it.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(root / relative) << text; }
    // Two languages (0 English, 1 Spanish) and the two known categories.
    void WriteMain() {
        // The third language has index 3 at position 2, which tells a lookup by index from one by
        // position.
        Write("localization/main.json", R"({
            "languageCategories": [ {"CategoryName": "Character Names", "CategoryIdx": 1},
                                    {"CategoryName": "Character Dialog", "CategoryIdx": 2} ],
            "translationList": [ {"LanguageName": "English", "TranslationIdx": 0},
                                 {"LanguageName": "Spanish", "TranslationIdx": 1},
                                 {"LanguageName": "Klingon", "TranslationIdx": 3} ] })");
    }
    // The arguments go into the JSON as they are, so they must not contain quotes or backslashes.
    // An empty es leaves the Spanish value out altogether.
    static std::string TextEntry(const std::string& guid, const std::string& en, const std::string& es = {}) {
        std::string values = R"({"LanguageID": 0, "DisplayText": ")" + en + "\"}";
        if (!es.empty()) values += R"(, {"LanguageID": 1, "DisplayText": ")" + es + "\"}";
        return R"({"type": "Text", "entryGuid": ")" + guid + R"(", "displayText": [)" + values + "]}";
    }
    // fileOnDisk names the file in the folder and fileName is the name lookups use. entries holds
    // finished entries joined by commas.
    void WriteDialog(const std::string& fileOnDisk, const std::string& fileName, const std::string& entries) {
        Write("localization/dialogs/" + fileOnDisk,
              R"({"FileName": ")" + fileName + R"(", "dialogList": {"entries": [)" + entries + "]}}");
    }
    void UseShippedData() {
        Resources::SetRoot(shippedRoot_);
        Tessoral::Tools::Language::LanguageController::Reset();
    }

    std::filesystem::path root;

private:
    std::string shippedRoot_;
};

} // namespace nh::test
