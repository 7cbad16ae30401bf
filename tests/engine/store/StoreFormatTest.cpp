/*
 * Pins down what a store file has to keep: slots from earlier builds still load, numbers come back
 * bit for bit, and bad text or an unsupported type does not spoil the file. The tests save through
 * KeyValueFile, sync and then open a second object, so that what they compare comes from disk and
 * not from memory. For encrypted slots the salt and nonce are also cut straight out of the raw
 * bytes.
 */
#include "engine/store/StoreFormat.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/KeyValueFile.h"
#include "tests/engine/store/StoreTestFolder.h"

namespace nh {
namespace {

using test::StoreTestFolder;

struct Marker {
    static constexpr std::string_view StoreTypeName = "Marker";
    // Both parameters are deduced, so the same field list can take a const Marker being saved and
    // a changeable one being loaded.
    static void StoreFields(auto& self, auto& fields) {
        fields("label", self.label);
        fields("position", self.position);
    }
    std::string label;
    Vector3 position;
};

// Slots as earlier builds wrote them (format version 1, the JSON document as the JSON library
// printed it; the encrypted one with 1,000 key-derivation rounds and the password
// "test_password_0123456"). Kept byte for byte: players' saves look like this.
const char* const EarlierPlainSlot =
    "TkhLVlNUT1IBAAAAAAAAAP4AAAAAAAAA67fPolWcEUrrvGQaSFS1lKErSTAb3iZf9YUm33lBin97IkJ1bGxldHMiOnsidCI6Imlu"
    "dCIsInYiOjZ9LCJIZWFsdGgiOnsidCI6ImZsb2F0IiwidiI6NzUuNX0sIk1hcmtlciI6eyJ0IjoicmVjb3JkPE1hcmtlcj4iLCJ2"
    "Ijp7ImxhYmVsIjoibGFtcCIsInBvc2l0aW9uIjpbMS41LC0yLjAsMC4xXX19LCJSZWFkRG9jdW1lbnRzIjp7InQiOiJsaXN0PHN0"
    "cmluZz4iLCJ2IjpbIkxldHRlciIsIkRpYXJ5IFx1MDBlOSJdfSwiU3BlZWQiOnsidCI6ImRvdWJsZSIsInYiOjAuMzAwMDAwMDAw"
    "MDAwMDAwMDR9fQ==";
const char* const EarlierEncryptedSlot =
    "TkhLVlNUT1IBAAEAAAAAAC4BAAAAAAAAS5hSer9NJSeuaoUDNczbqiP/QZETftFDTw6QcMiF2WroAwAAAAECAwQFBgcICQoLDA0O"
    "D2RlZmdoaWprbG1ub9YuBaqeKkCPeBL5rvgOZpaRVJS0f9EcVVX4RdU2tLEpsGPeLrBNDgmNYwGFpvaOI5yn2UuysBqv9R1Z0zux"
    "FdgO/nio9Z7sOqALblp9n0Q27JIBQP4jyL1PvoG93idyG9IKVZDNliQtJ/vGYEs/th6S+YwXWr33s9hqtdNGbyvQYzKWWssY2jhP"
    "8Y8qR2cFvWz2W5WRcOe9tiMNqJdgXYWyrDBbEMJ0870XKzj3m9QYSEGuXYd4yy/uhAHrPIAaq2HN/5YWsZungdugaVGdL1fmJMSa"
    "8l/oQtgGtjnWD3ffDzixXbQgMGVS/7q+4/2fjFM02elauJLFdhAl2JiQfxknAiwM05K2t+1TEMW4ZA==";

std::string FromBase64(std::string_view text) {
    std::string bytes(text.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    // EVP_DecodeBlock turns each four characters into three bytes and counts padding as zero
    // bytes, which are cut off here: "TQ==" gives 3, less 2 for the padding, leaving the single
    // byte 'M'. The text has to come in whole groups of four.
    bytes.resize(size_t(written) - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0));
    return bytes;
}

// The salt sits after the header and the round count; the nonce follows it.
std::string SaltOf(const std::string& bytes) { return bytes.substr(store_format::HeaderSize + 4, 16); }
// 20 is the 4-byte round count plus the 16-byte salt. Both cuts make sense only for encrypted
// files.
std::string NonceOf(const std::string& bytes) { return bytes.substr(store_format::HeaderSize + 20, 12); }

class StoreFormatTest : public ::testing::Test {
protected:
    StoreTestFolder folder;
    LogCapture log;
};

TEST_F(StoreFormatTest, SlotsWrittenByEarlierBuildsReadAndStayReadableAfterASync) {
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const FileSettings settings = encrypted ? folder.Encrypted("Slot") : folder.Settings("Slot");
        const std::string earlier = FromBase64(encrypted ? EarlierEncryptedSlot : EarlierPlainSlot);
        StoreTestFolder::WriteBytes(folder.File("Slot"), earlier);

        KeyValueFile file(settings);
        ASSERT_EQ(file.openResult(), StoreOpenResult::Opened);
        EXPECT_EQ(file.Load("Bullets", 0), 6);
        EXPECT_EQ(file.Load("Health", 0.0f), 75.5f);
        // As a double, 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so a value stored with fewer
        // digits would fail this exact comparison.
        EXPECT_EQ(file.Load("Speed", 0.0), 0.1 + 0.2);
        EXPECT_EQ(file.Load("ReadDocuments", std::vector<std::string>{}),
                  (std::vector<std::string>{"Letter", "Diary \xC3\xA9"}));
        const Marker marker = file.Load("Marker", Marker{});
        EXPECT_EQ(marker.label, "lamp");
        EXPECT_EQ(marker.position, (Vector3{1.5f, -2.0f, 0.1f}));

        // One key changes; the others have to pass through the read and the write unharmed, which
        // the reopened file checks.
        file.Save("Bullets", 7);
        ASSERT_TRUE(file.Sync());
        const std::string rewritten = StoreTestFolder::ReadBytes(folder.File("Slot"));
        if (encrypted) {
            EXPECT_EQ(SaltOf(rewritten), SaltOf(earlier)) << "the file keeps its salt and key";
            EXPECT_NE(NonceOf(rewritten), NonceOf(earlier)) << "every write draws a new nonce";
        }
        KeyValueFile reopened(settings);
        EXPECT_EQ(reopened.GetKeys(), file.GetKeys());
        EXPECT_EQ(reopened.Load("Bullets", 0), 7);
        EXPECT_EQ(reopened.Load("Marker", Marker{}).position, (Vector3{1.5f, -2.0f, 0.1f}));
        EXPECT_EQ(reopened.Load("Speed", 0.0), 0.1 + 0.2);
    }
}

TEST_F(StoreFormatTest, AnOpenEncryptedFileKeepsItsSaltAndDrawsANewNonceEveryWrite) {
    KeyValueFile file(folder.Encrypted());
    std::vector<std::string> writes;
    for (int i = 0; i < 3; ++i) {
        file.Save("Bullets", i);
        ASSERT_TRUE(file.Sync());
        writes.push_back(StoreTestFolder::ReadBytes(folder.File("AchievementProgress")));
    }
    // The same salt and password give the same key, and a nonce must not be used twice under one
    // key, so it has to change with each write.
    EXPECT_EQ(SaltOf(writes[0]), SaltOf(writes[2]));
    EXPECT_NE(NonceOf(writes[0]), NonceOf(writes[1]));
    EXPECT_NE(NonceOf(writes[1]), NonceOf(writes[2]));
    EXPECT_EQ(KeyValueFile(folder.Encrypted()).Load("Bullets", -1), 2);
}

// Numbers are written as the shortest text that reads back to the same bits; every kind of float
// (whole, a few decimals, tiny, huge, subnormal, negative zero) must come back exactly.
TEST_F(StoreFormatTest, EveryFloatAndDoubleReadsBackToTheSameBits) {
    std::mt19937 random(12345);
    // Among these, 16777217 is 2^24 + 1, the first whole number a float can't hold, so that entry
    // is really 16777216.
    std::vector<float> floats = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -3.25f,
                                 212.6f,
                                 0.1f,
                                 1e-3f,
                                 9999999.0f,
                                 1e7f,
                                 16777217.0f,
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max()};
    std::vector<double> doubles = {0.0, -0.0, 0.1 + 0.2, 1e300, std::numeric_limits<double>::denorm_min()};
    for (int i = 0; i < 20000; ++i) {
        // Random bits can give any exponent, including those of NaN and infinity, which are
        // dropped because JSON has no number for them.
        const float any = std::bit_cast<float>(uint32_t(random()));
        if (std::isfinite(any)) floats.push_back(any);
        // Whole numbers from -1000000 to 999999 over a power of two up to 2048, which a float
        // holds exactly, such as 234567 / 4 = 58641.75. The next line makes thousandths such as
        // 12.345, which it can only approximate.
        floats.push_back(float(int(random() % 2000000) - 1000000) / float(1 << (random() % 12)));
        floats.push_back(float(int(random() % 100000)) / 1000.0f);
        const double wide = std::bit_cast<double>((uint64_t(random()) << 32) | random());
        if (std::isfinite(wide)) doubles.push_back(wide);
    }
    KeyValueFile file(folder.Settings());
    file.Save("floats", floats);
    file.Save("doubles", doubles);
    ASSERT_TRUE(file.Sync());
    KeyValueFile reopened(folder.Settings());
    const auto floatsBack = reopened.Load("floats", std::vector<float>{});
    const auto doublesBack = reopened.Load("doubles", std::vector<double>{});
    ASSERT_EQ(floatsBack.size(), floats.size());
    ASSERT_EQ(doublesBack.size(), doubles.size());
    // Bits are compared because 0.0f == -0.0f is true, so a lost sign would slip past a plain
    // comparison.
    for (size_t i = 0; i < floats.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(floatsBack[i]), std::bit_cast<uint32_t>(floats[i])) << floats[i];
    for (size_t i = 0; i < doubles.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(doublesBack[i]), std::bit_cast<uint64_t>(doubles[i])) << doubles[i];
}

TEST_F(StoreFormatTest, TextThatIsNotValidUtf8IsSavedWithReplacementCharacters) {
    KeyValueFile file(folder.Settings());
    // The nul is added on its own because a string built from a literal would stop at it. FF, C0
    // and AF are not valid UTF-8 here and are replaced one by one, while E2 82 AC is the euro sign
    // and passes unchanged.
    const std::string text = std::string("ok \"quoted\" \\ tab\t nul") + '\0' + " bad \xFF\xC0\xAF end \xE2\x82\xAC";
    file.Save("key \x01 \xFE", text);
    ASSERT_TRUE(file.Sync());
    KeyValueFile reopened(folder.Settings());
    ASSERT_EQ(reopened.openResult(), StoreOpenResult::Opened);
    ASSERT_EQ(reopened.KeyCount(), 1u);
    // The key was changed on its way to disk, so it has to be looked up as stored: 01 is a valid
    // control character and stays, FE becomes EF BF BD, the UTF-8 form of U+FFFD.
    const std::string key = reopened.GetKeys().front();
    EXPECT_EQ(key, "key \x01 \xEF\xBF\xBD");
    EXPECT_EQ(reopened.Load(key, std::string()), std::string("ok \"quoted\" \\ tab\t nul") + '\0' +
                                                     " bad \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD end \xE2\x82\xAC");
}

// Registered with neither StoreFields nor the component registry.
struct NeverRegistered {
    int bullets = 0;
};

TEST_F(StoreFormatTest, AValueOfAnUnregisteredRecordTypeIsNotSavedAndTheKeyKeepsItsValue) {
    KeyValueFile file(folder.Settings());
    // An empty list has no element to write, so it is accepted; the list with one element is
    // refused and the key keeps the empty one.
    ASSERT_TRUE(file.Save("Inventory", std::vector<NeverRegistered>{}));
    EXPECT_FALSE(file.Save("Inventory", std::vector<NeverRegistered>{{3}}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'SaveFile', key 'Inventory': not saved"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not registered"));
    // Pocket never held a value, so after the refusal it has to be absent.
    EXPECT_FALSE(file.Save("Pocket", NeverRegistered{5}));
    EXPECT_FALSE(file.KeyExists("Pocket")) << "never an empty record in its place";
    ASSERT_TRUE(file.Sync());
    EXPECT_EQ(KeyValueFile(folder.Settings()).GetKeys(), std::vector<std::string>{"Inventory"});
}

} // namespace
} // namespace nh
