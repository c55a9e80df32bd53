#pragma once
// Every key the game keeps in the preferences store. A new key is added here; a class that
// offers a key to other code under its own name aliases the one below.

namespace zuv::PrefKeys {

// Settings.
inline constexpr const char* SELECTED_LANGUAGE = "SelectedLanguage";
inline constexpr const char* MUSIC_MUTED = "MusicMuted";
inline constexpr const char* SFX_MUTED = "SfxMuted";

// The player's account and profile.
inline constexpr const char* ACCESS_TOKEN = "AccessToken";
inline constexpr const char* USER_ID = "UserId";
inline constexpr const char* USERNAME = "Username";
inline constexpr const char* MOBILE = "Mobile";
inline constexpr const char* IS_REGISTERED_USER = "IsRegisteredUser";
inline constexpr const char* USER_PROVINCE = "UserProvince";

// Gems, owned and equipped skins, the points total.
inline constexpr const char* PLAYER_GEMS = "PlayerGems";
inline constexpr const char* OWNED_PREFIX = "Owned_";  // + the skin's id
inline constexpr const char* EQUIPPED_CARD = "EquippedCard";
inline constexpr const char* EQUIPPED_BOARD = "EquippedBoard";
inline constexpr const char* USER_TOTAL_SCORE = "UserTotalScore";

// The match in play.
inline constexpr const char* TRUMP_SELECTOR_INDEX = "TrumpSelectorIndex";
inline constexpr const char* CURRENT_WAGER = "CurrentWager";
inline constexpr const char* CURRENT_MATCH_BOT_NAME_PREFIX = "CurrentMatch_BotName_";  // + the seat

// The settings service's answer, kept from the last start.
inline constexpr const char* SETTINGS_ANDROID_VERSION = "Settings_AndroidVersion";
inline constexpr const char* SETTINGS_UPDATE_REQUIRED = "Settings_UpdateRequired";

// One-shot flags for the main menu's next load.
inline constexpr const char* REOPEN_SETTINGS = "ReopenSettings";
inline constexpr const char* OPEN_SHOP_ON_LOAD = "OpenShopOnLoad";

}  // namespace zuv::PrefKeys
