/*
 * Checks how a component's resource, resource-list, enum and event fields travel between scene
 * JSON and live objects. ProbeSound and SoundHolder are registered as real types would be, so a
 * scene load turns a name such as "Bell" into a loaded object through ResourceCache, and
 * WriteComponentFields turns it back into the name. The fixture points the shared caches at its
 * own loaders and writes small asset files; each test then builds a one-object scene from a piece
 * of JSON. Loaders must be set before a scene is loaded and the caches emptied afterwards, because
 * they outlive the fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/SceneFiles.h"
#include "engine/object/SceneManager.h"
#include "engine/reflect/FieldJson.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/data/DataProbes.h"
#include "tests/support/WorldFixture.h"

namespace nh {

// A shared resource of the tests: sounds/<name>.txt holds its text.
struct ProbeSound {
    std::string text;
};
// The kind text is what load errors call the resource, as in 'no probe sound named "Gong"'.
NH_RESOURCE_KIND(ProbeSound, "probe sound");

namespace test {

enum class Loudness { Whisper = 0, Talk = 1, Shout = 2 };
// The order of this list is the order in which an error offers the names: "expected one of
// Whisper, Talk, Shout".
NH_REGISTER_ENUM(Loudness, {"Whisper", Loudness::Whisper}, {"Talk", Loudness::Talk}, {"Shout", Loudness::Shout});

class SoundHolder : public Component {
public:
    std::shared_ptr<ProbeSound> sound;
    // The elements are const while the field above is not, so the two fields go through two
    // different caches: ResourceCache<const ProbeSound> and ResourceCache<ProbeSound>.
    std::vector<std::shared_ptr<const ProbeSound>> sounds;
    Loudness loudness = Loudness::Talk;
    SceneEvent onCue;
    void SetLoudness(Loudness value) { loudness = value; }
};

// The quoted field names are the JSON keys and also appear in errors as "SoundHolder.sound"; the
// op name is what an onCue entry gives as "op".
NH_REGISTER(SoundHolder, "SoundHolder")
    .Field("sound", &SoundHolder::sound)
    .Field("sounds", &SoundHolder::sounds)
    .Field("loudness", &SoundHolder::loudness)
    .Field("onCue", &SoundHolder::onCue)
    .Op("SetLoudness", &SoundHolder::SetLoudness);

namespace {

using nlohmann::json;

// Takes the bare name, so "Bell" reads sounds/Bell.txt. A failed read returns null and leaves the
// reason in error.
std::shared_ptr<ProbeSound> LoadProbeSound(std::string_view name, std::string& error) {
    std::string text;
    if (!Resources::LoadText(Str("sounds/", name, ".txt"), text, error)) return nullptr;
    return std::make_shared<ProbeSound>(ProbeSound{text});
}

class ResourceFields : public WorldFixture {
protected:
    ResourceFields() {
        ResourceCache<ProbeSound>::Shared().SetLoader(LoadProbeSound);
        ResourceCache<const ProbeSound>::Shared().SetLoader(
            [](std::string_view name, std::string& error) -> std::shared_ptr<const ProbeSound> {
                // The const cache loads through the mutable one instead of reading the file
                // itself. With a loader of its own it would hold a second Bell, and the pointer
                // comparison between sounds[2] and sound would fail.
                return ResourceCache<ProbeSound>::Shared().TryGet(name, error);
            });
        assets.Write("sounds/Bell.txt", "ding");
        assets.Write("sounds/Knock.txt", "knock");
        world().SetSceneSource(std::make_shared<FileSceneSource>(assets.root()));
    }
    ~ResourceFields() override {
        ResourceCache<ProbeSound>::Shared().Clear();
        ResourceCache<const ProbeSound>::Shared().Clear();
    }

    // Splices fields as raw JSON behind the type entry, so it must hold at least one key and no
    // trailing comma. Null means a failed load, with error filled, or a missing object or
    // component, with error left as it was.
    SoundHolder* LoadHolder(const std::string& fields, std::string& error) {
        assets.Write("scenes/Hall.scene.json",
                     Str(R"({"version": 1, "objects": [{"id": "speaker", "components": [{"type": "SoundHolder", )",
                         fields, "}]}]}"));
        if (!world().LoadSceneNow("Hall", LoadSceneMode::Single, &error)) return nullptr;
        GameObject* speaker = GameObject::Find("speaker");
        return speaker ? speaker->GetComponent<SoundHolder>() : nullptr;
    }

    AssetFolder assets;
};

TEST_F(ResourceFields, ResourcesAreNamedInSceneFilesAndComeBackByName) {
    std::string error;
    SoundHolder* holder = LoadHolder(R"("sound": "Bell", "sounds": ["Knock", null, "Bell"])", error);
    ASSERT_NE(holder, nullptr) << error;
    ASSERT_TRUE(holder->sound);
    EXPECT_EQ(holder->sound->text, "ding");
    ASSERT_EQ(holder->sounds.size(), 3u);
    EXPECT_EQ(holder->sounds[0]->text, "knock");
    EXPECT_EQ(holder->sounds[1], nullptr);
    // Loaded once: the scene's two mentions of Bell share it.
    EXPECT_EQ(holder->sounds[2].get(), holder->sound.get());

    // Written back as names, and the written scene reads back to the same resources.
    const json written = WriteComponentFields(*holder);
    EXPECT_EQ(written["sound"], "Bell");
    EXPECT_EQ(written["sounds"], json::parse(R"(["Knock", null, "Bell"])"));
    // The const original is kept for the last comparison; the copy gets the "type" key that a
    // component entry in a scene file needs.
    json entry = written;
    entry["type"] = "SoundHolder";
    // In nlohmann's brace lists, string-keyed pairs make an object and anything else an array, so
    // the extra braces make "objects" and "components" arrays of one element.
    const json scene = {{"version", 1}, {"objects", {{{"id", "again"}, {"components", {entry}}}}}};
    assets.Write("scenes/Again.scene.json", scene.dump());
    // The Single load replaces the Hall scene that holder belongs to, so the checks below go
    // through again and written.
    ASSERT_TRUE(world().LoadSceneNow("Again", LoadSceneMode::Single, &error)) << error;
    SoundHolder* again = GameObject::Find("again")->GetComponent<SoundHolder>();
    EXPECT_EQ(again->sound.get(), ResourceCache<ProbeSound>::Shared().TryGet("Bell", error).get());
    EXPECT_EQ(again->sounds[0]->text, "knock");
    EXPECT_EQ(WriteComponentFields(*again), written);
}

TEST_F(ResourceFields, AMissingOrMistypedResourceNamesTheFileTheObjectAndTheKey) {
    struct Case {
        const char* fields;
        const char* expected;
    };
    // The expected texts with "(" stop there, because what follows is the loader's own reason.
    // List elements are counted from zero: Gong is second in its list, hence sounds[1].
    const Case cases[] = {
        {R"("sound": "Gong")",
         R"(Hall.scene.json: object "speaker": key "SoundHolder.sound": no probe sound named "Gong" ()"},
        {R"("sounds": ["Bell", "Gong"])",
         R"(Hall.scene.json: object "speaker": key "SoundHolder.sounds[1]": no probe sound named "Gong" ()"},
        {R"("sound": 3)", R"(key "SoundHolder.sound": expected a probe sound name or null, got a number)"},
        {R"("sound": "../secret")", R"(key "SoundHolder.sound": no probe sound named "../secret" ()"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so text left by the previous failure can't satisfy the
        // search.
        std::string error;
        EXPECT_EQ(LoadHolder(c.fields, error), nullptr) << c.fields;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(ResourceFields, EnumsAreNamedInFieldsAndInOperationArguments) {
    std::string error;
    SoundHolder* holder = LoadHolder(
        R"("loudness": "Shout", "onCue": [{"component": "SoundHolder", "op": "SetLoudness", "arg": "Whisper"},
                                                                     {"component": "SoundHolder", "op": "SetLoudness", "arg": 1}])",
        error);
    ASSERT_NE(holder, nullptr) << error;
    EXPECT_EQ(holder->loudness, Loudness::Shout);
    // Runs SetLoudness(Whisper) and then SetLoudness(Talk), the latter from the number 1. Ending
    // on Talk rather than Whisper or the loaded Shout shows that both the number and the order
    // were respected.
    holder->onCue.Invoke();
    EXPECT_EQ(holder->loudness, Loudness::Talk); // the number still reads, in list order
    const json written = WriteComponentFields(*holder);
    EXPECT_EQ(written["loudness"], "Talk");
    EXPECT_EQ(written["onCue"][0]["arg"], "Whisper");
    // The argument was read as the number 1 but is written as its name, so saving a scene
    // normalizes it.
    EXPECT_EQ(written["onCue"][1]["arg"], "Talk");

    // The bad argument is refused while the scene loads, before the event is ever invoked.
    EXPECT_EQ(LoadHolder(R"("onCue": [{"component": "SoundHolder", "op": "SetLoudness", "arg": "Scream"}])", error),
              nullptr);
    EXPECT_NE(error.find(R"(key "SoundHolder.onCue[0].arg": expected one of Whisper, Talk, Shout, got "Scream")"),
              std::string::npos)
        << error;
    EXPECT_EQ(TypeRegistry::EnumName(typeid(Loudness)), "Loudness");
    EXPECT_EQ(TypeRegistry::FindEnum("Loudness"), std::type_index(typeid(Loudness)));
}

} // namespace
} // namespace test
} // namespace nh
