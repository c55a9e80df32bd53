// Labels that a table makes during play, partway through a frame, drawn in Sinhala: the table's
// settings panel opened from its pause menu, and each of the table's label builders used outside
// a build scope. No English may reach the frame they first appear in.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/LocalizationTables.h"
#include "Tests/Scenes/TableSceneFixture.h"

namespace zuv::test {
namespace {

// Runs `action` once, in its Update: a screen that opens a panel partway through a frame.
class MidFrame : public Behaviour {
public:
    std::function<void()> action;
    void Update() override {
        if (action) std::exchange(action, {})();
    }
};

struct DrawnText {
    std::string object;
    std::string text;
    const FontAsset* font = nullptr;
    bool localized = false;
};

// Every visible text widget under one object, as the frame is drawn.
class DrawnPanel : public EngineSystem {
public:
    explicit DrawnPanel(std::string path) : path_(std::move(path)) {}
    void Render() override {
        drawn.clear();
        GameObject* root = World::Current().Find(path_);
        if (!root || !root->activeInHierarchy()) return;
        std::vector<Text*> texts;
        root->GetComponentsInChildren<Text>(texts);
        for (Text* t : texts) drawn.push_back({t->gameObject()->name, t->text, t->font, t->GetComponent<LocalizedText>() != nullptr});
    }
    std::vector<DrawnText> drawn;

private:
    std::string path_;
};

// The English text, when `text` is one that differs from its Sinhala.
const TranslationRow* EnglishRow(const std::string& text) {
    for (const TranslationRow& row : TranslationRows())
        if (!text.empty() && text == row.english && row.english != row.sinhala) return &row;
    return nullptr;
}

class LocalizedFirstFrameTest : public TableSceneTest {
protected:
    /// The bot table in Sinhala, with a behaviour that can act inside a frame's updates.
    void OpenInSinhala() {
        PlayerPrefs::SetInt("SelectedLanguage", 1);
        ASSERT_TRUE(LocalizationManager::Instance);
        LocalizationManager::Instance->SetLanguage(1);
        Open();
        screen = GameObject::Create("Screen")->AddComponent<MidFrame>();
    }

    /// Runs one frame in which `action` happens during the updates, and what `path` drew in it.
    std::vector<DrawnText> FirstFrame(const std::string& path, std::function<void()> action) {
        DrawnPanel panel(path);
        w.world.AddSystem(&panel);
        w.Step();
        EXPECT_TRUE(panel.drawn.empty()) << path << " was drawn before it was made";
        screen->action = std::move(action);
        w.Step();
        w.world.RemoveSystem(&panel);
        return panel.drawn;
    }

    static void ExpectNoEnglish(const std::vector<DrawnText>& drawn) {
        const FontAsset* sinhala = LocalizationManager::Instance->GetCurrentFont();
        for (const DrawnText& d : drawn) {
            SCOPED_TRACE(d.object);
            const TranslationRow* row = EnglishRow(d.text);
            EXPECT_EQ(row, nullptr) << "shows \"" << d.text << "\", the English of " << (row ? row->key : "");
            if (d.localized) {
                EXPECT_EQ(d.font, sinhala);
            }
        }
    }

    MidFrame* screen = nullptr;
};

TEST_F(LocalizedFirstFrameTest, TheTablesSettingsPanelIsInSinhalaInTheFrameItOpens) {
    OpenInSinhala();
    const auto drawn = FirstFrame("Canvas/SettingsPanel", [this] { menu()->OnSettingsClicked(); });
    ASSERT_FALSE(drawn.empty()) << "the settings panel was not drawn in the frame it opened";
    ExpectNoEnglish(drawn);
}

TEST_F(LocalizedFirstFrameTest, LabelsTheTableBuildsOutsideABuildScopeAreInSinhalaAtOnce) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> build;
    };
    const table::Place place{{0.5f, 0.5f}, {0, 0}, {300, 80}};
    const std::vector<Case> cases = {
        {"KeyLabel", [&](GameObject* p) { table::KeyLabel("Title", p, place, "menu_settings", 40); }},
        {"TextButton", [&](GameObject* p) { table::TextButton("Quit", p, place, "ui/button_red", "menu_quit", 40); }},
        {"Localize", [&](GameObject* p) {
             table::Localize(table::Label("Message", p, place, "Quit the game?", 40), "pop_quit");
         }},
    };
    OpenInSinhala();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("Late") + c.name;
        ASSERT_FALSE(w.world.building());
        const auto drawn = FirstFrame("Canvas/" + name, [&] { c.build(table::FullBox(name, w.Find("Canvas"))); });
        ASSERT_EQ(drawn.size(), 1u);
        ExpectNoEnglish(drawn);
    }
}

}  // namespace
}  // namespace zuv::test
