/*
 * Builds a small UI scene in a world of its own and drives it by queuing input and then running
 * frames of 1/60 s. SetUp clears the shared Input state, sets the screen size and makes the
 * canvas; tests then add boxes under it and send gestures, which end with a step so that their
 * effect can be checked at once. Input is static and outlives a test, so it is reset on both
 * sides.
 */
#pragma once
// A world with one scaled canvas at the reference resolution, helpers that place boxes by
// anchors, and pointer gestures injected through Input, one frame per step.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Input.h"
#include "Engine/Core/World.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"

namespace zuv::test {

// The defaults give a 100 x 100 box centred on its parent. Since size goes into sizeDelta, anchors
// {0, 0} and {1, 1} need size {0, 0} to fill the parent exactly.
struct Box {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 pos{};
    Vec2 size{100, 100};
};

class UIFixture : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    void SetUp() override {
        Input::Reset();
        UIScreen::SetSize({1080, 1920});
        canvas = MakeCanvas("Canvas", 0);
    }
    void TearDown() override { Input::Reset(); }

public:
    /// Destroys every object of the scene and starts again with one canvas.
    void Clear() {
        w.ActiveScene().ForEachRoot([](GameObject* g) { Destroy(g); });
        Step();
        // The old canvas was among the destroyed roots, so the pointer must be replaced; pointers
        // a test kept to other objects are stale too.
        canvas = MakeCanvas("Canvas", 0);
    }

    GameObject* MakeCanvas(const std::string& name, int order) {
        GameObject* g = GameObject::Create(name);
        auto* c = g->AddComponent<Canvas>();
        c->sortingOrder = order;
        g->AddComponent<CanvasScaler>();
        return g;
    }

    GameObject* MakeBox(const std::string& name, GameObject* parent, Box b = {}) {
        GameObject* g = CreateUIObject(name, parent);
        RectTransform* rt = g->GetComponent<RectTransform>();
        rt->anchorMin = b.anchorMin;
        rt->anchorMax = b.anchorMax;
        rt->pivot = b.pivot;
        rt->anchoredPosition = b.pos;
        rt->sizeDelta = b.size;
        return g;
    }

    /// A box with an image that takes presses.
    GameObject* MakeImageBox(const std::string& name, GameObject* parent, Box b = {}) {
        GameObject* g = MakeBox(name, parent, b);
        g->AddComponent<Image>();
        return g;
    }

    static RectTransform* RT(GameObject* g) { return g->GetComponent<RectTransform>(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.Step(kDt);
    }
    // Leaves the pointer down, so a test can hold or drag over several frames before calling
    // Release.
    void Press(Vec2 p) {
        Input::PointerDown(p);
        Step();
    }
    void MoveTo(Vec2 p) {
        Input::PointerMove(p);
        Step();
    }
    void Release(Vec2 p) {
        Input::PointerUp(p);
        Step();
    }
    // Press and release arrive in the same frame, unlike Press followed by Release, which takes
    // two.
    void Tap(Vec2 p) {
        Input::PointerDown(p);
        Input::PointerUp(p);
        Step();
    }
    // The whole string arrives in one frame, however many characters it has.
    void Type(const std::string& utf8) {
        Input::Text(utf8);
        Step();
    }
    void Key(KeyCode k) {
        Input::KeyDown(k);
        Input::KeyUp(k);
        Step();
    }

    // As a member, the world is built before SetUp runs, so the canvas has somewhere to go.
    World w;
    GameObject* canvas = nullptr;
};

inline void ExpectRectNear(const UIRect& actual, const UIRect& expected, float eps = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

}  // namespace zuv::test
