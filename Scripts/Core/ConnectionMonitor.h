#pragma once
// The long-lived connectivity watch: every `checkInterval` seconds of game time it reads
// the device's reachability and, when there is none, stops the game clock behind the
// no-internet panel; only a retry whose probe reaches `pingUrl` takes the panel down.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Tween.h"

namespace zuv {

class Button;

class ConnectionMonitor : public Behaviour {
public:
    static inline Ref<ConnectionMonitor> Instance;

    Ref<GameObject> noInternetPanel;
    /// The panel's board, scaled in and out and shaken.
    Ref<GameObject> panelBoard;
    Ref<Button> reconnectButton;
    float checkInterval = 2.0f;
    /// The probe address; the configuration's "probe_url" unless the scene sets another.
    std::string pingUrl;
    bool isPanelActive = false;
    bool isChecking = false;

    /// Seconds the probe may take before it counts as failed.
    static constexpr double PROBE_TIMEOUT = 5.0;
    /// The board's size while the panel is up.
    static constexpr float BOARD_SCALE = 0.56f;

    ConnectionMonitor();

    void Awake() override;
    void Start() override;

    /// Freezes the game behind the panel (nothing when it is already up).
    void ShowNoInternet();
    /// Unfreezes the game and shrinks the panel away.
    void HideNoInternet();
    /// The reconnect button: one retry at a time.
    void OnReconnectClicked();

private:
    Task MonitorLoop();
    Task CheckForInternet();
    void HandleCheckSuccess();
    void HandleCheckFailure();

    bool claimed_ = false;
    Tween boardTween_;
    Tween shakeTween_;
};

}  // namespace zuv
