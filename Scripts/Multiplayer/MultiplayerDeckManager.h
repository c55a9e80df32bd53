#pragma once
// The networked match's deck: the reference deck whose positions are the card indices peers
// exchange, the authority's shuffled order in a networked array, the two-batch deal on every
// peer by visual position, the hand fan, trick collection, the round reset and card lookups.
#include <array>
#include <string>
#include <vector>

#include "Scripts/Core/Card.h"
#include "Scripts/Core/DeckSetup.h"
#include "Session/Client/NetworkedBehaviour.h"

namespace zuv {

class CardObject;

class MultiplayerDeckManager : public NetworkedBehaviour, public DeckSetup {
public:
    static inline Ref<MultiplayerDeckManager> Instance;

    float playedCardSize = 0.08f;
    float opponentCardSpacing = 0.15f;
    std::vector<CardRef> _referenceDeck;

    session::NetworkedArray<32> ShuffledDeckIndices{this, "ShuffledDeckIndices"};

    void RPC_DealBatch(bool isFirstBatch);
    void RPC_ResetDeckVisuals();
    session::RemoteCall<&MultiplayerDeckManager::RPC_DealBatch> DealBatch{
        this, "RPC_DealBatch", {session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::AllPeers}};
    session::RemoteCall<&MultiplayerDeckManager::RPC_ResetDeckVisuals> ResetDeckVisuals{
        this, "RPC_ResetDeckVisuals", {session::RPC_FROM_STATE_AUTHORITY, session::RpcTargets::AllPeers}};

    static constexpr double CARD_INTERVAL = 0.1;
    static constexpr float SELECTION_GAP = 0.5f;

    void Awake() override;
    void Start() override;

    // The reference deck, in suit then rank order from the skin's faces.
    void GenerateReferenceDeck();
    const Sprite* GetSpriteByName(const std::string& name) const { return FindFace(name, false); }

    /// The authority shuffles (first batch) and tells every peer to deal the batch.
    void Server_StartDeal(bool isFirstBatch);
    /// The shared order as it stands on this peer.
    std::array<std::int32_t, 32> CurrentOrder() const;

    // Placing cards: a dealt card, the local fan, and a finished trick's collection.
    void SpawnVisualCard(const CardRef& data, int ownerIndex, int positionInHand);
    void UpdateHandVisuals(int ownerIndex, const Ref<GameObject>& seatTransform, CardObject* selectedCard);
    void AnimateTrickCollection(int winnerIndex);
    static int GetVisualIndex(int targetServerIndex, int myServerIndex);

    void ShowTrumpSelectionUI(bool show);
    void OnTrumpSuitButtonClicked(int suitIndex);

    // Lookups between card indices, card data and the cards on the table.
    int GetCardIndexByData(const CardData& data) const;
    CardRef GetCardDataByIndex(int index) const;
    CardObject* FindCardObjectByDataIndex(int index) const;
    std::vector<CardObject*> GetMyHand(int seatIndex) const;
    bool IsMyCard(const CardObject* card) const;

private:
    Task DealRoutine(bool isFirstBatch);
    int LocalSeat() const;
};

}  // namespace zuv
