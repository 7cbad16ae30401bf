/*
 * Exercises the path from file bytes to typed values: size-checked reading, parsing with a depth
 * limit, cursors that walk the tree, and converters for single values. What matters as much as the
 * result is the error text, which should say what was expected and where, by file, object and key
 * path. Failures come back as false with the message in an out parameter. Expected messages are
 * often only fragments, so the tests search for them or compare the start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/data/DataReader.h"
#include "tests/engine/base/MathExpect.h"

namespace nh::test {
namespace {

using nlohmann::json;

TEST(DataReader, EachValueTypeReadsItsOneEncoding) {
    std::string error;
    Quaternion q;
    ASSERT_TRUE(JsonToQuaternion(json::parse("[0, 90, 0]"), q, error)) << error;
    EXPECT_SAME_ROTATION(q, Quaternion::Euler(0, 90, 0));
    // The components have unit length, 0.36 + 0.64 = 1, so they can be compared exactly with what
    // was written.
    ASSERT_TRUE(JsonToQuaternion(json::parse(R"({"x": 0, "y": 0.6, "z": 0, "w": 0.8})"), q, error)) << error;
    EXPECT_EQ(q, Quaternion(0, 0.6f, 0, 0.8f));
    // Older blackboard texts wrote the components as an array.
    ASSERT_TRUE(JsonToQuaternion(json::parse("[0, 0.6, 0, 0.8]"), q, error)) << error;
    EXPECT_EQ(q, Quaternion(0, 0.6f, 0, 0.8f));
    // Reading accepts three forms, but writing uses only the object with named components, which
    // cannot be mistaken for Euler angles.
    EXPECT_EQ(QuaternionToJson(q), json::parse(R"({"x": 0, "y": 0.6, "z": 0, "w": 0.8})"));

    Color c;
    ASSERT_TRUE(JsonToColor(json::parse(R"("#FF000080")"), c, error)) << error;
    // The last two hex digits are the alpha: 80 is 128 of 255.
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
    ASSERT_TRUE(JsonToColor(json::parse("[1, 0.5, 0]"), c, error)) << error;
    // With three components the alpha defaults to 1, and writing then spells out all four.
    EXPECT_EQ(c, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(ColorToJson(c), json::parse("[1, 0.5, 0, 1]"));
    // Widening the float straight to double would print 0.10000000149011612, so the shortest text
    // that reads back as the same float is wanted.
    EXPECT_EQ(FloatToJson(0.1f).dump(), "0.1");
}

TEST(DataReader, BadValuesSayWhatWasExpected) {
    struct Case {
        const char* text;
        // Each case wraps its own converter, since the converters differ in their output types and
        // ranges.
        std::function<bool(const json&, std::string&)> read;
        const char* message;
    };
    const Case cases[] = {
        {"\"x\"",
         [](const json& j, std::string& e) {
             float f;
             return JsonToFloat(j, f, e);
         },
         "expected a number, got a string"},
        {"1e300",
         [](const json& j, std::string& e) {
             // 1e300 is a valid double but too large for a float, so the parse succeeds and the
             // conversion has to refuse it.
             float f;
             return JsonToFloat(j, f, e);
         },
         "out of range"},
        {"1.5",
         [](const json& j, std::string& e) {
             int64_t i;
             return JsonToInt(j, 0, 9, i, e);
         },
         "expected an integer, got a number"},
        {"10",
         [](const json& j, std::string& e) {
             int64_t i;
             return JsonToInt(j, 0, 9, i, e);
         },
         "out of range: 10 (0..9)"},
        {"18446744073709551615",
         [](const json& j, std::string& e) {
             // This is 2^64 - 1, beyond int64_t. The message must show the number as written,
             // which it would not if the value were first cast to a signed type.
             int64_t i;
             return JsonToInt(j, 0, 9, i, e);
         },
         "out of range: 18446744073709551615"},
        {"[1, 2]",
         [](const json& j, std::string& e) {
             Vector3 v;
             return JsonToVector3(j, v, e);
         },
         "expected [x, y, z], got an array"},
        {"[1, 2, 1e300]",
         [](const json& j, std::string& e) {
             // A bad element is reported inside the vector's own message, so the expected shape is
             // still named.
             Vector3 v;
             return JsonToVector3(j, v, e);
         },
         "expected [x, y, z], got out of range"},
        {"[1, 2]",
         [](const json& j, std::string& e) {
             Quaternion q;
             return JsonToQuaternion(j, q, e);
         },
         "expected Euler angles [x, y, z] or {\"x\", \"y\", \"z\", \"w\"}, got an array"},
        {"\"#12\"",
         [](const json& j, std::string& e) {
             Color c;
             return JsonToColor(j, c, e);
         },
         "expected [r, g, b], [r, g, b, a] or \"#RRGGBB\", got \"#12\""},
        {"1",
         [](const json& j, std::string& e) {
             bool b;
             return JsonToBool(j, b, e);
         },
         "expected true or false, got a number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(c.read(json::parse(c.text), error)) << c.text;
        // Only a fragment is matched, and the full error is printed when it is not found.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

TEST(DataReader, EveryLibraryErrorBecomesAMessageNamingTheFile) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The first two numbers overflow a double while parsing, so the key path has to be known
    // before a finished tree exists. The others are broken text, placed by line and column.
    const Case cases[] = {
        {R"({"a": [1, {"b": 1e999}]})", R"(doc.json: key "a[1].b": number out of range: 1e999 (line 1, column)"},
        {R"({"a": [1, 2, -1e400]})", R"(doc.json: key "a[2]": number out of range: -1e400)"},
        {"{\"a\": \"\xff\"}", "doc.json: invalid JSON at line 1, column"},
        {"{\"a\": \n  [1,}", "doc.json: invalid JSON at line 2, column 6: syntax error"},
        {"", "doc.json: invalid JSON at line 1, column 1"},
    };
    for (const Case& c : cases) {
        json out;
        std::string error;
        EXPECT_FALSE(ParseDataJson(c.text, "doc.json", out, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The library's own exception prefix must not reach the reader of the message.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    }
}

TEST(DataReader, ACursorNamesTheFileTheObjectAndTheKeyPath) {
    std::string error;
    // Runs one body against one text under a fixed file name and leaves the message in the shared
    // error string.
    auto read = [&](const char* text, const std::function<void(const JsonReader&)>& body) {
        return ReadJsonDocument(text, "f.json", body, error);
    };
    EXPECT_FALSE(read(R"({"list": [{"name": "a"}, {"nmae": "b"}]})", [](const JsonReader& root) {
        // In() starts a named object, so the message gives "entry" and a key relative to it; in
        // the next case, without In(), the whole path list[1].name appears.
        root["list"].ForEach([](size_t, const JsonReader& item) { item.In("entry").OnlyKeys({"name"}); });
    }));
    EXPECT_EQ(error, R"(f.json: object "entry": key "nmae": unknown key)");
    EXPECT_FALSE(read(R"({"list": [{"name": "a"}, {}]})", [](const JsonReader& root) {
        root["list"].ForEach([](size_t, const JsonReader& item) { item["name"].String(); });
    }));
    EXPECT_EQ(error, R"(f.json: key "list[1].name": missing)");
    EXPECT_FALSE(read(R"({"mode": "fast"})", [](const JsonReader& root) { root["mode"].Choice({"Slow", "Quick"}); }));
    EXPECT_EQ(error, R"(f.json: key "mode": expected one of Slow, Quick, got "fast")");
    // A library error the cursor did not foresee is still named by the file.
    EXPECT_FALSE(read(R"({"n": "x"})", [](const JsonReader& root) { root.value()["n"].get<int>(); }));
    // The index 0 means that the message starts with the file name; the rest is the library's
    // wording and is not pinned.
    EXPECT_EQ(error.rfind("f.json: ", 0), 0u) << error;
    EXPECT_TRUE(read(R"({"speed": 2})", [](const JsonReader& root) {
        // A present key is read and checked against 0..5, while an absent one gives the fallback 1
        // without an error.
        EXPECT_EQ(root.Float("speed", 1, 0, 5), 2);
        EXPECT_EQ(root.Float("missing", 1, 0, 5), 1);
    }));
}

TEST(DataReader, FilesAreReadThroughOneSizeCheckedFunction) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("nh-data-reader-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string text, error;
    EXPECT_FALSE(ReadDataFile((folder / "none.json").string(), text, error));
    EXPECT_EQ(error, (folder / "none.json").string() + ": file not found");
    // A folder exists but cannot be read as a file, so it gets its own message instead of "not
    // found".
    EXPECT_FALSE(ReadDataFile(folder.string(), text, error));
    EXPECT_EQ(error, folder.string() + ": not a file");
    const fs::path huge = folder / "huge.json";
    std::ofstream(huge).put('{');
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(huge, MaxDataFileBytes + 1); // sparse: costs no disk
    EXPECT_FALSE(ReadDataFile(huge.string(), text, error));
    EXPECT_NE(error.find("huge.json: too large"), std::string::npos) << error;
    std::ofstream(folder / "ok.json") << R"({"a": 1})";
    EXPECT_TRUE(ReadDataFile((folder / "ok.json").string(), text, error)) << error;
    EXPECT_EQ(text, R"({"a": 1})");
    fs::remove_all(folder);
}

// Arrays `levels` deep: "[[[]]]" is three.
std::string Nested(int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); }

TEST(DataReader, DocumentsNestToTheDepthLimitAndPastItAreRefusedNamingTheKey) {
    json out;
    std::string error;
    // The surrounding object counts as a level too, so one array fewer brings the text exactly to
    // the limit.
    EXPECT_TRUE(ParseDataJson(R"({"a": )" + Nested(MaxDataDepth - 1) + "}", "f.json", out, error)) << error;
    EXPECT_TRUE(ParseDataJson(Nested(MaxDataDepth), "f.json", out, error)) << error;

    struct Case {
        std::string text;
        std::string keyPath; // its beginning: long paths are cut
    };
    // Objects and arrays both count: in the second case the outer object, the list and its element
    // make 3 levels, and 1022 more arrays give 1025, one past the limit of 1024.
    const Case cases[] = {
        {Nested(MaxDataDepth + 1), "[0][0][0]"},
        {R"({"objects": [{"id": "a", "tag": )" + Nested(MaxDataDepth - 2) + "}]}", "objects[0].tag[0][0]"},
        // Deep, and broken further on: the depth is what it meets first.
        {Nested(100000) + "{", "[0][0][0]"},
        {R"({"k": )" + std::string(100000, '['), "k[0][0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_FALSE(ParseDataJson(c.text, "f.json", out, error));
        EXPECT_TRUE(error.starts_with("f.json: key \"" + c.keyPath)) << error;
        // The path ends in dots because it is cut; a path through 1024 levels would otherwise fill
        // the message.
        EXPECT_TRUE(error.ends_with("...\": nests deeper than 1024 levels")) << error;
        EXPECT_LT(error.size(), 200u) << "the path is cut";
    }
}

TEST(DataReader, TreesMadeInMemoryAreCheckedByTheSameDepthRule) {
    json deep = json::array();
    json* inner = &deep;
    // The outer array is level 1 and each pass adds one more, alternating object and array, so the
    // loop ends with exactly MaxDataDepth levels.
    for (int levels = 1; levels < MaxDataDepth; ++levels) {
        if (inner->is_array()) {
            inner->push_back(json::object());
            inner = &inner->back();
        } else {
            inner = &((*inner)["k"] = json::array());
        }
    }
    std::string path;
    EXPECT_TRUE(WithinDataDepth(deep, path)) << path;
    // The same tree fails when the limit is one lower, which shows that the check above stood
    // right at the edge.
    EXPECT_FALSE(WithinDataDepth(deep, path, MaxDataDepth - 1));
    EXPECT_EQ(path.substr(0, 12), "[0].k[0].k[0") << path;
    EXPECT_TRUE(path.ends_with("...")) << path;
    EXPECT_TRUE(WithinDataDepth(json(5), path, 0)) << "a plain value has no depth";
    // Wide trees are walked in one pass: a hundred thousand members check at once.
    json wide = json::object();
    for (int i = 0; i < 100000; ++i) wide["k" + std::to_string(i)] = json::array({1});
    EXPECT_TRUE(WithinDataDepth(wide, path));
    // The object is level 1 and the arrays inside it level 2, so a limit of 1 refuses the first
    // member in key order, k0.
    EXPECT_FALSE(WithinDataDepth(wide, path, 1));
    EXPECT_EQ(path, "k0");
}

} // namespace
} // namespace nh::test
