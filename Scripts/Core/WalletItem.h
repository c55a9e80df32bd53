#pragma once
// The tile of one skin in a wallet or shop panel: shows whether the skin is owned and
// equipped, equips an owned skin and buys an unowned one with gems. The purchase request
// runs on the long-lived gem store, so its answer is kept even when the tile has gone;
// the tile redraws itself only while it exists, and every time it is enabled.
#include <string>

#include "Engine/Core/Component.h"
#include "Scripts/Core/PrefKeys.h"

namespace zuv {

class Button;
class GameObject;
class Image;
class LocalizedText;
class Sprite;
class Text;

class WalletItem : public Behaviour {
public:
    enum class ItemType { CardSkin = 0, BoardSkin = 1 };

    ItemType itemType = ItemType::CardSkin;
    std::string skinID;
    int gemCost = 500;
    bool isDefaultItem = false;
    const Sprite* itemSprite = nullptr;
    Ref<GameObject> topPricePanel;
    Ref<Text> priceText;
    Ref<Image> previewImage;
    Ref<Button> actionButton;
    Ref<Text> buttonText;

    static constexpr const char* KEY_CARD = PrefKeys::EQUIPPED_CARD;
    static constexpr const char* KEY_BOARD = PrefKeys::EQUIPPED_BOARD;
    static constexpr const char* DEFAULT_CARD = "default_card";
    static constexpr const char* DEFAULT_BOARD = "default_board";

    bool isOwned = false;
    bool isEquipped = false;
    Ref<LocalizedText> buttonLocalizer;

    void OnEnable() override;
    void Start() override;

    // Drawing: re-read the stored state, redraw from the flags, set the button's label key.
    void RefreshState();
    void UpdateUI();
    void SetButtonText(const std::string& key);

    // The tile's button, equipping, and the purchase behind the confirmation popup.
    void OnClicked();
    void EquipThisItem();
    void TryBuyItem();

    /// The stored equipped id of a kind of skin, with its default.
    static std::string EquippedId(ItemType type);
    /// Whether a purchase of this skin is waiting for its answer.
    static bool PurchasePending(const std::string& skinID);

private:
    /// Stores `id` as the equipped skin of its kind, saves and redraws every active tile.
    static void Equip(ItemType type, const std::string& id);
    static void RefreshActiveTiles();
    void ShowBuying();

    bool started_ = false;
};

}  // namespace zuv
