#include <filesystem>

#include "engine/audio/AudioMixer.h"
#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"

namespace nh {
namespace {

// {"version": 1, "groups": [{"name": "Music", "parent": "Master"}],
//  "parameters": [{"name": "VolumeMusic", "volume": "Music"}, {"name": "Compressor", "value": 0}]}
std::shared_ptr<AudioMixer> LoadMixer(std::string_view name, std::string& error) {
    const std::string relative = Str("audio/", name, ".mixer.json");
    if (!Resources::IsSafeRelativePath(relative)) {
        error = Str("mixer name \"", name, "\" leaves the resource folder");
        return nullptr;
    }
    const std::string path = Resources::FullPath(relative);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = Str("no mixer file (", relative, ")");
        return nullptr;
    }
    std::shared_ptr<AudioMixer> mixer = AudioMixer::Create(std::string(name));
    const bool read = ReadJsonFile(
        path,
        [&](const JsonReader& doc) {
            CheckDocumentVersion(doc);
            doc.OnlyKeys({"version", "groups", "parameters"});
            if (auto groups = doc.Find("groups"))
                groups->ForEach([&](size_t, const JsonReader& group) {
                    group.OnlyKeys({"name", "parent"});
                    const std::string groupName = group["name"].NonEmptyString();
                    if (mixer->FindGroup(groupName))
                        group.FailAt("name", Str("group \"", groupName, "\" is named twice"));
                    AudioMixerGroup* parent = &mixer->master();
                    if (auto parentName = group.Find("parent")) {
                        parent = mixer->FindGroup(parentName->String());
                        if (!parent) parentName->Fail("no group of that name above this one");
                    }
                    mixer->AddGroup(groupName, parent);
                });
            if (auto parameters = doc.Find("parameters"))
                parameters->ForEach([&](size_t, const JsonReader& parameter) {
                    parameter.OnlyKeys({"name", "volume", "lowPass", "value"});
                    const std::string parameterName = parameter["name"].NonEmptyString();
                    const auto groupNamed = [&](std::string_view key) -> AudioMixerGroup& {
                        AudioMixerGroup* group = mixer->FindGroup(parameter[key].String());
                        if (!group) parameter.FailAt(key, "no group of that name");
                        return *group;
                    };
                    bool exposed = false;
                    if (parameter.Has("volume"))
                        exposed = mixer->ExposeVolume(parameterName, groupNamed("volume"));
                    else if (parameter.Has("lowPass"))
                        exposed = mixer->ExposeLowPass(parameterName, groupNamed("lowPass"));
                    else
                        exposed = mixer->ExposeValue(parameterName, parameter.Float("value", 0));
                    if (!exposed) parameter.FailAt("name", Str("parameter \"", parameterName, "\" is exposed twice"));
                });
        },
        error);
    return read ? mixer : nullptr;
}

[[maybe_unused]] const bool mixerLoader = [] {
    ResourceCache<AudioMixer>::Shared().SetLoader(LoadMixer);
    return true;
}();

} // namespace
} // namespace nh
