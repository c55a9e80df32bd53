#pragma once
// The display both tables share: the four name labels with the turn highlight, both teams'
// trick counts, the two trump icons, the last-trick button and its popup, and the round result
// popup. Each table's display says which seat and team goes where and hands its results on.
#include <array>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

namespace zuv {

class Button;
class Image;
class RoundResultPopup;
class Sprite;
class Text;

class TableDisplayUI : public Behaviour {
public:
    Ref<Text> team1ScoreText;
    Ref<Text> team2ScoreText;
    Ref<Image> topTrumpIcon;
    Ref<Image> bottomTrumpIcon;
    Ref<Button> lastTrickButton;
    Ref<GameObject> lastRoundPopup;
    std::array<Ref<Text>, 4> playerNames{};
    Color activeTurnColor{1, 0.92156863f, 0.015686275f, 1};
    Color inactiveTurnColor{1, 1, 1, 1};
    Ref<RoundResultPopup> roundResultPopup;
    std::vector<const Sprite*> suitIcons;

    void SetLastRoundButtonInteractable(bool isInteractable);
    /// Opens the last-trick popup when it is hidden and closes it when it is shown.
    void OnLastTrickClicked();

protected:
    /// The name label at `label` takes the active colour and grows to 1.2; the others go back.
    void HighlightLabel(int label);
    /// The first count line shows `first`, the second `second`.
    void ShowScoreTexts(int first, int second);
    /// Both trump icons show suit value `suit` (and turn on when `enable`); a suit without an
    /// icon changes nothing.
    void ShowTrumpIcons(int suit, bool enable);
};

}  // namespace zuv
