#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/AnimationClip.h"
#include "engine/ui/UIEvent.h"

namespace eng {

class GameObject;

// Named states that play keyframed clips (see AnimationClip) on the object and its children, with bool,
// trigger, float and integer parameters and transitions between states:
//   {"type": "Animator", "defaultState": "Idle", "speed": 1, "unscaledTime": false,
//    "parameters": [{"name": "Move", "type": "Bool", "default": false}, {"name": "Close", "type": "Trigger"}],
//    "clips": {"idle": {...clip...}, "close": {...}}        (or a resource path of a file {"clips": {...}})
//    "states": [{"name": "Idle", "clip": "idle", "speed": 1,
//                "transitions": [{"to": "Close", "conditions": [{"if": "Close"}]}]},
//               {"name": "Close", "clip": "close",
//                "transitions": [{"to": "Idle", "exitTime": 1.0}]}],
//    "anyState": [{"to": "Warn", "conditions": [{"parameter": "Warn", "mode": "If"}]}]}
// Conditions: {"if": p} / {"ifNot": p} for bools and triggers, or {"parameter", "mode" (If, IfNot,
// Greater, Less, Equals, NotEqual), "threshold"}. A transition with exitTime waits for that normalised
// time of the state. Transitions are immediate (no cross-fade); a trigger is used up by the transition
// it fires. A state starts from its beginning whenever it is entered. onStateEnd tells when a
// non-looping state's clip has played to its end; clip events reach onEvent and every
// IAnimationEventReceiver on the object. Disabling the component stops it where it is; enabling it
// again starts over from the default state unless keepStateOnDisable.
class Animator : public Component {
    ENG_COMPONENT("Animator")

public:
    enum class ParameterType { Bool, Trigger, Float, Int };
    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
    struct Condition {
        std::string parameter;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0.0f;
    };
    struct Transition {
        std::string to;
        std::vector<Condition> conditions;
        std::optional<float> exitTime;
    };
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        float speed = 1.0f;
        std::vector<Transition> transitions;
    };

    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    float speed = 1.0f;
    bool unscaledTime = false;
    bool keepStateOnDisable = false;

    UIEvent<const std::string&> onStateEnd;
    UIEvent<const std::string&> onEvent;

    // Building in code.
    void AddParameter(std::string name, ParameterType type, float defaultValue = 0.0f);
    void AddState(State state);
    void AddAnyStateTransition(Transition transition);
    void SetDefaultState(std::string name);

    // Starts a state from normalisedTime (0: its beginning); false for an unknown state.
    bool Play(std::string_view state, float normalizedTime = 0.0f);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    const std::string& GetCurrentState() const;
    bool HasState(std::string_view name) const;
    // The current state's clip has not played to its end (looping clips always play).
    bool IsPlaying() const;
    float normalizedTime() const;
    // Back to the default state from its beginning, parameters to their defaults, and the animated
    // properties to the pose they had when the animator woke.
    void Rebind();

    // One step of `seconds` (Update passes the frame's time times speed).
    void Evaluate(float seconds);

private:
    struct Parameter {
        std::string name;
        ParameterType type;
        float value;
        float defaultValue;
    };
    struct Binding {
        Ref<GameObject> target;
        const AnimationClip::Track* track;
    };
    struct Pose {
        Ref<GameObject> target;
        AnimationClip::Property property;
        unsigned mask;
        glm::vec4 value;
    };

    Parameter* Find(std::string_view name);
    const Parameter* Find(std::string_view name) const;
    int FindState(std::string_view name) const;
    void Enter(int state, float normalizedTime);
    void Sample(float time);
    bool Holds(const Transition& t) const;
    bool TryTransitions();
    void FireEvents(float from, float to, bool includeFrom);
    GameObject* Resolve(const std::string& path);
    void CapturePose();

    // The states and their transitions never change once read, so every animator made from one template
    // shares them (a board holds thousands); building in code copies them first when they are shared.
    struct Graph {
        std::vector<State> states;
        std::vector<Transition> anyState;
    };
    static const std::shared_ptr<const Graph>& NoGraph();
    Graph& EditGraph();
    const std::vector<State>& states() const { return m_graph->states; }

    std::vector<Parameter> m_parameters;
    std::shared_ptr<const Graph> m_graph = NoGraph();
    std::string m_defaultState;
    int m_current = -1;
    float m_time = 0.0f;
    bool m_fresh = true;  // the state has not been stepped since it was entered
    bool m_ended = false;
    bool m_wasDisabled = false;
    bool m_poseCaptured = false;
    std::vector<Binding> m_bindings;
    std::vector<Pose> m_pose;
};

}  // namespace eng
