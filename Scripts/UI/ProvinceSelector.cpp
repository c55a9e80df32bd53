/*
 * Runs a carousel in which currentIndex decides what is in focus: the container's offset, each
 * card's scale and cover, and which arrows can be pressed. Start binds the buttons, spawns one
 * card per province and lays them out; the arrows then go through Move, which changes the index
 * and calls UpdateCarousel again. Saving and going back both end the visit, and leaving_ lets just
 * the first of them through. The static isEditMode outlives the scene load and picks the save
 * label and the scene that follows a save.
 */
#include "Scripts/UI/ProvinceSelector.h"

#include "Engine/Core/Input.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/UITweens.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/PrefKeys.h"
#include "Scripts/Core/ProvinceLibrary.h"
#include "Scripts/UI/ButtonBinding.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/ProvinceCard.h"
#include "Scripts/UI/TableSceneLoad.h"

namespace zuv {
namespace {

void PlaySelect() {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlaySelectSound();
}

}  // namespace

void ProvinceSelector::Start() {
    BindClick(leftBtn, this, &ProvinceSelector::MoveLeft);
    BindClick(rightBtn, this, &ProvinceSelector::MoveRight);
    BindClick(saveBtn, this, &ProvinceSelector::SaveSelection);
    BindClick(backBtn, this, &ProvinceSelector::OnBackClicked);
    BindClick(muteBtn, this, &ProvinceSelector::OnMuteClicked);
    RefreshSoundIcon();
    // The cards must exist before UpdateCarousel, which walks spawnedCards to set their looks.
    SpawnCards();
    UpdateCarousel();
    UpdateSaveButtonText();
}

void ProvinceSelector::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) OnBackClicked();
}

// A missing library counts as zero provinces. The cast to int matters where one is subtracted: an
// empty list gives -1, while an unsigned size would wrap to a huge number.
int ProvinceSelector::Count() const { return provinceDB ? static_cast<int>(provinceDB->allProvinces.size()) : 0; }

void ProvinceSelector::SpawnCards() {
    if (GameObject* container = cardContainer.Get())
        for (size_t i = 0; i < container->childCount(); ++i) Destroy(container->GetChild(i));
    spawnedCards.clear();
    GameObject* container = cardContainer.Get();
    if (!provinceDB || !container) return;
    if (provinceDB->allProvinces.empty()) Log::Warning("Province screen: the province list is empty; no cards.");
    for (size_t i = 0; i < provinceDB->allProvinces.size(); ++i) {
        ProvinceCard* card = Instantiate<ProvinceCard>(cardTemplate, container);
        // Stopping at the first failure keeps spawnedCards[i] matched to province i, which
        // UpdateCarousel relies on to find the focused card.
        if (!card) {
            Log::Error("Province screen: the card template has no province card.");
            return;
        }
        card->Setup(provinceDB->allProvinces[i]);
        card->transform().localPosition = Vec3{cardSpacing * static_cast<float>(i), 0, 0};
        spawnedCards.emplace_back(card);
    }
}

void ProvinceSelector::UpdateCarousel() {
    if (!provinceDB) return;
    // The cards stay put inside the container and the container slides the other way: at spacing
    // 400 and index 2 it goes to x = -800, which cancels the 800 of card 2.
    if (GameObject* container = cardContainer.Get())
        DOLocalMoveX(container->transform(), -cardSpacing * static_cast<float>(currentIndex), moveDuration)
            .SetEase(Ease::OutBack);
    for (size_t i = 0; i < spawnedCards.size(); ++i) {
        ProvinceCard* card = spawnedCards[i].Get();
        if (!card) continue;
        const bool focused = static_cast<int>(i) == currentIndex;
        DOScale(card->transform(), focused ? 1.2f : 0.8f, moveDuration);
        if (CanvasGroup* group = card->canvasGroup.Get()) DOFade(*group, 1.0f, moveDuration);
        if (GameObject* cover = card->blurOverlay.Get()) cover->SetActive(!focused);
    }
    // With no provinces Count() - 1 is -1, so both arrows are off at index 0.
    if (Button* left = leftBtn.Get()) left->interactable = currentIndex > 0;
    if (Button* right = rightBtn.Get()) right->interactable = currentIndex < Count() - 1;
}

void ProvinceSelector::Move(int step) {
    const int next = currentIndex + step;
    // A step past either end is dropped without wrapping or sound: with 5 provinces, index 4 and a
    // step of +1 give 5, which is above 4.
    if (next < 0 || next > Count() - 1) return;
    currentIndex = next;
    UpdateCarousel();
    PlaySelect();
}

void ProvinceSelector::MoveLeft() { Move(-1); }
void ProvinceSelector::MoveRight() { Move(+1); }

void ProvinceSelector::UpdateSaveButtonText() {
    GameObject* button = saveBtn ? saveBtn->gameObject() : nullptr;
    if (!button) return;
    // A localized label gets a key; the plain English text is written just when no such component
    // is found.
    if (auto* localized = button->GetComponentInChildren<LocalizedText>(true)) {
        localized->SetKey(isEditMode ? "btn_save" : "mp_prvstart");
    } else if (auto* label = button->GetComponentInChildren<Text>(true)) {
        label->text = isEditMode ? "Save" : "Start";
    }
}

void ProvinceSelector::SaveSelection() {
    // One way out per visit: once saving or back has asked for the next screen, a press
    // during the punch or the load that follows neither stores nor loads again.
    if (leaving_) return;
    // Tested before leaving_ is set, so that an empty list still lets the back button work.
    if (currentIndex < 0 || currentIndex >= Count()) {
        Log::Warning("Province screen: no province to save; the list is empty.");
        return;
    }
    leaving_ = true;
    PlayerPrefs::SetString(PrefKeys::USER_PROVINCE, provinceDB->allProvinces[currentIndex].provinceName);
    PlayerPrefs::Save();
    PlaySelect();
    // The punch may outlast this object, so the callback holds a Ref and does nothing once the
    // selector is gone.
    auto leave = [self = Ref<ProvinceSelector>(this)] {
        ProvinceSelector* s = self.Get();
        if (!s) return;
        if (isEditMode) {
            // The flag is static: left set, it would make the next ordinary visit behave as an
            // edit.
            isEditMode = false;
            LoadTableExit(s->mainMenuScene);
        } else {
            LoadTableExit(s->matchmakingScene);
        }
    };
    if (Button* button = saveBtn.Get()) {
        DOPunchScale(button->transform(), Vec3{0.1f, 0.1f, 0.1f}, 0.2f, 10, 1).OnComplete(leave);
    } else {
        leave();
    }
}

void ProvinceSelector::OnBackClicked() {
    if (leaving_) return;
    leaving_ = true;
    PlaySelect();
    isEditMode = false;
    LoadTableExit(mainMenuScene);
}

void ProvinceSelector::RefreshSoundIcon() {
    const AudioManager* audio = AudioManager::Instance.Get();
    Image* icon = soundIcon.Get();
    if (audio && icon) icon->sprite = audio->isMusicMuted ? soundOffSprite : soundOnSprite;
}

void ProvinceSelector::OnMuteClicked() {
    AudioManager* audio = AudioManager::Instance.Get();
    if (!audio) return;
    audio->ToggleMute();
    RefreshSoundIcon();
}

}  // namespace zuv
