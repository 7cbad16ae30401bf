/*
 * Checks the file layer under the resource caches: which paths are accepted, where a file is
 * looked for, how text and JSON are read, and what errors say. An AssetFolder supplies the
 * resource root for as long as it lives, so the tests write files into it and ask Resources for
 * them by relative path or by kind and name. Creating another folder changes the root, which the
 * cache test relies on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/data/TextAsset.h"
#include "tests/engine/data/DataProbes.h"

namespace nh::test {
namespace {

struct Note {
    std::string text;
};

TEST(Resources, PathsStayInsideTheRootAndErrorsNameTheFile) {
    AssetFolder assets;
    assets.Write("texts/hello.txt", "hi");
    std::string text, error;
    EXPECT_TRUE(Resources::LoadText("texts/hello.txt", text, error)) << error;
    EXPECT_EQ(text, "hi");
    // The cases climb out at once, start at the file system root, climb out after first going
    // down, and use a backslash. The last is refused although texts/hello.txt exists.
    for (const char* unsafe : {"../secret.txt", "/etc/hostname", "texts/../../x", "texts\\hello.txt"}) {
        SCOPED_TRACE(unsafe);
        EXPECT_FALSE(Resources::LoadText(unsafe, text, error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
    EXPECT_EQ(Resources::Path("template", "../Room"), "");
    // Path only composes the name: it gives a full path for a scene that Exists then reports as
    // absent.
    EXPECT_EQ(Resources::Path("scene", "House"), assets.root() + "/scenes/House.scene.json");
    EXPECT_FALSE(Resources::Exists("scene", "House"));

    assets.Write("bad.json", "{\n  \"a\": tru\n}");
    nlohmann::json json;
    EXPECT_FALSE(Resources::LoadJson("bad.json", json, error));
    EXPECT_NE(error.find(assets.root() + "/bad.json: invalid JSON at line 2, column 10: syntax error"),
              std::string::npos)
        << error;
    EXPECT_FALSE(Resources::LoadText("none.txt", text, error));
    EXPECT_NE(error.find("none.txt: file not found"), std::string::npos) << error;
}

TEST(Resources, FilesTheRootLacksAreFoundInTheGeneratedRoot) {
    AssetFolder assets;
    assets.Write("audio/shipped.txt", "shipped");
    assets.Write("made/audio/shipped.txt", "made");
    assets.Write("made/audio/voice.txt", "voice");
    EXPECT_EQ(Resources::FindFile("audio/voice.txt"), assets.root() + "/audio/voice.txt") << "no generated root yet";
    // The trailing slash is dropped, as the next check shows; otherwise joined paths would contain
    // a double slash.
    Resources::SetGeneratedRoot(assets.root() + "/made/");
    EXPECT_EQ(Resources::GeneratedRoot(), assets.root() + "/made");
    EXPECT_EQ(Resources::FindFile("audio/shipped.txt"), assets.root() + "/audio/shipped.txt") << "the root comes first";
    EXPECT_EQ(Resources::FindFile("audio/voice.txt"), assets.root() + "/made/audio/voice.txt");
    EXPECT_EQ(Resources::FindFile("audio/none.txt"), assets.root() + "/audio/none.txt") << "missing: the root's path";
    // An empty string turns the generated root off, so the lookup falls back to the root's path
    // though made/audio/voice.txt is still on disk.
    Resources::SetGeneratedRoot("");
    EXPECT_EQ(Resources::FindFile("audio/voice.txt"), assets.root() + "/audio/voice.txt");
}

TEST(Resources, CacheLoadsOnceRetriesFailuresAndForgetsOnRootChange) {
    int loads = 0;
    // The loader counts its calls through a captured reference, so loads is declared before the
    // cache that keeps the lambda.
    ResourceCache<Note> cache([&](std::string_view name, std::string& error) -> std::shared_ptr<Note> {
        ++loads;
        std::string text;
        if (!Resources::LoadText(Str("notes/", name, ".txt"), text, error)) return nullptr;
        return std::make_shared<Note>(Note{text});
    });
    LogCapture log;
    {
        AssetFolder assets;
        EXPECT_EQ(cache.Get("a"), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "a.txt: file not found"));
        assets.Write("notes/a.txt", "first");
        auto note = cache.Get("a");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text, "first");
        EXPECT_EQ(cache.Get("a"), note);
        // The first Get failed and wasn't remembered, the second loaded the file, and the third
        // returned the same pointer from the cache: two loader calls for three Gets.
        EXPECT_EQ(loads, 2);
    }
    // The new folder changes the root. The cached "first" must be dropped even though the name
    // asked for is still "a".
    AssetFolder other;
    other.Write("notes/a.txt", "second");
    ASSERT_NE(cache.Get("a"), nullptr);
    EXPECT_EQ(cache.Get("a")->text, "second");
}

TEST(Resources, TextAssetsReadWholeWithOneKindOfLineEndAndRefuseNamesOutsideTheRoot) {
    AssetFolder assets;
    // The literal is split after the byte order mark because A, d and a are hex digits and would
    // be taken into the \xBF escape. The expected text has no mark, \r\n counts as one line end,
    // and each lone \r as one, so \r\r leaves an empty line.
    assets.Write("texts/Names.txt", "\xEF\xBB\xBF"
                                    "Ada\r\nBo\r\rCy\n");
    std::string error;
    auto names = Resources::Load<TextAsset>("Names", &error);
    ASSERT_NE(names, nullptr) << error;
    EXPECT_EQ(names->text, "Ada\nBo\n\nCy\n");
    EXPECT_EQ(names->name, "Names");
    EXPECT_EQ(Resources::Path("text", "Names"), assets.root() + "/texts/Names.txt");
    LogCapture log;
    EXPECT_EQ(TextAsset::Load("Missing", &error), nullptr);
    EXPECT_NE(error.find("texts/Missing.txt: file not found"), std::string::npos) << error;
    EXPECT_EQ(TextAsset::Load("../secret", &error), nullptr);
    EXPECT_NE(error.find("leaves the resource folder"), std::string::npos) << error;
}

} // namespace
} // namespace nh::test
