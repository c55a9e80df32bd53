#pragma once
// One leaderboard row: rank, name and points; the top three show a medal and their
// decorations instead of the rank number.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

namespace zuv {

class Image;
class Sprite;
class Text;

class LeaderboardRowUI : public Behaviour {
public:
    Ref<Text> rankText;
    Ref<Text> nameText;
    Ref<Text> scoreText;
    Ref<Image> rankBackground;
    const Sprite* goldSprite = nullptr;
    const Sprite* silverSprite = nullptr;
    const Sprite* bronzeSprite = nullptr;
    /// Shown only on the top three rows; entries may be empty.
    std::vector<Ref<GameObject>> topRankDecorations;

    /// Shows a row; the name, which comes from the server, is shown without layout controls.
    void Setup(int rank, const std::string& playerName, int score);
};

}  // namespace zuv
