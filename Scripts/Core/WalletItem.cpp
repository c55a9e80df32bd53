/*
 * Drives one skin tile of the shop, from price tag through purchase to equipped. The preferences
 * hold ownership and the equipped ids, and each refresh derives the tile's flags and look from
 * them. A click equips an owned skin, or asks the popup to confirm and then sends the purchase.
 * Its answer updates the preferences and redraws the active tiles. Ids awaiting an answer sit in a
 * set shared by the world's tiles, so a tile recreated meanwhile still shows the purchase as
 * running.
 */
#include "Scripts/Core/WalletItem.h"

#include <set>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Core/AudioManager.h"
#include "Scripts/Core/EconomyAPI.h"
#include "Scripts/Core/GameEconomy.h"
#include "Scripts/UI/LocalizationManager.h"
#include "Scripts/UI/LocalizedText.h"
#include "Scripts/UI/ShoppingConfirmationPopup.h"
#include "Scripts/UI/ToastManager.h"

namespace zuv {

namespace {

/// The skins whose purchase has been sent and not yet answered, for this world.
class PendingPurchases final : public WorldService {
public:
    std::set<std::string> ids;
};

std::set<std::string>& Pending() { return World::Current().Service<PendingPurchases>().ids; }

std::string OwnedKey(const std::string& id) { return std::string(GameEconomy::PREF_OWNED_PREFIX) + id; }

void ShowNotEnoughGems() {
    if (ToastManager* toasts = ToastManager::Instance.Get())
        toasts->ShowToast("Not enough gems!");
    else
        Log::Warning("ToastManager not found in scene.");
}

}  // namespace

// The first enabling comes before `Start`, when the localizer is not yet cached and a default item
// not yet marked as owned. Later ones must refresh, because `RefreshActiveTiles` passes over
// inactive tiles.
void WalletItem::OnEnable() {
    if (started_) RefreshState();
}

void WalletItem::Start() {
    if (Text* label = buttonText.Get()) buttonLocalizer = label->gameObject()->GetComponent<LocalizedText>();
    if (Button* button = actionButton.Get()) {
        Ref<WalletItem> self(this);
        button->onClick.AddListener([self] {
            if (self) self->OnClicked();
        });
    }
    if (Image* preview = previewImage.Get(); preview && itemSprite) preview->sprite = itemSprite;
    // Has to precede the refresh below, which reads this key and would otherwise offer the default
    // skin for sale.
    if (isDefaultItem) PlayerPrefs::SetInt(OwnedKey(skinID), 1);
    started_ = true;
    RefreshState();
}

std::string WalletItem::EquippedId(ItemType type) {
    return type == ItemType::CardSkin ? PlayerPrefs::GetString(KEY_CARD, DEFAULT_CARD)
                                      : PlayerPrefs::GetString(KEY_BOARD, DEFAULT_BOARD);
}

// With no world, or no set recorded in it, the answer is simply false.
bool WalletItem::PurchasePending(const std::string& id) {
    World* world = World::CurrentOrNull();
    if (!world) return false;
    const PendingPurchases* pending = world->FindService<PendingPurchases>();
    return pending && pending->ids.contains(id);
}

void WalletItem::RefreshState() {
    isOwned = PlayerPrefs::GetInt(OwnedKey(skinID), 0) == 1;
    isEquipped = EquippedId(itemType) == skinID;
    UpdateUI();
}

void WalletItem::UpdateUI() {
    // Without this check a refresh during a running purchase would bring back a clickable buy
    // button. Ownership is tested first, so an owned skin never shows as being bought.
    if (!isOwned && PurchasePending(skinID)) {
        ShowBuying();
        return;
    }
    if (GameObject* badge = topPricePanel.Get()) badge->SetActive(!isOwned);
    bool clickable = true;
    if (isOwned) {
        clickable = !isEquipped;
        SetButtonText(isEquipped ? "wallet_selected" : "wallet_select");
    } else {
        if (Text* price = priceText.Get()) price->text = std::to_string(gemCost);
        SetButtonText("shop_buy");
    }
    if (Button* button = actionButton.Get()) button->interactable = clickable;
}

void WalletItem::SetButtonText(const std::string& key) {
    Text* label = buttonText.Get();
    if (!label) return;
    // A localizer on the label takes the key itself. Otherwise the text and its matching font are
    // set directly, and with no localization manager the bare key is shown.
    if (LocalizedText* localizer = buttonLocalizer.Get()) {
        localizer->SetKey(key);
    } else if (LocalizationManager* loc = LocalizationManager::Instance.Get()) {
        label->text = loc->GetText(key);
        label->font = loc->GetCurrentFont();
    } else {
        label->text = key;
    }
}

void WalletItem::ShowBuying() {
    if (GameObject* badge = topPricePanel.Get()) badge->SetActive(true);
    if (Text* price = priceText.Get()) price->text = std::to_string(gemCost);
    if (Button* button = actionButton.Get()) button->interactable = false;
    if (Text* label = buttonText.Get()) label->text = "...";
}

void WalletItem::OnClicked() {
    if (isOwned) {
        EquipThisItem();
    } else if (ShopConfirmationPopup* popup = ShopConfirmationPopup::Instance.Get()) {
        Ref<WalletItem> self(this);
        popup->Show(itemSprite, gemCost, [self] {
            if (self) self->TryBuyItem();
        });
    } else {
        Log::Warning("ShopConfirmationPopup is missing in the scene!");
        TryBuyItem();
    }
}

void WalletItem::EquipThisItem() { Equip(itemType, skinID); }

void WalletItem::Equip(ItemType type, const std::string& id) {
    PlayerPrefs::SetString(type == ItemType::CardSkin ? KEY_CARD : KEY_BOARD, id);
    PlayerPrefs::Save();
    // Redraws the other tiles too, so that the one equipped before loses its selected state.
    RefreshActiveTiles();
}

void WalletItem::RefreshActiveTiles() {
    for (WalletItem* tile : World::Current().FindObjectsOfType<WalletItem>())
        if (tile->isActiveAndEnabled()) tile->RefreshState();
}

void WalletItem::TryBuyItem() {
    GameEconomy* economy = GameEconomy::Instance.Get();
    // A missing gem store counts as zero gems. Having exactly the price is enough: 80 gems buy an
    // 80-gem skin, 79 bring up the toast.
    if ((economy ? economy->GetGems() : 0) < gemCost) {
        ShowNotEnoughGems();
        return;
    }
    if (Button* button = actionButton.Get()) button->interactable = false;
    if (Text* label = buttonText.Get()) label->text = "...";

    // The answer may come after the tile is gone, so the callbacks carry these copies and reach
    // the tile only through `self`.
    const std::string id = skinID;
    const ItemType type = itemType;
    const int cost = gemCost;
    Ref<WalletItem> self(this);
    // Recorded before the request starts, so that no refresh can fall between sending and marking.
    Pending().insert(id);
    // The pending mark is cleared and ownership stored before `Equip`, whose refresh reads both.
    // All of this except the tile's own flag happens even if the tile no longer exists.
    auto onSuccess = [self, id, type, cost] {
        Pending().erase(id);
        PlayerPrefs::SetInt(OwnedKey(id), 1);
        PlayerPrefs::Save();
        if (GameEconomy* gems = GameEconomy::Instance.Get()) gems->DeductLocalGems(cost);
        if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayClip(audio->cardSelectClip, 1);
        if (WalletItem* tile = self.Get()) tile->isOwned = true;
        Equip(type, id);
    };
    // Gems and ownership were not touched yet, so only the pending mark and the tile's button need
    // restoring.
    auto onFailure = [self, id] {
        Pending().erase(id);
        Log::Error("Purchase failed.");
        if (WalletItem* tile = self.Get()) {
            if (Button* button = tile->actionButton.Get()) button->interactable = true;
            tile->SetButtonText("shop_buy");
        }
    };
    Task purchase = EconomyAPI::BuyAsset(id, type == ItemType::CardSkin ? "card" : "board", id, cost, std::move(onSuccess),
                                         std::move(onFailure));
    // The long-lived gem store carries the request; without one the tile does.
    Behaviour* host = economy ? static_cast<Behaviour*>(economy) : this;
    host->StartCoroutine(std::move(purchase));
}

}  // namespace zuv
