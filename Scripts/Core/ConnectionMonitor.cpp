/*
 * Polls the device's reachability and, once it is lost, stops the clock and shows the panel. The
 * loop never hides the panel: that takes a press on the reconnect button, which runs
 * `CheckForInternet` and, on a successful probe, `HideNoInternet`. `isPanelActive` keeps the panel
 * from being opened twice and `isChecking` keeps retries from overlapping. Whatever must move
 * while the clock stands still uses unscaled time.
 */
#include "Scripts/Core/ConnectionMonitor.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/AppConfig.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HttpClient.h"
#include "Engine/UI/Button.h"
#include "Scripts/Core/AudioManager.h"

namespace zuv {

ConnectionMonitor::ConnectionMonitor() : pingUrl(AppConfig::Current().probe_url) {}

// Kept for Start, so that a duplicate neither binds the button nor starts a second loop.
void ConnectionMonitor::Awake() { claimed_ = ClaimSingleton(Instance, this); }

void ConnectionMonitor::Start() {
    if (!claimed_) return;
    if (noInternetPanel) noInternetPanel->SetActive(false);
    if (reconnectButton) {
        Ref<ConnectionMonitor> self(this);
        reconnectButton->onClick.AddListener([self] {
            if (self) self->OnReconnectClicked();
        });
    }
    StartCoroutine(MonitorLoop());
}

Task ConnectionMonitor::MonitorLoop() {
    for (;;) {
        // This wait runs on game time, so the loop itself rests while the panel holds the scale at
        // 0. The first check comes one interval after Start.
        co_await WaitForSeconds(checkInterval);
        if (Application::internetReachability() == NetworkReachability::NotReachable && !isPanelActive)
            ShowNoInternet();
    }
}

void ConnectionMonitor::ShowNoInternet() {
    if (isPanelActive) return;
    isPanelActive = true;
    Time::SetTimeScale(0);
    if (!noInternetPanel) return;
    noInternetPanel->SetActive(true);
    if (!panelBoard) return;
    // A closing tween left running would switch the panel off on completion, just after it was
    // reopened.
    boardTween_.Kill();
    Transform& board = panelBoard->transform();
    board.localScale = Vec3(0, 0, 0);
    boardTween_ = DOScale(board, BOARD_SCALE, 0.3f).SetEase(Ease::OutBack).SetUpdate(true);
}

void ConnectionMonitor::HideNoInternet() {
    isPanelActive = false;
    Time::SetTimeScale(1);
    if (!noInternetPanel) return;
    if (!panelBoard) {
        noInternetPanel->SetActive(false);
        return;
    }
    boardTween_.Kill();
    Ref<GameObject> panel = noInternetPanel;
    // The panel stays active until the board has shrunk to 0, since hiding it at once would cut
    // the animation off; the clock is already running by then.
    boardTween_ = DOScale(panelBoard->transform(), 0, 0.3f).SetEase(Ease::InBack).SetUpdate(true).OnComplete([panel] {
        if (panel) panel->SetActive(false);
    });
}

void ConnectionMonitor::OnReconnectClicked() {
    if (isChecking) return;
    StartCoroutine(CheckForInternet());
}

Task ConnectionMonitor::CheckForInternet() {
    // Set before the first wait and cleared after either outcome, so presses in between start
    // nothing.
    isChecking = true;
    if (reconnectButton) reconnectButton->interactable = false;
    // Reachability is only a first gate: a device with a network may still have no internet, so
    // the probe decides. With no network the request is skipped, and the failure follows after
    // half a second of real time.
    if (Application::internetReachability() != NetworkReachability::NotReachable) {
        WebRequest probe = WebRequest::Get(pingUrl);
        probe.SetTimeout(PROBE_TIMEOUT);
        co_await probe.Send();
        if (probe.result().success)
            HandleCheckSuccess();
        else
            HandleCheckFailure();
        probe.Dispose();
    } else {
        co_await WaitForSecondsRealtime(0.5);
        HandleCheckFailure();
    }
    if (reconnectButton) reconnectButton->interactable = true;
    isChecking = false;
}

void ConnectionMonitor::HandleCheckSuccess() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySelectSound();
    HideNoInternet();
}

void ConnectionMonitor::HandleCheckFailure() {
    if (panelBoard) {
        // A shake still running from the last failure ends first, so the board comes back to rest.
        shakeTween_.Kill(true);
        shakeTween_ = DOShakePosition(panelBoard->transform(), 0.5f, 10.0f, 20, 90, false, true).SetUpdate(true);
    }
    if (AudioManager::Instance) AudioManager::Instance->PlaySoundEffect("ui_error");
}

}  // namespace zuv
