#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Gfx/LottiePlayer.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/Texture.h"
#include "Tests/Engine/Gfx/GfxFixture.h"

namespace zuv::test {
namespace {

// Counts pixels whose alpha, the top byte, is above 200, so faint edges are left out.
int Opaque(const std::vector<uint32_t>& px) {
    int n = 0;
    for (uint32_t p : px) n += (p >> 24) > 200 ? 1 : 0;
    return n;
}

// Each channel becomes channel * 255 / alpha, rounded: 0x40 under alpha 0x80 is 64 * 255 / 128 =
// 127.5, which gives 0x80. Zero alpha cannot be divided by and yields zero.
TEST(Unpremultiply, RestoresStraightColour) {
    struct Case {
        uint32_t premultiplied, straight;
    };
    const Case cases[] = {
        {0x80400000, 0x80800000},  // half-covered dark red -> full red at half alpha
        {0xFFFF8000, 0xFFFF8000},  // opaque stays
        {0x00000000, 0x00000000},  // clear stays clear
        {0x00112233, 0x00000000},  // stray colour under zero alpha is dropped
        {0x40404040, 0x40FFFFFF},  // quarter white
    };
    for (const Case& c : cases) {
        uint32_t p = c.premultiplied;
        UnpremultiplyArgb(&p, 1);
        EXPECT_EQ(p, c.straight) << std::hex << c.premultiplied;
    }
}

class LottieAssetTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LottieAssetTest, RendersShapesAt512) {
    World world;
    const auto json = Resources::Get().LoadText(std::string("Lottie/") + GetParam());
    ASSERT_TRUE(json);
    auto anim = LottieAnimation::FromJson(*json, GetParam(), 512, 512);
    ASSERT_TRUE(anim);
    EXPECT_GE(anim->duration(), 1.9);
    anim->RenderFrame(anim->totalFrames() / 2);
    EXPECT_GT(Opaque(anim->pixels()), 5000) << "the middle frame shows the drawing";
    anim->RenderFrame(0);
    // Only the counts are compared, so an asset passes when its first and middle frames cover
    // different numbers of opaque pixels.
    const int first = Opaque(anim->pixels());
    anim->RenderFrame(anim->totalFrames() / 2);
    EXPECT_NE(first, Opaque(anim->pixels())) << "the animation moves";
}

// The picture stops at the animation's frame: a shape that reaches its edge on any frame is
// drawn cut off square there (a ray, a spark) instead of whole.
TEST_P(LottieAssetTest, NoFrameIsCutOffAtTheEdge) {
    World world;
    const auto json = Resources::Get().LoadText(std::string("Lottie/") + GetParam());
    ASSERT_TRUE(json);
    constexpr int kSize = 256;
    auto anim = LottieAnimation::FromJson(*json, GetParam(), kSize, kSize);
    ASSERT_TRUE(anim);
    for (size_t frame = 0; frame < anim->totalFrames(); ++frame) {
        anim->RenderFrame(frame);
        const std::vector<uint32_t>& px = anim->pixels();
        int touching = 0;
        for (int i = 0; i < kSize; ++i)
            for (const int at : {i, (kSize - 1) * kSize + i, i * kSize, i * kSize + kSize - 1})
                touching += (px[static_cast<size_t>(at)] >> 24) != 0 ? 1 : 0;
        EXPECT_EQ(touching, 0) << "frame " << frame << ": pixels drawn on the edge";
        if (touching != 0) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, LottieAssetTest,
                         ::testing::Values("loading", "reveal_clubs", "reveal_diamonds", "reveal_spades", "reveal_hearts"));

TEST(LottieAnimation, RejectsWhatIsNotAnAnimation) {
    LogCapture log;
    // Covers broken JSON as well as valid JSON that is no animation; both give null and not a
    // crash.
    for (const char* bad : {"", "{", "{\"v\":\"5.7\"}", "[1,2,3]", "not json at all"})
        EXPECT_EQ(LottieAnimation::FromJson(bad, "bad", 64, 64), nullptr) << bad;
    EXPECT_TRUE(log.Contains("Lottie animation could not be loaded"));
    EXPECT_EQ(LottieAnimation::FromJson("{}", "big", 100000, 64), nullptr);
}

using LottiePlayerTest = GfxFixture;

TEST_F(LottiePlayerTest, PlaysOnTheScaledClockLoopingOrOnce) {
    const auto json = Resources::Get().LoadText("Lottie/reveal_hearts");
    ASSERT_TRUE(json);
    LottiePlayer* player = GameObject::Create("reveal")->AddComponent<LottiePlayer>();
    ASSERT_TRUE(player->LoadFromJson(*json, 128, 128));
    const size_t total = player->animation()->totalFrames();
    const double fps = player->animation()->frameRate();

    player->Play(false);
    world->Step(0);
    // Stepping to the middle of frame 10 keeps rounding from tipping the result to 9 or 11.
    world->Step(10.5 / fps);
    EXPECT_EQ(player->currentFrame(), 10u);
    world->clock.timeScale = 0;
    world->Step(1.0);
    EXPECT_EQ(player->currentFrame(), 10u) << "scaled time stands still";
    world->clock.timeScale = 1;
    // From frame 10.5 this runs well past the end, so the position must be held at the last frame.
    world->Step(total / fps);
    EXPECT_EQ(player->currentFrame(), total - 1);
    EXPECT_FALSE(player->isPlaying()) << "a single play stops on its last frame";

    player->Play(true);
    // Play starts again at frame 0, so total + 3.5 wraps to 3.5 and shows frame 3. Going on from
    // the last frame would show 2.
    world->Step((total + 3.5) / fps);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->currentFrame(), 3u) << "a loop wraps around";
    player->Stop();
    // Stop holds the current frame and does not rewind.
    world->Step(5 / fps);
    EXPECT_EQ(player->currentFrame(), 3u);

    TextureRef tex = player->texture();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 128);
    player->Hide();
    EXPECT_FALSE(player->isVisible());
    player->Show();
    EXPECT_TRUE(player->isVisible());
}

// The player renders the next frame ahead on a worker; whatever the steps, each frame it shows
// must be exactly the frame a plain render gives, also after skipped frames and a loop's wrap.
TEST_F(LottiePlayerTest, FramesRenderedAheadMatchPlainRenders) {
    const auto json = Resources::Get().LoadText("Lottie/reveal_hearts");
    ASSERT_TRUE(json);
    auto plain = LottieAnimation::FromJson(*json, "plain", 96, 96);
    ASSERT_TRUE(plain);
    LottiePlayer* player = GameObject::Create("reveal")->AddComponent<LottiePlayer>();
    ASSERT_TRUE(player->LoadFromJson(*json, 96, 96));
    const size_t total = plain->totalFrames();
    const double frame = 1.0 / plain->frameRate();
    player->Play(true);
    world->Step(0);
    // Half frames (the table's 60 Hz against the animation's rate), jumps of three, and a wrap.
    const double steps[] = {0.5, 0.5, 0.5, 0.5, 3, 3, 0.5, 0.5, 1, 1, static_cast<double>(total) - 2, 0.5, 0.5, 1};
    for (double s : steps) {
        world->Step(s * frame);
        // The reference renders whatever frame the player reports, so this compares pixels only;
        // the check after the loop covers the choice of frame.
        plain->RenderFrame(player->currentFrame());
        ASSERT_EQ(player->animation()->pixels(), plain->pixels()) << "frame " << player->currentFrame();
    }
    // The steps before the jump add up to 2 + 6 + 1 + 2 = 11 frames, the jump adds total - 2 and
    // the last three add 2, which makes total + 11, or frame 11 after one wrap.
    EXPECT_EQ(player->currentFrame(), 11u) << "the loop wrapped";
    // Reloading and destroying while the next frame is on its way wait for it first.
    ASSERT_TRUE(player->LoadFromJson(*json, 96, 96));
    player->Play(true);
    world->Step(frame);
    plain->RenderFrame(player->currentFrame());
    EXPECT_EQ(player->animation()->pixels(), plain->pixels());
    Destroy(player->gameObject());
    world->Step(0);
}

TEST_F(LottiePlayerTest, BadDocumentKeepsThePlayerUnloaded) {
    LogCapture log;
    LottiePlayer* player = GameObject::Create("reveal")->AddComponent<LottiePlayer>();
    // This is valid JSON with layers of the wrong type. After the failed load Play has no effect
    // and no texture appears.
    EXPECT_FALSE(player->LoadFromJson("{\"layers\": 3}", 64, 64));
    EXPECT_FALSE(player->isLoaded());
    player->Play();
    world->Step(0.1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->texture(), nullptr);
}

}  // namespace
}  // namespace zuv::test
