/*
 * Computes easing curves that map progress t to an eased fraction. Evaluate pins both ends to
 * exactly 0 and 1 and picks the formula; bounce and elastic shapes have helpers of their own, and
 * InOut builds most of the two-sided curves from their ease-in half. Between the ends the back and
 * elastic curves can leave the range 0 to 1, so callers must not rely on it as a bound.
 */
#include <cmath>

#include "Engine/Core/Tween.h"

namespace zuv {
namespace {

constexpr float kBackOvershoot = 1.70158f;
// InOut halves its curve, so the same depth needs a larger value: the dip of about 0.2 this makes
// becomes 0.1, like InBack's.
constexpr float kInOutBackOvershoot = kBackOvershoot * 1.525f;
constexpr float kHalfPi = kPi / 2;

// Four parabolas that meet at 1, since n equals d squared. The first reaches 1 at t = 1/d; the
// second, centred on 1.5/d, falls to 0.75 and is back at 1 by 2/d. The other two bottom out at
// 0.9375 and 0.984375.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InElastic(float t) {
    if (t <= 0 || t >= 1) return t;
    constexpr float period = 0.3f;
    return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1 - period / 4) * (2 * kPi) / period);
}

float OutElastic(float t) {
    if (t <= 0 || t >= 1) return t;
    constexpr float period = 0.3f;
    return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * (2 * kPi) / period) + 1;
}

float InOutElastic(float t) {
    if (t <= 0 || t >= 1) return t;
    constexpr float period = 0.45f;
    // s runs from -1 to 1. At s = 0 the wave is -1, so both branches give 0.5 and the halves join
    // without a jump.
    const float s = 2 * t - 1;
    const float wave = std::sin((s - period / 4) * (2 * kPi) / period);
    if (s < 0) return -0.5f * std::pow(2.0f, 10 * s) * wave;
    return 0.5f * std::pow(2.0f, -10 * s) * wave + 1;
}

/// An ease-in curve mirrored into its ease-in-out form.
template <class F>
float InOut(F in, float t) {
    // With x * x, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875. The halves
    // meet at 0.5 only if in(1) is 1.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Needed for exact ends: InExpo at 0 would give 2 to the power -10, about 0.001. It also keeps
    // the square roots of the circular curves away from negative input.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        // Unset shares OutQuad's formula, so it acts as the default curve.
        case Ease::Unset:
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return InOut([](float x) { return x * x; }, t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: return InOut([](float x) { return x * x * x; }, t);
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: return InOut([](float x) { return x * x * x * x; }, t);
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = 1 - t;
            return 1 - u * u * u * u * u;
        }
        case Ease::InOutQuint: return InOut([](float x) { return x * x * x * x * x; }, t);
        case Ease::InExpo: return std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo: return InOut([](float x) { return std::pow(2.0f, 10 * (x - 1)); }, t);
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            const float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: return InOut([](float x) { return 1 - std::sqrt(1 - x * x); }, t);
        case Ease::InElastic: return InElastic(t);
        case Ease::OutElastic: return OutElastic(t);
        case Ease::InOutElastic: return InOutElastic(t);
        case Ease::InBack: return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
        }
        case Ease::InOutBack:
            return InOut([](float x) { return x * x * ((kInOutBackOvershoot + 1) * x - kInOutBackOvershoot); }, t);
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOut([](float x) { return 1 - OutBounce(1 - x); }, t);
    }
    return t;
}

}  // namespace zuv
