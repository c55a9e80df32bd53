#pragma once
// A headless world with one full-screen canvas at the reference size, for the menu helpers'
// class tests: boxes, buttons and fields placed on it, and the clock read back in frames.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Tests/Support/TestWorld.h"

namespace zuv::test {

class MenuFixture : public ::testing::Test {
protected:
    explicit MenuFixture(TestWorldOptions options = {}) : w(options) {
        canvas = GameObject::Create("Canvas");
        RectTransform::Of(canvas);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
    }
    ~MenuFixture() override { Time::SetTimeScale(1); }

    Button* MakeButton(const std::string& name, Vec2 pos, GameObject* parent = nullptr) {
        return table::MakeButton(name, parent ? parent : canvas, {{0.5f, 0.5f}, pos, {300, 150}}, "ui/button_primary");
    }
    /// Frames that make up `seconds` at the harness's step.
    long Frames(double seconds) const { return std::lround(seconds / w.dt()); }
    void StepFrames(long n) {
        for (long i = 0; i < n; ++i) w.Step();
    }

    TestWorld w;
    GameObject* canvas = nullptr;
};

}  // namespace zuv::test
