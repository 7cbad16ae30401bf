/*
 * Checks how a health value picks the colour and pace of the display, and how the flip-book moves
 * an Image through its sprites. The flip-book tests build one through the fixture, step the world,
 * and turn the sprite on show back into its index in `frames`, the list that the book's sprites
 * were taken from.
 */
#include "player/HealthEkgMeter.h"

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::HealthEkgMeter;
using OrsolinClone::ImageAnimation;

class HealthEkgMeterTest : public WorldFixture {
protected:
    ImageAnimation& MakeFlipBook(int sprites, int spritePerFrame, bool loop, bool destroyOnEnd) {
        GameObject& go = Make("Ekg");
        image = &go.AddComponent<Image>();
        ImageAnimation& book = go.AddComponent<ImageAnimation>();
        // Sprites are appended, so a second book in the same test would also receive the first
        // one's unless `frames` is cleared in between.
        for (int i = 0; i < sprites; ++i) frames.push_back(std::make_shared<Sprite>());
        book.sprites = frames;
        book.spritePerFrame = spritePerFrame;
        book.loop = loop;
        book.destroyOnEnd = destroyOnEnd;
        return book;
    }
    // Which sprite the image shows after each of `count` frames.
    std::vector<int> Shown(int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            Step();
            // -1 means that none of the listed sprites is on show, as is the case before the first
            // change.
            int index = -1;
            for (size_t s = 0; s < frames.size(); ++s)
                if (image && image->sprite == frames[s]) index = int(s);
            out.push_back(index);
        }
        return out;
    }

    Image* image = nullptr;
    std::vector<std::shared_ptr<Sprite>> frames;
};

TEST_F(HealthEkgMeterTest, BandsChangeAtEightyAndForty) {
    GameObject& go = Make("Meter");
    Image& ekg = go.AddComponent<Image>();
    ImageAnimation& book = go.AddComponent<ImageAnimation>();
    HealthEkgMeter& meter = go.AddComponent<HealthEkgMeter>();
    meter.ekgImage = &ekg;
    meter.ekgAnimation = &book;
    // A limit belongs to the band below it: 80 is already yellow and 40 already red, and a health
    // under zero stays red.
    const struct {
        float health;
        Color colour;
        int spritePerFrame;
    } rows[] = {{100, {0, 1, 0, 1}, 2},
                {80.5f, {0, 1, 0, 1}, 2},
                {80, {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}, 1},
                {40.5f, {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}, 1},
                {40, {1, 0, 0, 1}, 0},
                {-10, {1, 0, 0, 1}, 0}};
    for (const auto& row : rows) {
        meter.UpdateHealth(row.health);
        EXPECT_EQ(ekg.color, row.colour) << row.health;
        EXPECT_EQ(book.spritePerFrame, row.spritePerFrame) << row.health;
    }
}

TEST_F(HealthEkgMeterTest, FlipBookCountsFrames) {
    MakeFlipBook(3, 2, true, false);
    // The book advances on every second frame and goes to sprite 1 first, so sprite 0 appears only
    // after the wrap in frame 6.
    EXPECT_EQ(Shown(8), (std::vector<int>{-1, 1, 1, 2, 2, 0, 0, 1}));
}

TEST_F(HealthEkgMeterTest, FlipBookWithoutLoopStopsOnItsLastSpriteOrDestroysItself) {
    MakeFlipBook(2, 0, false, false);
    EXPECT_EQ(Shown(4), (std::vector<int>{1, 1, 1, 1}));
    frames.clear();
    // A Ref turns false once its object is destroyed, so it can still be asked after the book has
    // removed itself: frame 1 leaves the object alive, frame 2 runs past the end.
    Ref<GameObject> second(&MakeFlipBook(2, 1, false, true).gameObject());
    Step();
    EXPECT_TRUE(second);
    Step();
    EXPECT_FALSE(second) << "ended past its last sprite";
}

} // namespace
} // namespace nh::test
