#pragma once
// The province screen: a horizontal carousel of province cards with arrows, a sound switch,
// back, and a save button that stores the focused province's name under "UserProvince" and
// goes on to matchmaking, or back to the main menu when the settings opened the screen.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Tween.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

class Button;
class Image;
class ProvinceCard;
class ProvinceLibrary;
class Sprite;

class ProvinceSelector : public Behaviour {
public:
    /// Set by the settings panel before it opens this screen; cleared by saving in edit mode and by back.
    static inline bool isEditMode = false;

    std::string matchmakingScene = SceneNames::MATCHMAKING;
    std::string mainMenuScene = SceneNames::MAIN_MENU;
    Ref<Button> backBtn;
    Ref<Button> muteBtn;
    Ref<GameObject> cardContainer;
    Template cardTemplate;
    Ref<Button> leftBtn;
    Ref<Button> rightBtn;
    Ref<Button> saveBtn;
    const ProvinceLibrary* provinceDB = nullptr;
    Ref<Image> soundIcon;
    const Sprite* soundOnSprite = nullptr;
    const Sprite* soundOffSprite = nullptr;
    float cardSpacing = 400;
    float moveDuration = 0.3f;
    int currentIndex = 0;
    std::vector<Ref<ProvinceCard>> spawnedCards;

    void Start() override;
    /// The back key, on the frame it goes down.
    void Update() override;

    // The buttons' handlers.
    void MoveLeft();
    void MoveRight();
    void SaveSelection();
    void OnBackClicked();
    void OnMuteClicked();

    // The screen's own steps: the cards, their positions and looks, and the save label.
    void SpawnCards();
    void UpdateCarousel();
    void UpdateSaveButtonText();

private:
    int Count() const;
    void Move(int step);
    void RefreshSoundIcon();
    bool leaving_ = false;
};

}  // namespace zuv
