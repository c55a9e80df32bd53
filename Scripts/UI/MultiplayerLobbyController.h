#pragma once
// The offline matchmaking screen: the player asks for an opponent province in each slot, taps
// Find Players, and a fixed, timed show rolls the slots through avatars, locks them one by one
// on a random avatar, name and the asked-for province's badge, and opens the bot table for a
// match of `defaultTokens` a team. The back key (or button) stops a running show before it
// leaves; once the screen is leaving, further taps and keys do nothing.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Scripts/Core/ProvinceData.h"
#include "Scripts/Core/SceneNames.h"

namespace zuv {

class Button;
class Image;
class LobbySlot;
class PlayerLobbySlot;
class ProvinceLibrary;
class Sprite;
class Text;

class MultiplayerLobbyController : public Behaviour {
public:
    std::string gameSceneName = SceneNames::GAME_SCENE;
    std::string backSceneName = SceneNames::MAIN_MENU;
    /// Optional.
    Ref<Button> backBtn;
    /// Optional.
    Ref<Button> muteBtn;
    Ref<Button> findPlayersBtn;
    Ref<Text> statusText;
    int defaultTokens = 10;
    /// The shared province list.
    const ProvinceLibrary* provinceDB = nullptr;
    Ref<PlayerLobbySlot> localPlayerSlot;
    std::vector<Ref<LobbySlot>> aiSlots;
    /// Optional.
    Ref<Image> soundIcon;
    const Sprite* soundOnSprite = nullptr;
    const Sprite* soundOffSprite = nullptr;
    /// The first picture is the local player's.
    std::vector<const Sprite*> avatarLibrary;
    std::vector<std::string> nameLibrary;

    /// The wager stored for the match, whatever `defaultTokens` holds.
    static constexpr int WAGER = 10;
    static constexpr const char* SEARCHING_STATUS = "Searching for opponents...";
    static constexpr double ROLL_SECONDS = 1.5;
    static constexpr double LOCK_SECONDS = 0.8;
    static constexpr double AFTER_LOCKS_SECONDS = 1.0;

    void Start() override;
    /// The back key, on the frame it goes down.
    void Update() override;

    // The buttons.
    void OnFindPlayersClicked();
    void OnBackClicked();
    void OnMuteClicked();

    void SetupLocalPlayer();
    /// The staged search: roll, lock each slot on its target's badge, then open the table.
    Task MatchmakingSequence(std::vector<ProvinceData> targets);

    // Uniform picks; null or empty (with a log line) when the library is empty.
    const Sprite* GetRandomAvatar() const;
    std::string GetRandomName() const;

private:
    enum class Phase { Choosing, Searching, Leaving };

    void ShowSoundIcon();
    std::vector<ProvinceData> BuildTargets() const;

    Phase phase_ = Phase::Choosing;
    Coroutine search_;
};

}  // namespace zuv
