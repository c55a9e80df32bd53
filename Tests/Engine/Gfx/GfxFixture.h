#pragma once
// A world with a small headless window, and helpers to place solid sprites and read the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Gfx/Camera.h"
#include "Engine/Gfx/Graphics.h"
#include "Engine/Gfx/Sprite.h"
#include "Engine/Gfx/SpriteRenderer.h"

namespace zuv::test {

class GfxFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 90, kHeight = 160;

    void SetUp() override {
        world = std::make_unique<World>();
        gfx = &world->Service<Graphics>();
        ASSERT_TRUE(gfx->Open({"test", kWidth, kHeight, false, true}));
        GameObject* camObject = GameObject::Create("Main Camera");
        camera = camObject->AddComponent<Camera>();
        camera->orthographicSize = 8;  // 16 units tall: 10 pixels per unit
        camera->backgroundColor = Color::Black();
    }
    void TearDown() override { world.reset(); }

    /// A white square sprite `units` world units wide.
    std::unique_ptr<Sprite> WhiteSprite(float units = 1, int pixels = 8) {
        auto s = std::make_unique<Sprite>();
        s->name = "white";
        s->pixelWidth = s->pixelHeight = pixels;
        s->pixelsPerUnit = pixels / units;
        s->texture = gfx->CreateSolidTexture(pixels, pixels, Color::White(), "white");
        return s;
    }

    SpriteRenderer* Place(const Sprite* sprite, Vec3 position, Color color, int order, const std::string& name = "s") {
        GameObject* g = GameObject::Create(name);
        g->transform().localPosition = position;
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        r->color = color;
        r->sortingOrder = order;
        return r;
    }

    /// The screen pixel of a world point after a full redraw.
    Pixel At(Vec3 world) {
        const Vec3 p = camera->WorldToScreenPoint(world);
        return gfx->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    /// How many pixels of a row or column are not the background.
    int LitInRow(int y) { return Lit(0, y, 1, 0, kWidth); }
    int LitInColumn(int x) { return Lit(x, 0, 0, 1, kHeight); }
    int Lit(int x, int y, int dx, int dy, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const Pixel p = gfx->ReadPixel(x + i * dx, y + i * dy);
            if (p.r + p.g + p.b > 60) ++n;
        }
        return n;
    }

    std::unique_ptr<World> world;
    Graphics* gfx = nullptr;
    Camera* camera = nullptr;
};

/// A fresh empty folder under the system's temporary folder.
std::filesystem::path TempDir(const std::string& name);
/// Where the build put the generated assets.
std::filesystem::path GeneratedAssets();
/// The repository's Assets folder.
std::filesystem::path SourceAssets();

}  // namespace zuv::test
