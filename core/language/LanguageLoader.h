#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/language/LanguageData.h"

namespace Tessoral::Tools::Language {

// Reads the localization data files (docs/localization-format.md) under the resources folder.
class LanguageLoader {
public:
    static constexpr const char* MainDataPath = "localization/main.json";
    static constexpr const char* DialogFolder = "localization/dialogs";

    // False when the file is missing (`error` empty) or not valid main data (`error` names the file
    // and the entry).
    static bool LoadMainData(LanguageControllerMainData& out, std::string& error);
    // Every dialog file of the folder, in file-name order. A file that cannot be read is left out and
    // an entry that is malformed is skipped, each with an error naming the file and the entry.
    static std::vector<std::unique_ptr<LanguageDialogFile>> LoadDialogFiles();
    // One dialog file from JSON text; `label` names it in errors. Null when the file as a whole is
    // unusable; bad entries are skipped with an error.
    static std::unique_ptr<LanguageDialogFile> ParseDialogFile(const std::string& text, const std::string& label);
};

} // namespace Tessoral::Tools::Language
