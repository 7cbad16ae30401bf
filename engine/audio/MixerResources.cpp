/*
 * Builds an AudioMixer from JSON text and installs the loader that lets the shared cache find
 * mixers by name. LoadMixer reads the file and passes its text to AudioMixer::Parse, which creates
 * an empty mixer and fills it section by section. The sections are handled in a fixed order,
 * whatever their order in the text: exposed parameters look up groups, and snapshots look up
 * exposed parameters. A failure discards the half-filled mixer and returns null.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"

namespace nh {

std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, std::string_view file, std::string name,
                                              std::string& error) {
    std::shared_ptr<AudioMixer> mixer = Create(std::move(name));
    const bool ok = ReadJsonDocument(
        text, file,
        [&](const JsonReader& doc) {
            doc.OnlyKeys({"version", "groups", "compressor", "exposed", "snapshots"});
            if (doc["version"].Int(1, 1) != 1) doc.FailAt("version", "unsupported version");
            if (auto compressor = doc.Find("compressor")) {
                compressor->OnlyKeys({"threshold", "ratio", "knee", "attack", "release", "makeup"});
                // A reference into the mixer, so each read below takes effect at once, and a key
                // left out keeps the value the mixer already had.
                CompressorSettings& s = mixer->compressor().settings;
                s.thresholdDb = compressor->Float("threshold", s.thresholdDb, -80.0f, 0.0f);
                s.ratio = compressor->Float("ratio", s.ratio, 1.0f, 100.0f);
                s.kneeDb = compressor->Float("knee", s.kneeDb, 0.0f, 40.0f);
                s.attackSeconds = compressor->Float("attack", s.attackSeconds, 0.0f, 5.0f);
                s.releaseSeconds = compressor->Float("release", s.releaseSeconds, 0.0f, 10.0f);
                s.makeupDb = compressor->Float("makeup", s.makeupDb, 0.0f, 40.0f);
            }
            if (auto groups = doc.Find("groups"))
                groups->ForEach([&](size_t, const JsonReader& group) {
                    group.OnlyKeys({"name", "parent", "volume", "lowPass"});
                    const std::string groupName = group["name"].NonEmptyString();
                    // Groups are looked up by name, so a second one with the same name could not
                    // be told apart by parent or group keys.
                    if (mixer->FindGroup(groupName)) group.FailAt("name", Str("a second group \"", groupName, "\""));
                    // A group that names no parent hangs directly under the master.
                    AudioMixerGroup* parent = &mixer->master();
                    if (group.Has("parent")) {
                        // Only groups made so far can be found, so a parent listed later is
                        // refused. This also rules out cycles, as a group cannot name itself or a
                        // later one.
                        parent = mixer->FindGroup(group["parent"].String());
                        if (!parent) group.FailAt("parent", "no such group (parents come first)");
                    }
                    AudioMixerGroup& made = mixer->AddGroup(groupName, parent);
                    // Left out, volume is 0 dB, which changes nothing, and lowPass is the top of
                    // its range.
                    made.SetVolumeDb(group.Float("volume", 0.0f, -80.0f, 20.0f));
                    made.SetLowPassHz(group.Float("lowPass", 22000.0f, 10.0f, 22000.0f));
                });
            if (auto exposed = doc.Find("exposed"))
                exposed->ForEach([&](size_t, const JsonReader& parameter) {
                    parameter.OnlyKeys({"name", "kind", "group", "value"});
                    const std::string parameterName = parameter["name"].NonEmptyString();
                    // The position in this list is the kind: 0 Volume, 1 LowPass, 2 Value, 3
                    // Compressor. Reordering the names would break the comparisons below.
                    const size_t kind = parameter["kind"].Choice({"Volume", "LowPass", "Value", "Compressor"});
                    bool made = false;
                    // Value and Compressor belong to no group, so only they read a starting value
                    // here and only the other two read a group. A key the kind does not use passes
                    // OnlyKeys but is not read.
                    if (kind == 2) {
                        made = mixer->ExposeValue(parameterName, parameter.Float("value", 0.0f));
                    } else if (kind == 3) {
                        made = mixer->ExposeCompressor(parameterName, parameter.Float("value", -80.0f, -80.0f, 0.0f));
                    } else {
                        AudioMixerGroup* group = mixer->FindGroup(parameter["group"].String());
                        // The lines below dereference group, so they count on FailAt not
                        // returning.
                        if (!group) parameter.FailAt("group", "no such group");
                        made = kind == 0 ? mixer->ExposeVolume(parameterName, *group)
                                         : mixer->ExposeLowPass(parameterName, *group);
                    }
                    // All four Expose calls report success the same way, so one check covers every
                    // kind.
                    if (!made) parameter.FailAt("name", Str("\"", parameterName, "\" is exposed twice"));
                });
            if (auto snapshots = doc.Find("snapshots"))
                snapshots->ForEach([&](size_t, const JsonReader& snapshot) {
                    snapshot.OnlyKeys({"name", "values"});
                    const std::string snapshotName = snapshot["name"].NonEmptyString();
                    if (mixer->FindSnapshot(snapshotName))
                        snapshot.FailAt("name", Str("a second snapshot \"", snapshotName, "\""));
                    AudioMixerSnapshot& made = mixer->AddSnapshot(snapshotName);
                    if (auto values = snapshot.Find("values"))
                        values->ForEachMember([&](const std::string& parameter, const JsonReader& value) {
                            // Only filled to satisfy GetFloat, whose return value tells whether
                            // the parameter exists. A misspelt name in a snapshot thus fails at
                            // load instead of when the snapshot is used.
                            float present = 0;
                            if (!mixer->GetFloat(parameter, present)) value.Fail("not an exposed parameter");
                            // Only the parameters listed are stored in the snapshot, so it may
                            // cover just part of the mixer.
                            made.Set(parameter, value.Float());
                        });
                });
        },
        error);
    return ok ? mixer : nullptr;
}

namespace {

std::shared_ptr<AudioMixer> LoadMixer(std::string_view name, std::string& error) {
    const std::string relative = Str("audio/", name, ".mixer.json");
    // The check comes before the name is used to look for a file, so a name that climbs out of the
    // folder reaches no disk access.
    if (!Resources::IsSafeRelativePath(relative)) {
        error = Str("mixer name \"", name, "\" leaves the resource folder");
        return nullptr;
    }
    const std::string path = Resources::FindFile(relative);
    std::string text;
    if (!Resources::ReadFile(path, text, error)) return nullptr;
    // Parse gets the path as well as the text, so the reader knows which file the text came from;
    // the mixer itself is named after the resource.
    return AudioMixer::Parse(text, path, std::string(name), error);
}

// Runs during static initialisation for its side effect; the stored value is not used.
[[maybe_unused]] const bool mixerLoader = [] {
    ResourceCache<AudioMixer>::Shared().SetLoader(LoadMixer);
    return true;
}();

} // namespace
} // namespace nh
