#pragma once

#include <string>

#include "engine/graph/Task.h"

namespace GraphTasks {

// The settings file as a whole, as the menu graph runs it: LoadSettings once per run; when
// ConfigFileExists fails, DefaultSettings then SaveConfigSettings; then the apply task.

// Opens the achievement-progress file and "Config" from disk once per run (a damaged file is moved
// aside there, so ConfigFileExists then fails and the fresh values are written). Always succeeds.
class LoadSettings : public nh::ActionTask {
public:
    static inline bool Loaded = false;

protected:
    void OnExecute() override;
};

// True when a settings file "Config" is on disk.
class ConfigFileExists : public nh::ConditionTask {
protected:
    bool OnCheck() override;
};

// Writes the fresh value of every key it owns into the in-memory file; the disk is left to
// SaveConfigSettings.
class DefaultSettings : public nh::ActionTask {
protected:
    void OnExecute() override;
};

class SaveConfigSettings : public nh::ActionTask {
protected:
    void OnExecute() override;
};

// Deletes a save file by its name ("SaveFile1"); a name that is not a plain file name deletes nothing.
class DeleteSaveFile : public nh::ActionTask {
public:
    nh::Param<std::string> filePath;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
