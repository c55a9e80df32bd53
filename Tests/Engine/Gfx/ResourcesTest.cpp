/*
 * Checks how Resources finds sprites, texts and sounds by name in two folders, source art and
 * generated assets, with source art taking precedence file by file. The fixture points Resources
 * at the real folders, and two tests then swap in a temporary source folder holding a replacement
 * or a broken picture. The last test runs the asset generator as a separate program and loads what
 * it wrote. These tests need the generated assets to be built beforehand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "Engine/Core/Log.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/Gfx/Texture.h"
#include "Tests/Engine/Gfx/GfxFixture.h"

namespace zuv::test {
namespace {

// Suits and ranks join into file names such as Hearts_Ace; 4 suits of 8 ranks give the 32 faces of
// a skin.
const char* const kSuits[] = {"Clubs", "Diamonds", "Spades", "Hearts"};
const char* const kRanks[] = {"Seven", "Eight", "Nine", "Ten", "Jack", "Queen", "King", "Ace"};
const char* const kCardSkins[] = {"default_card", "classic_card", "royal_card"};

class ResourcesTest : public GfxFixture {
protected:
    // The base opens the window first. Both folders are set again before each test, because tests
    // below point Resources at temporary folders that they delete.
    void SetUp() override {
        GfxFixture::SetUp();
        Resources::Get().SetDirectories(SourceAssets().string(), GeneratedAssets().string());
    }
};

TEST_F(ResourcesTest, FindsGeneratedSpritesByNameAndDrawsThem) {
    Resources& res = Resources::Get();
    const Sprite* face = res.GetSprite("default_card/Clubs_Seven");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->name, "Clubs_Seven");
    EXPECT_EQ(face->pixelWidth, 240);
    EXPECT_EQ(face->pixelHeight, 336);
    // The same pointer comes back, so a repeated lookup reuses the loaded Sprite.
    EXPECT_EQ(res.GetSprite("default_card/Clubs_Seven"), face) << "loaded once";

    for (const char* unique : {"card_back_default", "board_green", "suit_Hearts", "avatar_7", "medal_gold", "token",
                               "province_North_Central", "badge_Sabaragamuwa", "button_primary", "panel_light"})
        EXPECT_TRUE(res.GetSprite(unique)) << unique;
    EXPECT_TRUE(res.GetSprite("button_primary")->hasBorder()) << "buttons are nine-sliced";
    EXPECT_FLOAT_EQ(res.GetSprite("board_default")->pixelsPerUnit, 96);

    const std::vector<const Sprite*> royal = res.GetSprites("royal_card");
    // Exactly 32 sprites together with the 32 names found below mean that no face is missing and
    // nothing else is in the folder.
    ASSERT_EQ(royal.size(), 32u);
    std::set<std::string> names;
    for (const Sprite* s : royal) names.insert(s->name);
    for (const char* suit : kSuits)
        for (const char* rank : kRanks) EXPECT_TRUE(names.contains(std::string(suit) + "_" + rank));

    SpriteRenderer* r = Place(face, {0, 0, 0}, Color::White(), 0);
    r->transform().localScale = {4, 4, 1};
    gfx->DrawFrame();
    // This point is pixel (3, 26), near the left edge of the enlarged card. White would sum to
    // 765, so more than 600 means light paper.
    const Pixel corner = At({-4.2f, 5.4f, 0});
    EXPECT_GT(corner.r + corner.g + corner.b, 600) << "the face's paper shows";
}

TEST_F(ResourcesTest, AmbiguousMissingAndEscapingNamesFindNothing) {
    Resources& res = Resources::Get();
    LogCapture log;
    EXPECT_EQ(res.GetSprite("Clubs_Seven"), nullptr) << "every skin has one: the skin must be named";
    EXPECT_EQ(res.GetSprite("no_such_sprite"), nullptr);
    // Asked twice on purpose: a missing name is logged once, not at each lookup.
    EXPECT_EQ(res.GetSprite("no_such_sprite"), nullptr);
    EXPECT_EQ(log.Count("Sprite not found: no_such_sprite"), 1);
    // The card back can be found by its plain name, but not through a path that climbs with "..".
    EXPECT_EQ(res.GetSprite("../Sprites/backs/card_back_default"), nullptr);
    EXPECT_EQ(res.LoadText("../../etc/passwd"), std::nullopt);
    EXPECT_EQ(res.LoadText("/etc/passwd"), std::nullopt);
    EXPECT_EQ(res.SoundPath("ui_error"), "") << "no such clip is made";
    EXPECT_TRUE(log.Contains("Sound not found: ui_error"));
    for (const char* sound : {"ui_select", "card_play", "trick_win", "ui_lock", "music_loop"})
        EXPECT_NE(res.SoundPath(sound), "") << sound;
}

TEST_F(ResourcesTest, SourceArtReplacesTheGeneratedFile) {
    const auto src = TempDir("override");
    // The source folder must mirror the generated layout, as a file replaces the one with the same
    // relative path.
    std::filesystem::create_directories(src / "Sprites" / "backs");
    // Any picture will do: copy a generated badge over the default card back.
    std::filesystem::copy_file(GeneratedAssets() / "Sprites" / "provinces" / "badge_Uva.png",
                               src / "Sprites" / "backs" / "card_back_default.png");
    Resources& res = Resources::Get();
    res.SetDirectories(src.string(), GeneratedAssets().string());
    const Sprite* back = res.GetSprite("card_back_default");
    ASSERT_TRUE(back);
    // The badge is 160 pixels wide and a generated card back 240, so the width tells which file
    // was loaded.
    EXPECT_EQ(back->pixelWidth, 160);
    EXPECT_EQ(back->sourcePath, (src / "Sprites" / "backs" / "card_back_default.png").string());
    EXPECT_EQ(res.GetSprite("card_back_classic")->pixelWidth, 240) << "other files still come from the build";
    std::filesystem::remove_all(src);
}

TEST_F(ResourcesTest, UnreadablePictureIsLoggedNotDrawn) {
    const auto src = TempDir("broken");
    std::filesystem::create_directories(src / "Sprites");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // lookup reads it.
    std::ofstream(src / "Sprites" / "broken.png") << "not a png";
    Resources& res = Resources::Get();
    res.SetDirectories(src.string(), GeneratedAssets().string());
    LogCapture log;
    // The file is found but cannot be decoded, which gives null like a missing sprite but logs a
    // different message.
    EXPECT_EQ(res.GetSprite("broken"), nullptr);
    EXPECT_TRUE(log.Contains("Sprite picture could not be read"));
    std::filesystem::remove_all(src);
}

TEST(AssetGenerator, DrawsEveryCardFaceOfEverySkin) {
    const char* bin = std::getenv("ZUV_BIN_DIR");
    // The generator is run from this folder, so the test fails when the variable is not set.
    ASSERT_TRUE(bin);
    const auto out = TempDir("assetgen");
    const std::string command = std::string(bin) + "/zuv-assetgen '" + out.string() + "' > /dev/null";
    // Zero means the program ran and reported success; its standard output is discarded.
    ASSERT_EQ(std::system(command.c_str()), 0);

    World world;
    Graphics& g = world.Service<Graphics>();
    ASSERT_TRUE(g.Open({"gen", 32, 32, false, true}));
    std::set<std::string> manifest;
    std::ifstream list(out / "manifest.txt");
    // The manifest holds one path per line, relative to the output folder.
    for (std::string line; std::getline(list, line);) manifest.insert(line);
    for (const char* skin : kCardSkins) {
        for (const char* suit : kSuits)
            for (const char* rank : kRanks) {
                const std::string rel = std::string("Sprites/") + skin + "/" + suit + "_" + rank + ".png";
                EXPECT_TRUE(manifest.contains(rel)) << rel;
                TextureRef face = g.LoadTexture((out / rel).string());
                // ASSERT leaves the test here, so a face that failed to load is not dereferenced
                // below.
                ASSERT_TRUE(face) << rel;
                EXPECT_EQ(face->width(), 240);
                EXPECT_EQ(face->height(), 336);
            }
    }
    for (const char* back : {"card_back_default", "card_back_classic", "card_back_royal"})
        EXPECT_TRUE(manifest.contains(std::string("Sprites/backs/") + back + ".png")) << back;
    for (const char* board : {"board_default", "board_green", "board_royal"})
        EXPECT_TRUE(manifest.contains(std::string("Sprites/boards/") + board + ".png")) << board;
    // Reached only if no ASSERT failed; otherwise the output folder stays behind in the temporary
    // folder.
    std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace zuv::test
