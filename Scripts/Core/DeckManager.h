#pragma once
// The bot table's dealer: builds the deck from the skin's faces, shuffles it, deals two
// batches of four in seat order 0, 3, 2, 1, lays the hands out and holds the trump.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Scripts/Core/Card.h"
#include "Scripts/Core/DeckSetup.h"
#include "Scripts/Core/TableRules.h"

namespace zuv {

class CardObject;
class TrumpAnimationController;

class DeckManager : public Behaviour, public DeckSetup {
public:
    static inline Ref<DeckManager> Instance;

    Ref<TrumpAnimationController> trumpRevealAnimation;
    float aiCardSpacing = 0.15f;
    std::array<Ref<GameObject>, 4> playSlots{};
    float selectionGap = 0.5f;
    float playedCardSize = 0.5f;

    std::vector<CardRef> zuvDeck;
    Suit currentTrumpSuit = Suit::Clubs;
    int cardsDealtPerPlayer = 0;
    bool isDealing = false;

    /// The seats in the order every batch deals them.
    static constexpr std::array<int, 4> DEAL_ORDER = rules::DEAL_ORDER;

    void Awake() override;
    void Start() override;

    /// Builds the deck in suit then rank order from the faces found, then shuffles it.
    void GenerateZuvDeck();
    /// The first face sprite named `name` or `name` + "_0"; none (with a warning) otherwise.
    const Sprite* GetSpriteByName(const std::string& name) const { return FindFace(name, true); }
    void ShuffleDeck();

    // Dealing: the first batch on its own, the second once the trump is fixed.
    void StartFirstDeal();
    Task DealBatch(int countToDeal, std::function<void()> onComplete);
    void OnFirstDealComplete();
    void ShowTrumpSelectionPanel();
    void OnTrumpSelected(Suit selectedSuit) { ConfirmTrumpAndResume(selectedSuit); }
    void ConfirmTrumpAndResume(Suit selectedSuit);
    void OnSecondDealComplete();

    /// Re-lays the human's playable cards as a fan, `selectedCard` raised (none: no card raised).
    void UpdateHandVisuals(CardObject* selectedCard);
    /// Re-lays every card still in the human's hand, none raised, whether or not it may be played
    /// now: after the human's play, so the fan closes over the played card's place although the
    /// hand was disabled for the next seat's turn.
    void CloseUpHand();

private:
    void LayHand(CardObject* selectedCard, bool playableOnly);

    struct Placement {
        Vec3 offset;
        float angle;
        float size;
    };
    /// Where a seat's card at hand position k - 3.5 lies relative to the seat's anchor.
    Placement DealPlacement(int seat, float k) const;
    Task FirstDealAfter(double seconds);
    void StartSecondBatch();
};

}  // namespace zuv
