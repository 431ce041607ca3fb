/*
 * Swings an object's scale between a low and a high multiple of its original scale with a looping
 * tween sequence. Start records the original scale and may begin the loop; disabling pauses it,
 * enabling resumes it and destruction kills it. The recorded scale is the base of every later
 * calculation, so PlayBreathing and ResetScale rely on Start having run.
 */
#include "UI/Framework/BreathingScaleAnimation.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIJson.h"

ENG_REGISTER_COMPONENT(BreathingScaleAnimation)

void BreathingScaleAnimation::Load(const nlohmann::json& settings)
{
    using eng::Ease;
    using eng::UIJson;
    minScale = UIJson::Float(settings, "minScale", minScale);
    maxScale = UIJson::Float(settings, "maxScale", maxScale);
    duration = UIJson::Float(settings, "duration", duration);
    easeType = UIJson::Enum<Ease>(settings, "easeType",
                                  {{"Linear", Ease::Linear},
                                   {"InOutSine", Ease::InOutSine},
                                   {"InSine", Ease::InSine},
                                   {"OutSine", Ease::OutSine},
                                   {"InOutQuad", Ease::InOutQuad},
                                   {"OutQuad", Ease::OutQuad},
                                   {"InQuad", Ease::InQuad},
                                   {"InOutCubic", Ease::InOutCubic},
                                   {"OutBack", Ease::OutBack}},
                                  easeType);
    playOnStart = UIJson::Bool(settings, "playOnStart", playOnStart);
    loops = UIJson::Int(settings, "loops", loops);
    startDelay = UIJson::Float(settings, "startDelay", startDelay);
    uniformScale = UIJson::Bool(settings, "uniformScale", uniformScale);
    scaleAxis = UIJson::Vec3(settings, "scaleAxis", scaleAxis);
}

void BreathingScaleAnimation::Start()
{
    // Must be read before PlayBreathing, which overwrites the local scale with the low end.
    originalScale = transform().localScale();
    if (playOnStart) {
        PlayBreathing();
    }
}

void BreathingScaleAnimation::PlayBreathing()
{
    // A sequence still running would fight the new one over the same scale.
    StopBreathing();
    // Without uniformScale each axis has its own factor, multiplied into both ends of the swing.
    const glm::vec3 low = uniformScale ? glm::vec3(minScale) : scaleAxis * minScale;
    const glm::vec3 high = uniformScale ? glm::vec3(maxScale) : scaleAxis * maxScale;
    eng::Transform& t = transform();
    t.SetLocalScale(originalScale * low);
    scaleTween = eng::Tweens::Sequence();
    if (startDelay > 0.0f) {
        scaleTween.AppendInterval(startDelay);
    }
    // Each half takes half the duration. An original scale of 2 with limits 0.9 and 1.1 goes from
    // 1.8 to 2.2 and back, so a restarted loop begins where the last one ended, without a jump.
    scaleTween.Append(eng::Tweens::Scale(t, originalScale * high, duration / 2.0f).SetEase(easeType));
    scaleTween.Append(eng::Tweens::Scale(t, originalScale * low, duration / 2.0f).SetEase(easeType));
    scaleTween.SetLoops(loops, eng::LoopType::Restart).SetTarget(&gameObject());
}

// The scale stays wherever the swing was; ResetScale also puts the original back.
void BreathingScaleAnimation::StopBreathing()
{
    if (scaleTween.IsActive()) {
        scaleTween.Kill(false);
    }
    scaleTween = {};
}

void BreathingScaleAnimation::PauseBreathing()
{
    if (scaleTween.IsActive()) {
        scaleTween.Pause();
    }
}

void BreathingScaleAnimation::ResumeBreathing()
{
    if (scaleTween.IsActive()) {
        scaleTween.Play();
    }
}

void BreathingScaleAnimation::ResetScale()
{
    StopBreathing();
    transform().SetLocalScale(originalScale);
}

void BreathingScaleAnimation::OnEnable()
{
    // At the first enabling no sequence exists yet, so nothing happens. Later this also resumes a
    // swing that was paused through PauseBreathing.
    if (scaleTween.IsActive() && !scaleTween.IsPlaying()) {
        scaleTween.Play();
    }
}

void BreathingScaleAnimation::OnDisable() { PauseBreathing(); }

void BreathingScaleAnimation::OnDestroy() { StopBreathing(); }
