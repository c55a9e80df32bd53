/*
 * Turns the public tween calls into work for the current world's tween manager. The DO functions
 * and DOTween::To wrap a value in a getter and a setter that trade in TweenValue, four packed
 * floats, and the manager answers with a handle that holds an id. Settings, controls and queries
 * on a handle look the manager up again and pass the id along, so copies of a handle act on the
 * same tween. Without a manager, settings and controls do nothing and queries answer false or 0.
 */
#include "Engine/Core/Tween.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/TweenManager.h"

namespace zuv {
namespace {

// Lanes a type does not use are set to zero: Vec2{3, 4} becomes {3, 4, 0, 0}. Unpack must read the
// lanes in the same order.
TweenValue Pack(float f) { return {{f, 0, 0, 0}}; }
TweenValue Pack(Vec2 v) { return {{v.x, v.y, 0, 0}}; }
TweenValue Pack(Vec3 v) { return {{v.x, v.y, v.z, 0}}; }
TweenValue Pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }

// A template whose type is spelled out at the call, because overloads cannot differ by return type
// alone.
template <class T>
T Unpack(const TweenValue& t);
template <>
float Unpack<float>(const TweenValue& t) { return t.v[0]; }
template <>
Vec2 Unpack<Vec2>(const TweenValue& t) { return {t.v[0], t.v[1]}; }
template <>
Vec3 Unpack<Vec3>(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2]}; }
template <>
Color Unpack<Color>(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2], t.v[3]}; }

/// Runs `op` on the current world's manager when there is one.
template <class F>
void WithManager(F&& op) {
    // op runs at most once and before this returns, so callers may capture by reference and move
    // from what they captured. With no manager it is skipped, and a callback passed in is dropped
    // without being called.
    if (TweenManager* m = TweenManager::CurrentOrNull()) op(*m);
}

template <class T>
Tween MakeTo(std::function<T()> getter, std::function<void(T)> setter, T to, float duration) {
    // An empty std::function would throw when called during a later advance, so it is turned down
    // here and the caller gets a handle with id 0.
    if (!getter || !setter) {
        Log::Error("A tween needs both a getter and a setter");
        return {};
    }
    return TweenManager::Current().MakeValue([g = std::move(getter)] { return Pack(g()); },
                                             [s = std::move(setter)](TweenValue v) { s(Unpack<T>(v)); }, Pack(to),
                                             duration);
}

// Accessors of a transform's placement, the object being the tween's target.
enum class Channel { Position, LocalPosition, Euler, LocalEuler, LocalScale };

Vec3 Read(Transform* t, Channel c) {
    switch (c) {
        case Channel::Position: return t->position();
        case Channel::LocalPosition: return t->localPosition;
        case Channel::Euler: return t->eulerAngles();
        case Channel::LocalEuler: return t->localEulerAngles;
        case Channel::LocalScale: return t->localScale;
    }
    return {};
}

void Write(Transform* t, Channel c, Vec3 v) {
    switch (c) {
        case Channel::Position: t->SetPosition(v); break;
        case Channel::LocalPosition: t->localPosition = v; break;
        case Channel::Euler: t->SetEulerAngles(v); break;
        case Channel::LocalEuler: t->localEulerAngles = v; break;
        case Channel::LocalScale: t->localScale = v; break;
    }
}

// Captures the transform's address, not its value, so each call sees the current placement. The
// transform must outlive the tween, which is why callers pass the result through Targeted.
std::function<TweenValue()> Getter(Transform& t, Channel c) {
    return [tr = &t, c] { return Pack(Read(tr, c)); };
}

std::function<void(TweenValue)> Setter(Transform& t, Channel c) {
    return [tr = &t, c](TweenValue v) { Write(tr, c, Unpack<Vec3>(v)); };
}

// The target is the owning game object, not the transform, so the tween dies with that object and
// DOTween::Kill finds it by that object.
Tween Targeted(Tween tween, Transform& t) { return tween.SetTarget(t.gameObject()); }

Tween TransformTo(Transform& t, Channel c, Vec3 to, float duration) {
    return Targeted(TweenManager::Current().MakeValue(Getter(t, c), Setter(t, c), Pack(to), duration), t);
}

/// Tweens one axis (0: x, 1: y) of a position, leaving the others as they are at each step.
Tween AxisTo(Transform& t, Channel c, int axis, float to, float duration) {
    auto get = [tr = &t, c, axis] { return Pack(axis == 0 ? Read(tr, c).x : Read(tr, c).y); };
    auto set = [tr = &t, c, axis](TweenValue v) {
        // Reads the whole vector again at each step, so an x tween and a y tween can run together:
        // with (1, 7, 2) and a new x of 4, it writes back (4, 7, 2).
        Vec3 p = Read(tr, c);
        (axis == 0 ? p.x : p.y) = v.v[0];
        Write(tr, c, p);
    };
    return Targeted(TweenManager::Current().MakeValue(get, set, Pack(to), duration), t);
}

Tween RotateTo(Transform& t, Channel c, Vec3 to, float duration) {
    Tween tween = TransformTo(t, c, to, duration);
    // Setting the flag after creation is still in time, because start angles are read only when
    // the tween first advances. From 350 to 10 the turn is then +20 degrees, not -340.
    TweenManager::Current().SetShortestAngles(tween.id());
    return tween;
}

}  // namespace

// ---- Handles ----

Tween& Tween::SetEase(Ease ease) {
    WithManager([&](TweenManager& m) { m.SetEase(id_, ease); });
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    WithManager([&](TweenManager& m) { m.SetDelay(id_, seconds); });
    return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    WithManager([&](TweenManager& m) { m.SetUpdate(id_, ignoreTimeScale); });
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    WithManager([&](TweenManager& m) { m.SetLoops(id_, loops, type); });
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    WithManager([&](TweenManager& m) { m.SetOnComplete(id_, std::move(callback)); });
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    WithManager([&](TweenManager& m) { m.SetOnUpdate(id_, std::move(callback)); });
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    WithManager([&](TweenManager& m) { m.SetOnKill(id_, std::move(callback)); });
    return *this;
}
Tween& Tween::SetTarget(Object* target) {
    WithManager([&](TweenManager& m) { m.SetTarget(id_, target); });
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    WithManager([&](TweenManager& m) { m.SetRelative(id_, relative); });
    return *this;
}

void Tween::Kill(bool complete) {
    WithManager([&](TweenManager& m) { m.Kill(id_, complete); });
}
void Tween::Complete() {
    WithManager([&](TweenManager& m) { m.Complete(id_); });
}
void Tween::Pause() {
    WithManager([&](TweenManager& m) { m.SetPaused(id_, true); });
}
void Tween::Play() {
    WithManager([&](TweenManager& m) { m.SetPaused(id_, false); });
}

// Also answers operator bool, so a handle tests false both when its tween has gone and when there
// is no manager.
bool Tween::IsActive() const {
    const TweenManager* m = TweenManager::CurrentOrNull();
    return m && m->IsActive(id_);
}
bool Tween::IsPlaying() const {
    const TweenManager* m = TweenManager::CurrentOrNull();
    return m && m->IsPlaying(id_);
}
// A result of 0 can mean no manager as well as a tween that has not begun; IsActive tells them
// apart.
float Tween::Elapsed() const {
    const TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->Elapsed(id_) : 0.0f;
}
float Tween::Duration() const {
    const TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->Duration(id_) : 0.0f;
}

// ---- Sequences ----

Sequence& Sequence::Append(Tween t) {
    // The building methods return Sequence&, while inherited ones such as SetEase return Tween&.
    // In a single chain the Append, Join and Insert calls must therefore come first.
    WithManager([&](TweenManager& m) { m.Append(id(), t.id()); });
    return *this;
}
Sequence& Sequence::Join(Tween t) {
    WithManager([&](TweenManager& m) { m.Join(id(), t.id()); });
    return *this;
}
Sequence& Sequence::Insert(float atPosition, Tween t) {
    WithManager([&](TweenManager& m) { m.Insert(id(), atPosition, t.id()); });
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    WithManager([&](TweenManager& m) { m.AppendInterval(id(), seconds); });
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    WithManager([&](TweenManager& m) { m.AppendCallback(id(), std::move(callback)); });
    return *this;
}
Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> callback) {
    WithManager([&](TweenManager& m) { m.InsertCallback(id(), atPosition, std::move(callback)); });
    return *this;
}

// ---- Transform tweens ----

Tween DOMove(Transform& t, Vec3 to, float duration) { return TransformTo(t, Channel::Position, to, duration); }
Tween DOMoveX(Transform& t, float to, float duration) { return AxisTo(t, Channel::Position, 0, to, duration); }
Tween DOMoveY(Transform& t, float to, float duration) { return AxisTo(t, Channel::Position, 1, to, duration); }
Tween DOLocalMove(Transform& t, Vec3 to, float duration) {
    return TransformTo(t, Channel::LocalPosition, to, duration);
}
Tween DOLocalMoveX(Transform& t, float to, float duration) {
    return AxisTo(t, Channel::LocalPosition, 0, to, duration);
}
Tween DOLocalMoveY(Transform& t, float to, float duration) {
    return AxisTo(t, Channel::LocalPosition, 1, to, duration);
}
Tween DORotate(Transform& t, Vec3 to, float duration) { return RotateTo(t, Channel::Euler, to, duration); }
Tween DOLocalRotate(Transform& t, Vec3 to, float duration) { return RotateTo(t, Channel::LocalEuler, to, duration); }
Tween DOScale(Transform& t, float to, float duration) { return DOScale(t, Vec3{to, to, to}, duration); }
Tween DOScale(Transform& t, Vec3 to, float duration) { return TransformTo(t, Channel::LocalScale, to, duration); }

// punch is the size of the swing, not an end value: the scale moves around its start and finishes
// there.
Tween DOPunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return Targeted(TweenManager::Current().MakePunch(Getter(t, Channel::LocalScale), Setter(t, Channel::LocalScale),
                                                      Pack(punch), duration, vibrato, elasticity),
                    t);
}

// Works on the local position, so the object still follows a moving parent during the punch.
Tween DOPunchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return Targeted(TweenManager::Current().MakePunch(Getter(t, Channel::LocalPosition),
                                                      Setter(t, Channel::LocalPosition), Pack(punch), duration,
                                                      vibrato, elasticity),
                    t);
}

Tween DOShakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                      bool fadeOut) {
    return Targeted(TweenManager::Current().MakeShake(Getter(t, Channel::LocalPosition),
                                                      Setter(t, Channel::LocalPosition), Pack(strength), duration,
                                                      vibrato, randomness, snapping, fadeOut),
                    t);
}

// Leaves z still: a strength of 2 becomes {2, 2, 0}. Passing a Vec3 selects the overload above, so
// this does not call itself.
Tween DOShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness, bool snapping,
                      bool fadeOut) {
    return DOShakePosition(t, duration, Vec3{strength, strength, 0}, vibrato, randomness, snapping, fadeOut);
}

// ---- Free tweens ----

Tween DOTween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    // No target is set for these tweens. A caller whose functions capture an object should add
    // SetTarget, which ties the tween's life to that object.
    return MakeTo<float>(std::move(getter), std::move(setter), to, duration);
}
Tween DOTween::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration) {
    return MakeTo<Vec2>(std::move(getter), std::move(setter), to, duration);
}
Tween DOTween::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration) {
    return MakeTo<Vec3>(std::move(getter), std::move(setter), to, duration);
}
Tween DOTween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration) {
    return MakeTo<Color>(std::move(getter), std::move(setter), to, duration);
}

Sequence DOTween::MakeSequence() { return TweenManager::Current().MakeSequence(); }

// Transform tweens are filed under their game object, so that is the pointer to pass for them.
int DOTween::Kill(const Object* target, bool complete) {
    TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->KillTarget(target, complete) : 0;
}

int DOTween::KillAll(bool complete) {
    TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->KillAll(complete) : 0;
}

int DOTween::TotalPlayingTweens() {
    const TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->PlayingCount() : 0;
}

// No object is attached, so the callback is not called off when something it uses is destroyed,
// unless the caller sets a target or kills the handle.
Tween DOVirtual::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    return TweenManager::Current().MakeCall(delay, std::move(callback), ignoreTimeScale);
}

Tween DOVirtual::Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
    if (!onUpdate) {
        Log::Error("A tween needs both a getter and a setter");
        return {};
    }
    // The getter returns the captured from, so the start is fixed by this call even though it is
    // read later. Float(0, 100, 2, cb) hands cb values that run from 0 to 100 over two seconds.
    return TweenManager::Current().MakeValue([from] { return Pack(from); },
                                             [cb = std::move(onUpdate)](TweenValue v) { cb(v.v[0]); }, Pack(to),
                                             duration);
}

}  // namespace zuv
