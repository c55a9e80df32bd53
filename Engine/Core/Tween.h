#pragma once
// Tweens: timed changes of a value with an easing curve, owned by the world's tween
// manager. Kinds: move, rotate, scale, punch, shake, any float/Vec2/Vec3/Color through a
// getter and setter, sequences and delayed calls. A tween whose target object is
// destroyed dies with it, silently (neither OnComplete nor OnKill runs). Scaled time unless
// `SetUpdate(true)`. Without an ease, value tweens use OutQuad; punches, shakes and
// sequences play on a linear timeline.
//
// Timing: a tween made during frame N first advances in frame N+1, by that frame's delta,
// so a 0.5 s tween made at time t completes in the first frame whose time is >= t + 0.5
// (the same rule as WaitForSeconds). Start values are read when the tween first advances
// past its delay.
#include <cstdint>
#include <functional>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace zuv {

class Transform;

enum class Ease {
    Unset,  // the manager's default: OutQuad
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,  // overshoot 1.70158
    InBounce, OutBounce, InOutBounce,
};

enum class LoopType { Restart, Yoyo, Incremental };

/// Evaluates an ease at t in [0, 1].
float Evaluate(Ease ease, float t);

/// A reference to a tween or sequence; stays safe to use after the tween has died.
class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    /// true: runs on real (unscaled) time.
    Tween& SetUpdate(bool ignoreTimeScale);
    /// loops -1: infinite.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);
    /// Ties the tween's life to an object (set automatically for transform tweens).
    Tween& SetTarget(Object* target);
    Tween& SetRelative(bool relative = true);

    /// Stops the tween; with complete, first jumps to the end and runs OnComplete.
    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    bool IsActive() const;
    bool IsPlaying() const;
    /// Seconds played since the delay ended, and the length of every loop together
    /// (infinite for endless loops), the delay excluded.
    float Elapsed() const;
    float Duration() const;
    explicit operator bool() const { return IsActive(); }

    uint32_t id() const { return id_; }

private:
    friend class TweenManager;
    friend class Sequence;
    explicit Tween(uint32_t id) : id_(id) {}
    uint32_t id_ = 0;
};

/// Builds sequences: tweens appended play one after another; joined ones start with the last appended.
/// A sequence drives its children on its own clock; set a child's delay and loops before adding it,
/// and build the sequence before it first advances.
class Sequence : public Tween {
public:
    Sequence& Append(Tween t);
    Sequence& Join(Tween t);
    Sequence& Insert(float atPosition, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atPosition, std::function<void()> callback);

private:
    friend class DOTween;
    friend class TweenManager;
    explicit Sequence(uint32_t id) : Tween(id) {}
};

// Transform tweens (the target is the transform's object).
Tween DOMove(Transform& t, Vec3 to, float duration);
Tween DOMoveX(Transform& t, float to, float duration);
Tween DOMoveY(Transform& t, float to, float duration);
Tween DOLocalMove(Transform& t, Vec3 to, float duration);
Tween DOLocalMoveX(Transform& t, float to, float duration);
Tween DOLocalMoveY(Transform& t, float to, float duration);
/// Rotates the local Euler angles to `to` by the shortest way on each axis.
Tween DORotate(Transform& t, Vec3 to, float duration);
Tween DOLocalRotate(Transform& t, Vec3 to, float duration);
Tween DOScale(Transform& t, float to, float duration);
Tween DOScale(Transform& t, Vec3 to, float duration);
/// A decaying back-and-forth of the scale around its start that ends exactly at the start:
/// `vibrato` oscillations per second, `elasticity` 0..1 how far it swings back past the start.
Tween DOPunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
/// Random jolts of the local position within `strength` that end exactly at the start;
/// `randomness` 0..180 degrees of direction change between jolts, fading when `fadeOut`;
/// `vibrato` jolts per second. A float strength shakes x and y.
Tween DOShakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                      bool snapping = false, bool fadeOut = true);
Tween DOShakePosition(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                      bool snapping = false, bool fadeOut = true);

class DOTween {
public:
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration);
    static Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration);
    static Sequence MakeSequence();
    /// Kills every tween whose target is `target`; returns how many.
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    static int TotalPlayingTweens();
};

class DOVirtual {
public:
    /// Calls back after `delay` seconds (real time unless ignoreTimeScale is false).
    static Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
    static Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate);
};

}  // namespace zuv
