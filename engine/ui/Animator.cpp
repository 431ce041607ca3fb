/*
 * Drives keyframed animation as a state machine. Load turns JSON into parameters, which belong to
 * one animator, and a graph of states, which may be shared between animators. Entering a state
 * ties its clip's tracks to target objects and shows the starting pose at once. Each Evaluate then
 * advances the time, fires the events passed over, writes the sampled values, reports the end and
 * tests the transitions, in that order. Event and end handlers may switch state in the middle of a
 * step, so m_current and m_fresh are compared again after each round of calls. Parameters have to
 * be added before the states that test them.
 */
#include "engine/ui/Animator.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/res/Resources.h"
#include "engine/ui/AnimationEventReceiver.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(Animator)

namespace {

// Most loops of a clip one step may cross; a longer stall skips the events in between.
constexpr int MAX_LOOPS_PER_STEP = 4;

using ClipMap = std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>;

// Adds clips to out from either form of the setting: an object of clip bodies, or a string naming
// a file that holds one. The string form loads the file and calls this function again on its
// "clips" value.
void ReadClips(const nlohmann::json& clips, ClipMap& out, std::string_view where)
{
    if (clips.is_string()) {
        // A clip file is read once and its clips shared: a board's thousands of animators name the same few.
        static std::map<std::string, ClipMap, std::less<>> files;
        const std::string path = clips.get<std::string>();
        if (const auto known = files.find(path); known != files.end()) {
            out.insert(known->second.begin(), known->second.end());
            return;
        }
        // A failed load is not remembered in files, so the next animator naming the same path
        // tries again and logs again.
        const std::optional<nlohmann::json> doc = Resources::LoadJson(path);
        if (!doc || !doc->is_object() || !doc->contains("clips")) {
            spdlog::error("Animator {}: clip file {} is missing or has no \"clips\"", where, path);
            return;
        }
        ClipMap read;
        ReadClips((*doc)["clips"], read, where);
        out.insert(read.begin(), read.end());
        files.emplace(path, std::move(read));
        return;
    }
    if (!clips.is_object()) {
        spdlog::error("Animator {}: \"clips\" is neither an object nor a file", where);
        return;
    }
    for (const auto& [name, body] : clips.items()) {
        // A clip that cannot be read gets no entry in the map, so a state naming it later finds
        // nothing and is kept without a clip.
        if (auto clip = AnimationClip::FromJson(body, name)) {
            out[name] = std::move(clip);
        }
    }
}

// The short forms win over the long one: "if" is looked at first, then "ifNot", and only without
// either are "parameter", "mode" and "threshold" read. An unknown mode counts as If. The threshold
// matters only to the four comparing modes.
Animator::Condition ReadCondition(const nlohmann::json& j)
{
    Animator::Condition c;
    if (j.contains("if") && j["if"].is_string()) {
        c.parameter = j["if"].get<std::string>();
        c.mode = Animator::ConditionMode::If;
        return c;
    }
    if (j.contains("ifNot") && j["ifNot"].is_string()) {
        c.parameter = j["ifNot"].get<std::string>();
        c.mode = Animator::ConditionMode::IfNot;
        return c;
    }
    c.parameter = UIJson::String(j, "parameter");
    c.mode = UIJson::Enum(j, "mode",
                          {{"If", Animator::ConditionMode::If},
                           {"IfNot", Animator::ConditionMode::IfNot},
                           {"Greater", Animator::ConditionMode::Greater},
                           {"Less", Animator::ConditionMode::Less},
                           {"Equals", Animator::ConditionMode::Equals},
                           {"NotEqual", Animator::ConditionMode::NotEqual}},
                          Animator::ConditionMode::If);
    c.threshold = UIJson::Float(j, "threshold", 0.0f);
    return c;
}

Animator::Transition ReadTransition(const nlohmann::json& j)
{
    Animator::Transition t;
    t.to = UIJson::String(j, "to");
    if (const auto conditions = j.find("conditions"); conditions != j.end() && conditions->is_array()) {
        for (const nlohmann::json& c : *conditions) {
            if (c.is_object()) {
                t.conditions.push_back(ReadCondition(c));
            }
        }
    }
    // Left unset when absent, which is not the same as 0: Holds makes an unconditional transition
    // without an exit time wait for the end of the state, while an exit time of 0 lets it go at
    // once.
    if (const auto exit = j.find("exitTime"); exit != j.end() && exit->is_number()) {
        t.exitTime = exit->get<float>();
    }
    return t;
}

}  // namespace

// Reads the settings in a fixed order: parameters first, because they are kept per animator even
// when the graph is shared and because AddState checks conditions against them; then clips,
// because states look them up by name; then states and the any-state transitions.
void Animator::Load(const nlohmann::json& s)
{
    // The current values serve as fallbacks, so a key left out keeps what was set in code before.
    speed = UIJson::Float(s, "speed", speed);
    unscaledTime = UIJson::Bool(s, "unscaledTime", unscaledTime);
    keepStateOnDisable = UIJson::Bool(s, "keepStateOnDisable", keepStateOnDisable);
    if (const auto params = s.find("parameters"); params != s.end() && params->is_array()) {
        for (const nlohmann::json& p : *params) {
            if (!p.is_object()) {
                continue;
            }
            const ParameterType type = UIJson::Enum(p, "type",
                                                    {{"Bool", ParameterType::Bool},
                                                     {"Trigger", ParameterType::Trigger},
                                                     {"Float", ParameterType::Float},
                                                     {"Int", ParameterType::Int}},
                                                    ParameterType::Bool);
            float value = 0.0f;
            if (const auto d = p.find("default"); d != p.end()) {
                // Every parameter is stored as a float: true becomes 1, false 0, a number itself,
                // and a default of any other kind 0.
                value = d->is_boolean() ? (d->get<bool>() ? 1.0f : 0.0f) : d->is_number() ? d->get<float>() : 0.0f;
            }
            AddParameter(UIJson::String(p, "name"), type, value);
        }
    }
    // A template's states are read once and shared by every object made from it, known again by their text.
    struct Read {
        nlohmann::json text;
        std::shared_ptr<const Graph> graph;
    };
    static std::map<const nlohmann::json*, Read> read;
    // A shared graph may only be taken or stored while this animator has no states or any-state
    // transitions of its own. Otherwise taking one would drop those built in code, and storing
    // would hand them to other animators.
    const bool fresh = m_graph->states.empty() && m_graph->anyState.empty();
    // The address finds the entry quickly, and comparing the text guards against another document
    // that now sits at the same address or one edited in place.
    if (const auto known = read.find(&s); fresh && known != read.end() && known->second.text == s) {
        m_graph = known->second.graph;
        m_defaultState = UIJson::String(s, "defaultState", m_defaultState);
        // AddState does not run on this path, so its rule that the first state is the default is
        // repeated here.
        if (m_defaultState.empty() && !m_graph->states.empty()) {
            m_defaultState = m_graph->states.front().name;
        }
        return;
    }
    ClipMap clips;
    if (const auto c = s.find("clips"); c != s.end()) {
        // Clips written into a template are shared by every object made from it (a board makes thousands):
        // read once per template, known again by their text.
        static std::map<const nlohmann::json*, std::pair<nlohmann::json, ClipMap>> written;
        const auto known = written.find(&*c);
        if (c->is_object() && known != written.end() && known->second.first == *c) {
            clips = known->second.second;
        } else {
            ReadClips(*c, clips, "");
            if (c->is_object()) {
                written[&*c] = {*c, clips};
            }
        }
    }
    if (const auto states = s.find("states"); states != s.end() && states->is_array()) {
        for (const nlohmann::json& st : *states) {
            if (!st.is_object()) {
                continue;
            }
            State state;
            state.name = UIJson::String(st, "name");
            state.speed = UIJson::Float(st, "speed", 1.0f);
            if (const auto clip = st.find("clip"); clip != st.end()) {
                if (clip->is_string()) {
                    const auto it = clips.find(clip->get<std::string>());
                    if (it == clips.end()) {
                        spdlog::error("Animator: state {} names a clip {} that does not exist", state.name,
                                      clip->get<std::string>());
                    } else {
                        state.clip = it->second;
                    }
                } else if (clip->is_object()) {
                    // A clip written straight into a state takes the state's name and is not added
                    // to the named clips, so other states cannot refer to it.
                    state.clip = AnimationClip::FromJson(*clip, state.name);
                }
            }
            if (const auto ts = st.find("transitions"); ts != st.end() && ts->is_array()) {
                for (const nlohmann::json& t : *ts) {
                    if (t.is_object()) {
                        state.transitions.push_back(ReadTransition(t));
                    }
                }
            }
            AddState(std::move(state));
        }
    }
    if (const auto any = s.find("anyState"); any != s.end() && any->is_array()) {
        for (const nlohmann::json& t : *any) {
            if (t.is_object()) {
                AddAnyStateTransition(ReadTransition(t));
            }
        }
    }
    m_defaultState = UIJson::String(s, "defaultState", m_defaultState);
    if (fresh) {
        // From here on the graph has a second owner, so a later AddState or AddAnyStateTransition
        // on this animator works on a copy and leaves the stored one as it was read.
        read[&s] = Read{s, m_graph};
    }
}

// One empty graph for animators that have no states yet, so m_graph is never null. The static
// pointer holds a reference itself, so the use count is at least 2 whenever an animator points
// here, and EditGraph copies it instead of writing into it.
const std::shared_ptr<const Animator::Graph>& Animator::NoGraph()
{
    static const std::shared_ptr<const Graph> none = std::make_shared<const Graph>();
    return none;
}

// Copy on write: any change to states or transitions must go through here. The copy duplicates the
// states but still shares their clips, so track pointers held in m_bindings stay valid. With
// several states added in a row only the first call copies, as the count is 1 afterwards.
Animator::Graph& Animator::EditGraph()
{
    if (m_graph.use_count() > 1) {
        m_graph = std::make_shared<const Graph>(*m_graph);
    }
    // Held by this animator alone: made above, or copied for it earlier.
    return const_cast<Graph&>(*m_graph);
}

void Animator::AddParameter(std::string name, ParameterType type, float defaultValue)
{
    // Adding a known name redefines it in place, putting its value back to the new default, rather
    // than making a second entry.
    if (Parameter* p = Find(name)) {
        *p = Parameter{p->name, type, defaultValue, defaultValue};
        return;
    }
    if (type == ParameterType::Trigger) {
        defaultValue = 0.0f;
    }
    m_parameters.push_back(Parameter{std::move(name), type, defaultValue, defaultValue});
}

void Animator::AddState(State state)
{
    for (const Transition& t : state.transitions) {
        for (const Condition& c : t.conditions) {
            // Only a warning: the state is still added, but Holds refuses such a transition for as
            // long as the parameter is unknown.
            if (!Find(c.parameter)) {
                spdlog::warn("Animator: a transition of state {} tests the unknown parameter {}", state.name,
                             c.parameter);
            }
        }
    }
    if (m_defaultState.empty()) {
        m_defaultState = state.name;
    }
    EditGraph().states.push_back(std::move(state));
}

void Animator::AddAnyStateTransition(Transition transition) { EditGraph().anyState.push_back(std::move(transition)); }

void Animator::SetDefaultState(std::string name) { m_defaultState = std::move(name); }

Animator::Parameter* Animator::Find(std::string_view name)
{
    for (Parameter& p : m_parameters) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const Animator::Parameter* Animator::Find(std::string_view name) const
{
    return const_cast<Animator*>(this)->Find(name);
}

// Index of the first state with this name, or -1. With duplicate names the later ones cannot be
// reached by name.
int Animator::FindState(std::string_view name) const
{
    for (std::size_t i = 0; i < states().size(); ++i) {
        if (states()[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Animator::HasState(std::string_view name) const { return FindState(name) >= 0; }

void Animator::Awake()
{
    // Must come before Enter, which samples the clip at once and would overwrite the values that
    // Rebind is to restore.
    CapturePose();
    if (m_current < 0 && !states().empty()) {
        // An unknown default state gives -1, which max turns into 0, so the first state is used.
        Enter(std::max(0, FindState(m_defaultState)), 0.0f);
    }
}

void Animator::OnEnable()
{
    // The first enabling skips this, as OnDisable has not run yet. Unlike Rebind, the restart does
    // not write the captured pose back, so properties the default state's clip does not animate
    // keep their last values.
    if (m_wasDisabled && !keepStateOnDisable && !states().empty()) {
        for (Parameter& p : m_parameters) {
            p.value = p.defaultValue;
        }
        Enter(std::max(0, FindState(m_defaultState)), 0.0f);
    }
    m_wasDisabled = false;
}

void Animator::OnDisable() { m_wasDisabled = true; }

// The component's speed is applied here and the state's own in Evaluate, so they multiply: a frame
// of 0.02 s at speed 2 in a state of speed 0.5 moves the clip by 0.02 s.
void Animator::Update() { Evaluate((unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed); }

GameObject* Animator::Resolve(const std::string& path)
{
    if (path.empty()) {
        return &gameObject();
    }
    Transform* t = transform().Find(path);
    if (!t) {
        spdlog::error("Animator on {}: no child {} to animate", name(), path);
        return nullptr;
    }
    return &t->gameObject();
}

// Records the starting value of each property that the states' clips animate, one entry per object
// and property. It runs once, so only states present by then are covered.
void Animator::CapturePose()
{
    if (m_poseCaptured) {
        return;
    }
    m_poseCaptured = true;
    for (const State& s : states()) {
        if (!s.clip) {
            continue;
        }
        for (const AnimationClip::Track& track : s.clip->tracks) {
            GameObject* target = Resolve(track.path);
            if (!target) {
                continue;
            }
            bool known = false;
            for (Pose& p : m_pose) {
                if (p.target.Get() == target && p.property == track.property) {
                    // Tracks of the same property merge their channels: localScale.x (mask 1) and
                    // localScale.y (mask 2) give mask 3. The value need not be read again, since
                    // the first Read took all four channels and nothing has been written since.
                    p.mask |= track.mask;
                    known = true;
                }
            }
            glm::vec4 value;
            if (!known && AnimationClip::Read(*target, track.property, value)) {
                m_pose.push_back(Pose{target, track.property, track.mask, value});
            }
        }
    }
}

// Makes a state current at a fraction of its clip: 0.5 of a 2 s clip starts at 1 s, and a negative
// fraction at 0. The index must be valid. Entering the state that is already current restarts it.
void Animator::Enter(int state, float normalizedTime)
{
    m_current = state;
    const State& s = states()[static_cast<std::size_t>(state)];
    const float length = s.clip ? s.clip->length : 0.0f;
    m_time = std::max(0.0f, normalizedTime) * length;
    m_ended = false;
    // Tells the next step to include events lying exactly at the start time, and tells a running
    // Evaluate or FireEvents that a handler has entered a state, even the same one.
    m_fresh = true;
    // Paths are resolved once per entry so that Sample need not search the hierarchy each frame. A
    // binding points into the clip's tracks, which stay alive through the state's shared pointer.
    // Tracks whose object is not found are left out.
    m_bindings.clear();
    if (s.clip) {
        for (const AnimationClip::Track& track : s.clip->tracks) {
            if (GameObject* target = Resolve(track.path)) {
                m_bindings.push_back(Binding{target, &track});
            }
        }
    }
    // Shows the first pose now instead of leaving the old state's pose up until the next Update.
    Sample(m_time);
}

void Animator::Sample(float time)
{
    if (m_current < 0) {
        return;
    }
    const State& s = states()[static_cast<std::size_t>(m_current)];
    if (!s.clip) {
        return;
    }
    const float length = s.clip->length;
    float t = time;
    // A looping clip wraps, so 2.5 s in a 1 s clip samples 0.5 s, while others hold their last
    // pose. The check on the length also keeps fmod from dividing by zero, which would give NaN.
    if (length > 0.0f) {
        t = s.clip->loop ? std::fmod(time, length) : std::min(time, length);
    }
    for (const Binding& b : m_bindings) {
        if (GameObject* target = b.target.Get()) {
            AnimationClip::Write(*target, b.track->property, b.track->mask, AnimationClip::Sample(*b.track, t));
        }
    }
}

bool Animator::Play(std::string_view state, float normalizedTime)
{
    const int index = FindState(state);
    if (index < 0) {
        spdlog::error("Animator on {}: no state {}", name(), state);
        return false;
    }
    Enter(index, normalizedTime);
    return true;
}

void Animator::SetBool(std::string_view n, bool value)
{
    if (Parameter* p = Find(n)) {
        p->value = value ? 1.0f : 0.0f;
    } else {
        spdlog::warn("Animator on {}: no parameter {}", name(), n);
    }
}

bool Animator::GetBool(std::string_view n) const
{
    const Parameter* p = Find(n);
    return p && p->value != 0.0f;
}

// A trigger is a parameter set to 1. It stays set until a transition that tests it is taken,
// ResetTrigger clears it or the parameters return to their defaults, so it can be set well before
// it is needed.
void Animator::SetTrigger(std::string_view n) { SetBool(n, true); }

void Animator::ResetTrigger(std::string_view n) { SetBool(n, false); }

void Animator::SetFloat(std::string_view n, float value)
{
    if (Parameter* p = Find(n)) {
        p->value = value;
    } else {
        spdlog::warn("Animator on {}: no parameter {}", name(), n);
    }
}

float Animator::GetFloat(std::string_view n) const
{
    const Parameter* p = Find(n);
    return p ? p->value : 0.0f;
}

void Animator::SetInteger(std::string_view n, int value) { SetFloat(n, static_cast<float>(value)); }

int Animator::GetInteger(std::string_view n) const { return static_cast<int>(std::lround(GetFloat(n))); }

const std::string& Animator::GetCurrentState() const
{
    static const std::string NONE;
    return m_current < 0 ? NONE : states()[static_cast<std::size_t>(m_current)].name;
}

// Not wrapped for loops: 2.5 s into a 1 s clip gives 2.5. A state without a clip, or with one of
// zero length, counts as finished and gives 1.
float Animator::normalizedTime() const
{
    if (m_current < 0) {
        return 0.0f;
    }
    const State& s = states()[static_cast<std::size_t>(m_current)];
    return s.clip && s.clip->length > 0.0f ? m_time / s.clip->length : 1.0f;
}

bool Animator::IsPlaying() const
{
    if (m_current < 0) {
        return false;
    }
    const State& s = states()[static_cast<std::size_t>(m_current)];
    return s.clip && (s.clip->loop || !m_ended);
}

void Animator::Rebind()
{
    // The pose goes back before Enter, whose sample then lays the default state's first frame over
    // it. The other order would wipe that frame out.
    for (const Pose& p : m_pose) {
        if (GameObject* target = p.target.Get()) {
            AnimationClip::Write(*target, p.property, p.mask, p.value);
        }
    }
    for (Parameter& p : m_parameters) {
        p.value = p.defaultValue;
    }
    if (!states().empty()) {
        Enter(std::max(0, FindState(m_defaultState)), 0.0f);
    }
}

// True when the exit time has been reached and all the conditions pass. As normalizedTime keeps
// growing over loops, an exit time of 0.5 on a looping clip holds from the first half on, not only
// in the second half of each loop.
bool Animator::Holds(const Transition& t) const
{
    // Without conditions a transition waits for the end of the state.
    const std::optional<float> exit = t.conditions.empty() && !t.exitTime ? std::optional<float>(1.0f) : t.exitTime;
    if (exit && normalizedTime() < *exit) {
        return false;
    }
    for (const Condition& c : t.conditions) {
        const Parameter* p = Find(c.parameter);
        if (!p) {
            return false;
        }
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If: ok = p->value != 0.0f; break;
        case ConditionMode::IfNot: ok = p->value == 0.0f; break;
        case ConditionMode::Greater: ok = p->value > c.threshold; break;
        case ConditionMode::Less: ok = p->value < c.threshold; break;
        case ConditionMode::Equals: ok = p->value == c.threshold; break;
        case ConditionMode::NotEqual: ok = p->value != c.threshold; break;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Takes at most one transition per step, the first that holds in the order written. Those from any
// state are tried before the current state's own and so win when both hold.
bool Animator::TryTransitions()
{
    if (m_current < 0) {
        return false;
    }
    auto take = [this](const Transition& t) {
        const int target = FindState(t.to);
        // The target is checked first, so a transition to an unknown state is passed over without
        // using up its triggers.
        if (target < 0 || !Holds(t)) {
            return false;
        }
        // Only the triggers tested by the transition taken are cleared; others stay set for later
        // steps.
        for (const Condition& c : t.conditions) {
            if (Parameter* p = Find(c.parameter); p && p->type == ParameterType::Trigger) {
                p->value = 0.0f;
            }
        }
        Enter(target, 0.0f);
        return true;
    };
    for (const Transition& t : m_graph->anyState) {
        if (take(t)) {
            return true;
        }
    }
    // A copy of the index: Enter replaces the current state.
    const std::size_t current = static_cast<std::size_t>(m_current);
    for (const Transition& t : states()[current].transitions) {
        if (take(t)) {
            return true;
        }
    }
    return false;
}

// Fires the current clip's events with times after from and up to and including to, so an event on
// the border of two steps is not repeated by the second. With includeFrom the start counts too,
// which lets an event at 0 be heard on a state's first step. Time running backwards fires nothing.
void Animator::FireEvents(float from, float to, bool includeFrom)
{
    const State& s = states()[static_cast<std::size_t>(m_current)];
    if (!s.clip || s.clip->events.empty() || to < from) {
        return;
    }
    const float length = s.clip->length;
    const int state = m_current;
    auto fire = [&](float a, float b, bool closedStart) {
        for (const AnimationClip::Event& e : s.clip->events) {
            if ((e.time > a || (closedStart && e.time == a)) && e.time <= b) {
                const std::shared_ptr<bool> alive = LifetimeToken();
                onEvent.Invoke(e.name);
                for (const auto& c : gameObject().components()) {
                    if (auto* r = dynamic_cast<IAnimationEventReceiver*>(c.get()); r && c->isActiveAndEnabled()) {
                        r->OnAnimationEvent(e.name);
                    }
                }
                // m_fresh was cleared before the events were fired, so finding it set means a
                // handler entered a state, even if the index is the same. The remaining events of
                // the old run are then dropped.
                if (!*alive || m_current != state || m_fresh) {
                    return false;  // a listener moved the animator on
                }
            }
        }
        return true;
    };
    if (!s.clip->loop || length <= 0.0f) {
        // The end is cut to the clip's length. Once the time has passed it, from lies beyond that
        // end and nothing more fires.
        fire(from, std::min(to, std::max(length, 0.0f)), includeFrom);
        return;
    }
    // Splits the step by loops and maps each part to clip time. From 0.9 to 2.2 with length 1
    // covers loops 0 to 2: after 0.9 up to 1, then 0 to 1, then 0 to 0.2.
    int loop = static_cast<int>(std::floor(from / length));
    const int last = static_cast<int>(std::floor(to / length));
    for (int n = 0; loop <= last && n < MAX_LOOPS_PER_STEP; ++loop, ++n) {
        const float base = static_cast<float>(loop) * length;
        const float a = std::max(from, base) - base;
        const float b = std::min(to, base + length) - base;
        if (!fire(a, b, includeFrom || a == 0.0f)) {
            return;
        }
        includeFrom = false;
    }
}

// Negative or zero seconds are accepted; the time is moved as given.
void Animator::Evaluate(float seconds)
{
    if (m_current < 0) {
        if (states().empty()) {
            return;
        }
        // Reached when states were added only after Awake had found none.
        Enter(std::max(0, FindState(m_defaultState)), 0.0f);
    }
    const int state = m_current;
    const State& s = states()[static_cast<std::size_t>(state)];
    const float from = m_time;
    m_time += seconds * s.speed;
    const bool fresh = m_fresh;
    // Cleared before any handler runs, so that an Enter made by one is seen as a new mark.
    m_fresh = false;
    FireEvents(from, m_time, fresh);
    if (m_current != state || m_fresh) {
        return;  // an event handler played another state
    }
    // Sampled before onStateEnd, so its listeners find the object in the clip's final pose.
    Sample(m_time);
    const float length = s.clip ? s.clip->length : 0.0f;
    const bool looping = s.clip && s.clip->loop && length > 0.0f;
    // m_ended lets the end be told once per entry, though the time runs on past it. A state
    // without a clip has length 0 and so ends on its first forward step, as does a looping clip of
    // zero length.
    if (!looping && !m_ended && m_time >= length) {
        m_ended = true;
        // A local copy of the token can still be read if a listener destroys this animator, so it
        // has to be tested before any member is touched.
        const std::shared_ptr<bool> alive = LifetimeToken();
        onStateEnd.Invoke(s.name);
        if (!*alive || m_current != state || m_fresh) {
            return;
        }
    }
    // Tested last, so exit times see this step's time. The new state starts at 0 and the excess is
    // dropped: a 1 s clip left at 1.03 s does not start the next one at 0.03 s.
    TryTransitions();
}

}  // namespace eng
