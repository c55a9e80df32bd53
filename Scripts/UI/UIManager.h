#pragma once
// The bot table's display: the players' names with the turn highlight, the round's trick
// counts, the trump icons, the last-trick button, and the hand-off of round and match results
// to their popups. It also draws the bots' names for a match and keeps them in the store.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/Core/Card.h"
#include "Scripts/UI/TableDisplayUI.h"
#include "Scripts/Core/PrefKeys.h"

namespace zuv {

class GameResultPanel;

class UIManager : public TableDisplayUI {
public:
    static inline Ref<UIManager> Instance;

    Ref<GameResultPanel> gameResultPanel;

    /// The pool the bots' names are drawn from, in pool order.
    static constexpr std::array<const char*, 20> BOT_NAMES{
        "Kasun", "Nuwan",  "Dasun", "Chamara", "Lahiru",  "Sadun",   "Ruwan",    "Amila",   "Nimal",  "Kamal",
        "Sunil", "Perera", "Silva", "Bandara", "Roshan",  "Dinesh",  "Sanjeewa", "Pradeep", "Mahesh", "Tharindu"};
    /// Followed by the seat number (1 to 3): the bot name shown there for the current match.
    static constexpr const char* PREF_BOT_NAME = PrefKeys::CURRENT_MATCH_BOT_NAME_PREFIX;
    static constexpr const char* DEFAULT_USER_NAME = "You";

    void Awake() override;
    void Start() override;

    void SetupPlayerNames();
    /// Marks the seat whose turn it is: its name turns the active colour and grows to 1.2.
    void HighlightCurrentPlayer(int playerIndex);
    void UpdateScoreUI(int ourScore, int theirScore);
    /// Shows the round's trump suit on both trump icons; a suit without an icon changes nothing.
    void UpdateTrumpUI(Suit trumpSuit);

    // Results: each goes to its popup, or (a round without a popup) straight on to `onOkay`.
    void ShowRoundResult(const std::string& titleKey, const std::string& msgKey, std::function<void()> onOkay);
    void ShowGameResult(bool isWin, bool isDraw);
};

}  // namespace zuv
