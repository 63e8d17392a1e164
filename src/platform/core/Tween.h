// The tween engine: timed interpolations of one property, with easing, delay, loops, sequences and
// completion callbacks. Tweens are pooled; they start at once and are removed when they complete.
//
//   Tween::MoveZ(transform(), -200, 0.25f).SetEase(Ease::OutSine).OnComplete([this] { PlayerJump(); });
//   Tween::Kill(&transform(), true);   // send every tween of the transform to its end first
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace zuv {

class Component;
class GameObject;
class Transform;

enum class Ease : uint8_t { Linear, InQuad, OutQuad, InOutCubic, OutSine, InCirc, OutCirc, Curve };
enum class LoopType : uint8_t { Restart, Incremental };
enum class RotateMode : uint8_t { Fast };  // shortest path on each axis

float Evaluate(Ease ease, float t);

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A curve of keys with tangents, evaluated as a cubic Hermite spline (clamped at both ends).
struct AnimationCurve {
    std::vector<Keyframe> keys;
    float Evaluate(float t) const;
    static AnimationCurve Linear() { return {{{0, 0, 1, 1}, {1, 1, 1, 1}}}; }
    static AnimationCurve EaseInOut() { return {{{0, 0, 0, 0}, {1, 1, 0, 0}}}; }
};

// Properties the engine's widgets and audio sources expose to tweens.
class AlphaTarget {
public:
    virtual ~AlphaTarget() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};
class SizeTarget {
public:
    virtual ~SizeTarget() = default;
    virtual Vector2 GetSize() const = 0;
    virtual void SetSize(Vector2 size) = 0;
};
class TextTarget {
public:
    virtual ~TextTarget() = default;
    virtual const std::string& GetText() const = 0;
    virtual void SetText(std::string_view text) = 0;
};

// A handle to a pooled tween or sequence; it goes stale (IsActive false) once the tween is gone.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef& SetEase(Ease ease);
    TweenRef& SetEase(const AnimationCurve& curve);  // the curve must outlive the tween
    TweenRef& SetDelay(float seconds);
    TweenRef& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
    TweenRef& OnComplete(std::function<void()> callback);
    TweenRef& SetTarget(const void* target);  // the key for Kill/Pause/Play
    bool IsActive() const;
    void Kill(bool complete = false);
    void Pause();
    void Play();

    // Sequences only. A tween appended to a sequence belongs to it: its own handle no longer kills,
    // pauses or plays it, and killing its target by key leaves it alone.
    TweenRef& Append(TweenRef tween);
    TweenRef& AppendInterval(float seconds);

    // Made by the engine only.
    TweenRef(uint32_t index, uint32_t gen) : index(index), gen(gen) {}

private:
    uint32_t index = 0;
    uint32_t gen = 0;
};

class Tween {
public:
    // Moves along one axis, in world or local space.
    static TweenRef MoveX(Transform& t, float to, float duration);
    static TweenRef MoveY(Transform& t, float to, float duration);
    static TweenRef MoveZ(Transform& t, float to, float duration);
    static TweenRef LocalMoveX(Transform& t, float to, float duration);
    static TweenRef LocalMoveY(Transform& t, float to, float duration);
    static TweenRef LocalMoveZ(Transform& t, float to, float duration);
    static TweenRef Scale(Transform& t, Vector3 to, float duration);
    static TweenRef Scale(Transform& t, float to, float duration) { return Scale(t, {to, to, to}, duration); }
    static TweenRef LocalRotate(Transform& t, Vector3 toEuler, float duration,
                                RotateMode mode = RotateMode::Fast);

    // Alpha, size and number text of engine widgets (T derives from Component and the target type).
    // The key for Kill/Pause/Play is &target.
    template <class T>
    static TweenRef Fade(T& target, float to, float duration) {
        return FadeImpl(static_cast<Component&>(target), static_cast<AlphaTarget&>(target), &target, to,
                        duration);
    }
    template <class T>
    static TweenRef Size(T& target, Vector2 to, float duration) {
        return SizeImpl(static_cast<Component&>(target), static_cast<SizeTarget&>(target), &target, to,
                        duration);
    }
    // The text goes to `to` over the duration, revealed left to right; every character not yet
    // revealed shows a random digit (without scramble it is left out). With richText, <...>
    // mark-up is copied whole, never scrambled. The last update sets exactly `to`.
    template <class T>
    static TweenRef Text(T& target, std::string_view to, float duration, bool richText = true,
                         bool scramble = true) {
        return TextImpl(static_cast<Component&>(target), static_cast<TextTarget&>(target), &target, to,
                        duration, richText, scramble);
    }

    static TweenRef NewSequence();

    // By target (a Transform, a widget or a source): stand-alone tweens and sequences whose key is
    // that target; the tweens inside a sequence belong to the sequence. Kill with complete sends
    // every finite tween to its end values and runs its completion; tweens those completions start
    // on the same target are removed by the same kill. Endless tweens just stop.
    static int Kill(const void* target, bool complete = false);
    static void Pause(const void* target);
    static void Play(const void* target);
    static bool IsTweening(const void* target);

private:
    // The key is the widget as the caller names it, whatever the order of its base classes.
    static TweenRef FadeImpl(Component& owner, AlphaTarget& target, const void* key, float to,
                             float duration);
    static TweenRef SizeImpl(Component& owner, SizeTarget& target, const void* key, Vector2 to,
                             float duration);
    static TweenRef TextImpl(Component& owner, TextTarget& target, const void* key, std::string_view to,
                             float duration, bool richText, bool scramble);
};

// The engine's side: advanced once per frame by the frame loop.
class Tweens {
public:
    // At the start of a frame: tweens made from here to the frame's update start at its time.
    static void BeginFrame();
    static void Update(double deltaSeconds);
    static void Clear();
    static int ActiveCount();
    static void Reserve(size_t count);
};

}  // namespace zuv
