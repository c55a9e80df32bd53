#pragma once
// The name of every scene of the game, as the scene builders register them and the screens
// load them. A new scene adds its name here and its builder in Scenes/.

namespace zuv::SceneNames {

inline constexpr const char* BOOTSTRAP = "Bootstrap";
inline constexpr const char* PRACTICE_SCENE = "PracticeScene";
inline constexpr const char* MAIN_MENU = "MainMenu";
inline constexpr const char* GAME_SCENE = "GameScene";
inline constexpr const char* PROVINCE_SELECT = "ProvinceSelect";
inline constexpr const char* MATCHMAKING = "Matchmaking";
inline constexpr const char* LOBBY_SCENE = "LobbyScene";
inline constexpr const char* MULTIPLAYER_GAME_SCENE = "MultiplayerGameScene";

}  // namespace zuv::SceneNames
