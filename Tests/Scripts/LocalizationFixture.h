#pragma once
// A private preferences store for each test, and a start-up scene that holds the language
// manager with an English and a Sinhala font.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Engine/Core/World.h"
#include "Engine/Gfx/FontAsset.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Tests/Engine/Platform/TempDir.h"

namespace zuv::testing {

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Open(dataDir()); }
    void TearDown() override { PlayerPrefs::Close(); }

    std::filesystem::path dataDir() const { return tmp.path() / "data"; }
    /// Reads the store back from its file, as the next run of the program would.
    void ReopenPrefs() {
        PlayerPrefs::Close();
        PlayerPrefs::Open(dataDir());
    }

    /// Loads `scene`: a manager object "Localization" plus whatever `more` builds.
    LocalizationManager* LoadWithManager(World& w, const std::string& scene, std::function<void()> more = {}) {
        SceneRegistry::Register(scene, [this, more] {
            auto* m = GameObject::Create("Localization")->AddComponent<LocalizationManager>();
            m->englishFont = &english;
            m->sinhalaFont = &sinhala;
            if (more) more();
        });
        w.LoadSceneNow(scene);
        return LocalizationManager::Instance.Get();
    }

    TempDir tmp;
    // Stand-ins for the game's two fonts; the manager only hands them on.
    FontAsset english{"NotoSans", "", ""};
    FontAsset sinhala{"NotoSansSinhala", "", "", "Sinh"};
};

}  // namespace zuv::testing
