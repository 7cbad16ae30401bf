/*
 * Covers small helpers for collections, dictionaries, layer masks, colours and vectors, and a slot
 * helper that owns one listener. The tests fix their edge cases: wrapping by one, empty input,
 * values past a range and repeated calls. Random picks are checked by the range or set they fall
 * in, not by exact draws.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/util/ArrayExtentions.h"
#include "core/util/ColorExtentions.h"
#include "core/util/DictionaryExtentions.h"
#include "core/util/ForEachExtensions.h"
#include "core/util/Helpers.h"
#include "core/util/LayerMaskExtensions.h"
#include "core/util/ListExtentions.h"
#include "core/util/MinMaxPair.h"
#include "core/util/Vector23Extensions.h"

namespace {

TEST(ExtensionsTest, ClampIndexWrapsOnePastEitherEnd) {
    struct Case {
        int index, add, count, expected;
    };
    // The sum of index and add is what wraps: 2 + 1 reaches the count of 3 and gives 0, 0 - 1
    // gives the last index 2, and 1 + 1 stays at 2.
    for (const Case& c : {Case{3, 0, 3, 0}, Case{-1, 0, 3, 2}, Case{2, 1, 3, 0}, Case{0, -1, 3, 2}, Case{1, 1, 3, 2}}) {
        EXPECT_EQ(ArrayExtentions::ClampIndex(c.index, c.add, c.count), c.expected);
        if (c.add == 0) {
            EXPECT_EQ(ArrayExtentions::ClampIndex(c.index, c.count), c.expected);
        }
    }
}

TEST(ExtensionsTest, MinMaxPairClampsAndDrawsInsideBothEnds) {
    const MinMaxPair range{2, 5};
    EXPECT_EQ(range.Clamp(7), 5);
    EXPECT_EQ(range.Clamp(1), 2);
    EXPECT_EQ(range.Clamp(3), 3);
    for (int i = 0; i < 100; ++i) {
        const float v = range.RandomValue();
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 5);
    }
}

TEST(ExtensionsTest, RandomPicksOfEmptyCollections) {
    EXPECT_EQ(ListExtentions::Random<int*>(nullptr), nullptr);
    EXPECT_EQ(ListExtentions::Random(std::vector<int*>{}), nullptr);
    // Capture starts after the list picks, so the two warnings counted below come from the
    // empty-map key and value draws alone.
    nh::LogCapture log;
    EXPECT_EQ(DictionaryExtentions::RandomKey(std::map<std::string, int>{}), "");
    std::map<std::string, int> empty;
    auto values = DictionaryExtentions::RandomValues(empty);
    EXPECT_EQ(values.Next(), 0);
    EXPECT_EQ(log.Count(nh::LogLevel::Warning), 2);
}

TEST(ExtensionsTest, RandomValuesDrawFromTheFirstStepsCopy) {
    std::map<std::string, int> map{{"a", 1}, {"b", 2}};
    auto values = DictionaryExtentions::RandomValues(map);
    // Next must run once before the clear: after that step the draws no longer depend on the map.
    const int first = values.Next();
    map.clear();
    for (int i = 0; i < 20; ++i) {
        const int v = values.Next();
        EXPECT_TRUE(v == 1 || v == 2) << first;
    }
}

TEST(ExtensionsTest, SmallHelpers) {
    // Channels are scaled to 255 and rounded, so 0.5 becomes 128, written 80.
    EXPECT_EQ(ColorExtentions::Hex({1, 0.5f, 0, 1}), "FF8000FF");
    EXPECT_TRUE(LayerMaskExtensions::HasLayer(1u << 13, 13));
    // Layer numbers wrap at 32 bits: 45 - 32 is 13, the bit that is set.
    EXPECT_TRUE(LayerMaskExtensions::HasLayer(1u << 13, 45));
    EXPECT_FALSE(LayerMaskExtensions::HasLayer(1u << 13, 12));
    EXPECT_EQ(LayerMaskExtensions::HasLayers(0b101)[2], true);

    int a = 1;
    std::vector<int*> slots{&a, nullptr, &a};
    EXPECT_EQ(ArrayExtentions::FirstEmptyIndex(slots), 1);
    EXPECT_EQ(ArrayExtentions::FirstEmptyIndex(std::vector<int*>{&a}), std::nullopt);

    std::string seen;
    ForEachExtensions::ForEachWithIndex(std::vector<std::string>{"x", "y"},
                                        [&](const std::string& s, int i) { seen += s + std::to_string(i); });
    EXPECT_EQ(seen, "x0y1");

    EXPECT_FLOAT_EQ(Vector23Extensions::Distance2d({0, 9, 0}, {3, -9, 4}), 5);
    EXPECT_EQ(Vector23Extensions::AddZ(nh::Vector3{1, 2, 3}, 1), (nh::Vector3{1, 2, 4}));
    EXPECT_EQ(Vector23Extensions::Vec3_XZ({}, {1, 2, 3}), (nh::Vector2{1, 3}));
}

struct Disposable {
    static inline int disposed = 0;
    void Dispose() { ++disposed; }
};

TEST(ExtensionsTest, ListenerSlotIsFilledOnceAndDisposedOnce) {
    Disposable::disposed = 0;
    std::unique_ptr<Disposable> slot;
    Helpers::Listener::Create(slot);
    Disposable* made = slot.get();
    Helpers::Listener::Create(slot);
    EXPECT_EQ(slot.get(), made);
    Helpers::Listener::Dispose(slot);
    // The first call emptied the slot; a second one finds nothing to dispose and leaves the count
    // at 1.
    Helpers::Listener::Dispose(slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Disposable::disposed, 1);
}

} // namespace
