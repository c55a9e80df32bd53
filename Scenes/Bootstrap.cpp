// The start-up scene "Bootstrap": the long-lived services (with the connectivity monitor and
// the gem economy), the outside services' start-up components, the splash, the language
// choice, the update prompt and the start-up controller that routes on from here.
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Application.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/LanguageChoice.h"
#include "Scenes/Prefabs/NoInternetPanel.h"
#include "Scenes/Prefabs/Services.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scenes/Prefabs/UpdatePrompt.h"
#include "Scripts/Core/AppEventsInit.h"
#include "Scripts/Core/CrashReportInit.h"
#include "Scripts/Core/GameEconomy.h"
#include "Scripts/Core/PushInit.h"
#include "Scripts/Core/SceneNames.h"
#include "Scripts/UI/BootstrapLoader.h"

namespace zuv {

using namespace table;

namespace {

/// The splash: the table's cloth, a hand of four aces and the game's name.
void BuildSplash(GameObject* canvas) {
    GameObject* splash = FullBox("Splash", canvas);
    auto* cloth = splash->AddComponent<Image>();
    cloth->sprite = Art("boards/board_default");
    static constexpr const char* kAces[] = {"Clubs", "Diamonds", "Spades", "Hearts"};
    for (int i = 0; i < 4; ++i) {
        const float x = (i - 1.5f) * 190.0f;
        const float lift = (i == 1 || i == 2) ? 30.0f : 0.0f;
        Picture(std::string("Card") + kAces[i], splash, {{0.5f, 0.5f}, {x, 170 + lift}, {240, 336}},
                Art(std::string("default_card/") + kAces[i] + "_Ace"));
    }
    Label("Title", splash, {{0.5f, 0.5f}, {0, -150}, {900, 260}}, "ZUV", 220, kGold);
    // Above the cloth's inner border line, which runs about 68 units above the bottom.
    Label("Version", splash, {{0.5f, 0}, {0, 118}, {600, 60}}, "v" + Application::version(), 34, kCream);
}

void BuildBootstrap() {
    BuildServices();
    BuildConnectionMonitor();
    GameObject::Create("GameEconomy")->AddComponent<GameEconomy>();

    GameObject* services = GameObject::Create("ServiceStartup");
    services->AddComponent<PushInit>();
    services->AddComponent<AppEventsInit>();
    services->AddComponent<CrashReportInit>();

    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform::Of(canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    BuildSplash(canvas);
    const LanguageChoiceParts language = BuildLanguageChoice(canvas);
    const UpdatePromptParts update = BuildUpdatePrompt(canvas);
    // Both wait hidden until start-up asks for them.
    language.panel->SetActive(false);
    update.popup->SetActive(false);

    auto* loader = GameObject::Create("Bootstrap")->AddComponent<BootstrapLoader>();
    loader->languagePanel = language.panel;
    loader->updatePopup = update.popup;
    loader->updateNowButton = update.updateNowButton;
    loader->closeButton = update.closeButton->gameObject();

    Ref<BootstrapLoader> self(loader);
    language.englishButton->onClick.AddListener([self] {
        if (self) self->OnLanguageSelected(0);
    });
    language.sinhalaButton->onClick.AddListener([self] {
        if (self) self->OnLanguageSelected(1);
    });
    update.closeButton->onClick.AddListener([self] {
        if (self) self->OnSkipUpdate();
    });
}

}  // namespace

void RegisterBootstrapScene() { SceneRegistry::Register(SceneNames::BOOTSTRAP, BuildBootstrap); }

}  // namespace zuv
