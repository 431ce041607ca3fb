#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/TweenHandle.h"

namespace eng {

class GameObject;
class IAlphaTarget;
class Transform;
class Tween;

// The tweening facility. Tweens start playing when made and take their start values when their delay
// is over. A transform's tweens target its object: they are killed with Kill(object) and end silently
// once it is destroyed. Callbacks may make and kill tweens, themselves included, at any time.
class Tweens {
public:
    static TweenHandle Move(Transform& transform, glm::vec3 to, float duration);
    static TweenHandle MoveX(Transform& transform, float to, float duration);
    static TweenHandle MoveY(Transform& transform, float to, float duration);
    static TweenHandle MoveZ(Transform& transform, float to, float duration);
    static TweenHandle LocalMove(Transform& transform, glm::vec3 to, float duration);
    static TweenHandle LocalMoveX(Transform& transform, float to, float duration);
    static TweenHandle LocalMoveY(Transform& transform, float to, float duration);
    static TweenHandle LocalMoveZ(Transform& transform, float to, float duration);
    static TweenHandle Scale(Transform& transform, glm::vec3 to, float duration);
    static TweenHandle Scale(Transform& transform, float to, float duration);
    // Euler angles in degrees, each axis the short way round.
    static TweenHandle Rotate(Transform& transform, glm::vec3 eulerTo, float duration);
    static TweenHandle LocalRotate(Transform& transform, glm::vec3 eulerTo, float duration);
    static TweenHandle LocalRotateQuaternion(Transform& transform, glm::quat to, float duration);
    static TweenHandle Fade(IAlphaTarget& target, float to, float duration);

    // Values: from a fixed start, or from what the getter reads when the tween starts.
    static TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter);
    static TweenHandle Vector3(glm::vec3 from, glm::vec3 to, float duration, std::function<void(glm::vec3)> setter);
    static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to,
                          float duration);
    static TweenHandle To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                          glm::vec3 to, float duration);

    // Runs the callback once after delay seconds of tween time (scaled unless SetUpdate(true)).
    static TweenHandle DelayedCall(float delay, std::function<void()> callback);
    static TweenHandle Sequence();

    // Every tween with that target; returns how many.
    static int Kill(const void* target, bool complete = false);
    static int Kill(const GameObject& target, bool complete = false);
    static int Kill(const Transform& target, bool complete = false);
    static int KillAll(bool complete = false);
    static void PauseAll();
    static void PlayAll();

    // Advances every playing tween once: scaled ones by the frame's scaled time, unscaled ones by real
    // time. Tweens made during the tick first advance at the next one.
    static void Tick();
    static std::size_t ActiveCount();
    // Drops every tween without callbacks (tests, shutdown); from a callback it only kills them silently.
    static void Reset();

private:
    friend class Tween;
    friend class TweenHandle;
    friend class SequenceTween;

    static TweenHandle Add(std::unique_ptr<Tween> tween);
    static Tween* Resolve(TweenHandle handle);
    static TweenHandle HandleOf(const Tween& tween);
    // A top-level tween has ended; it is freed once no callback runs.
    static void NoteDead(Tween& tween);
    static void ReleaseNested(TweenHandle handle);

    // While one is alive, ended tweens are kept: a callback may belong to one of them.
    class CallbackScope {
    public:
        CallbackScope();
        ~CallbackScope();
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;
    };
};

}  // namespace eng
