/*
 * Turns clip JSON into tracks of time-sorted keys and carries values between those tracks and a
 * game object. FromJson builds the clip through ReadTrack, which also works out the mask of
 * channels a track drives. For playback, Sample gives a track's value at a time as a vec4, and
 * Write puts the masked channels on a target, calling Read first for the rest. Finding the object
 * for a track's path and wrapping time for a looping clip are left to the caller.
 */
#include "engine/ui/AnimationClip.h"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

namespace {

// Ties a JSON property name to its enum value and to how many leading channels of a vec4 it uses.
// That count bounds the channel suffixes a track may name and gives its default mask.
struct PropertyName {
    std::string_view name;
    AnimationClip::Property property;
    int channels;
};

constexpr PropertyName PROPERTIES[] = {
    {"localPosition", AnimationClip::Property::LocalPosition, 3},
    {"localScale", AnimationClip::Property::LocalScale, 3},
    {"localEulerAngles", AnimationClip::Property::LocalEulerAngles, 3},
    {"anchoredPosition", AnimationClip::Property::AnchoredPosition, 2},
    {"sizeDelta", AnimationClip::Property::SizeDelta, 2},
    {"alpha", AnimationClip::Property::Alpha, 1},
    {"color", AnimationClip::Property::Color, 4},
    {"fillAmount", AnimationClip::Property::FillAmount, 1},
    {"active", AnimationClip::Property::Active, 1},
};

constexpr std::pair<std::string_view, Ease> EASES[] = {
    {"Linear", Ease::Linear},       {"InQuad", Ease::InQuad},       {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad}, {"InSine", Ease::InSine},       {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine}, {"InCirc", Ease::InCirc},       {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc}, {"InCubic", Ease::InCubic},     {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"OutBack", Ease::OutBack},   {"InBack", Ease::InBack},
    {"OutElastic", Ease::OutElastic}, {"InElastic", Ease::InElastic}, {"OutBounce", Ease::OutBounce},
};

// A key's value and how many channels it gave; 0 when it is not a value.
int ReadValue(const nlohmann::json& v, glm::vec4& out)
{
    if (v.is_number()) {
        // A lone number fills all four channels, so a localScale key of 1.5 scales x, y and z
        // alike.
        out = glm::vec4(v.get<float>());
        return 1;
    }
    if (v.is_boolean()) {
        out = glm::vec4(v.get<bool>() ? 1.0f : 0.0f);
        return 1;
    }
    if (v.is_string()) {
        if (const auto c = UIJson::ParseColour(v.get<std::string>())) {
            out = *c;
            return 4;
        }
        return 0;
    }
    // Channels an array does not give stay 0; the returned count lets ReadTrack leave them out of
    // the mask.
    if (v.is_array() && !v.empty() && v.size() <= 4) {
        out = glm::vec4(0.0f);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) {
                return 0;
            }
            out[static_cast<int>(i)] = v[i].get<float>();
        }
        return static_cast<int>(v.size());
    }
    return 0;
}

// Fills track from one JSON object, or returns false with the reason in error. The track may be
// half filled by then, so the caller must drop it.
bool ReadTrack(const nlohmann::json& j, AnimationClip::Track& track, std::string& error)
{
    if (!j.is_object()) {
        error = "a track is not an object";
        return false;
    }
    track.path = j.value("path", std::string());
    std::string property = j.value("property", std::string());
    int channel = -1;
    // A suffix picks a single channel: "localPosition.y" becomes property "localPosition" with
    // channel 1. Without a suffix, channel stays -1, meaning the whole property.
    if (const auto dot = property.find('.'); dot != std::string::npos) {
        static constexpr std::string_view AXES = "xyzw";
        const std::string suffix = property.substr(dot + 1);
        // A letter outside xyzw makes find return npos, which the cast turns into -1, so it is
        // refused below just like a suffix of the wrong length.
        channel = suffix.size() == 1 ? static_cast<int>(AXES.find(suffix[0])) : -1;
        property.resize(dot);
        if (channel < 0) {
            error = "unknown channel ." + suffix;
            return false;
        }
    }
    const PropertyName* found = nullptr;
    for (const PropertyName& p : PROPERTIES) {
        if (p.name == property) {
            found = &p;
        }
    }
    if (!found) {
        error = "unknown property \"" + property + "\"";
        return false;
    }
    track.property = found->property;
    // "sizeDelta.z" fails here: channel 2 on a property with channels 0 and 1. The -1 of a
    // whole-property track passes.
    if (channel >= found->channels) {
        error = "no such channel on " + property;
        return false;
    }
    // Active is on or off, so it is stepped whatever the JSON asks for.
    track.step = j.value("interpolation", std::string()) == "step" || track.property == AnimationClip::Property::Active;
    track.ease = UIJson::Enum<Ease>(j, "ease", EASES, Ease::Linear);
    const auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array() || keys->empty()) {
        error = "a track without keys";
        return false;
    }
    // Starts at the property's full width and shrinks to the shortest key that gave several
    // channels. With keys [10, 20] and [1, 2, 3] on localPosition it ends at 2, and z is left to
    // the object.
    int channels = found->channels;
    for (const nlohmann::json& k : *keys) {
        AnimationClip::Key key;
        const nlohmann::json* value = nullptr;
        if (k.is_array() && k.size() == 2 && k[0].is_number()) {
            key.time = k[0].get<float>();
            value = &k[1];
        } else if (k.is_object() && k.contains("time") && k.contains("value") && k["time"].is_number()) {
            key.time = k["time"].get<float>();
            value = &k["value"];
        } else {
            error = "a key is neither [time, value] nor {time, value}";
            return false;
        }
        glm::vec4 v;
        const int given = ReadValue(*value, v);
        if (given == 0) {
            error = "a key value is not a number, an array or a colour";
            return false;
        }
        // A single-channel track takes the value's first component and moves it to its own slot,
        // where the mask will look for it.
        if (channel >= 0) {
            glm::vec4 placed(0.0f);
            placed[channel] = v.x;
            // Single values are not counted, as one number is meant for every channel and must not
            // narrow the track.
            v = placed;
        } else if (given > 1) {
            channels = std::min(channels, given);
        }
        key.value = v;
        track.keys.push_back(key);
    }
    // Sample's binary search needs the keys in time order. The sort is stable, so keys sharing a
    // time keep their written order and the later one wins after the jump.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const AnimationClip::Key& a, const AnimationClip::Key& b) { return a.time < b.time; });
    // One bit per driven channel: ".y" gives 2, a whole three-channel property gives 7.
    track.mask = channel >= 0 ? (1u << channel) : (1u << channels) - 1u;
    return true;
}

}  // namespace

// Returns null only when the JSON is not an object. A track that cannot be read is logged and left
// out while the rest of the clip loads; an event without a string name is passed over silently.
std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, std::string clipName)
{
    if (!j.is_object()) {
        spdlog::error("Animation clip {}: not an object", clipName);
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(clipName);
    clip->loop = UIJson::Bool(j, "loop", false);
    float lastKey = 0.0f;
    if (const auto tracks = j.find("tracks"); tracks != j.end() && tracks->is_array()) {
        for (const nlohmann::json& t : *tracks) {
            Track track;
            std::string error;
            if (!ReadTrack(t, track, error)) {
                spdlog::error("Animation clip {}: track left out: {}", clip->name, error);
                continue;
            }
            // ReadTrack accepts no track without keys and leaves them sorted, so back() exists and
            // is the latest.
            lastKey = std::max(lastKey, track.keys.back().time);
            clip->tracks.push_back(std::move(track));
        }
    }
    if (const auto events = j.find("events"); events != j.end() && events->is_array()) {
        for (const nlohmann::json& e : *events) {
            if (e.is_object() && e.contains("name") && e["name"].is_string()) {
                clip->events.push_back(Event{UIJson::Float(e, "time", 0.0f), e["name"].get<std::string>()});
            }
        }
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
    }
    // Without a written length the clip ends at its last key. Events do not stretch it: keys up to
    // 2 seconds and an event at 3 give a length of 2.
    clip->length = std::max(0.0f, UIJson::Float(j, "length", lastKey));
    return clip;
}

// Holds the first value before the first key and the last value after the last. In between it
// blends the two neighbouring keys: with 10 at 0 s and 30 at 2 s, a Linear ease at 0.5 s has t =
// 0.25 and gives 15.
glm::vec4 AnimationClip::Sample(const Track& track, float time)
{
    const auto& keys = track.keys;
    if (keys.empty()) {
        return glm::vec4(0.0f);
    }
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    if (time >= keys.back().time) {
        return keys.back().value;
    }
    // Finds the first key strictly later than time. The two range checks above ensure there is one
    // and that another key comes before it.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    // A stepped track keeps the earlier value until the next key's time is reached. The time test
    // also keeps the division below from a zero span.
    if (track.step || b.time <= a.time) {
        return a.value;
    }
    const float t = EaseValue(track.ease, (time - a.time) / (b.time - a.time));
    // t is not clamped, so an ease that overshoots, such as OutBack, carries the value beyond b
    // for a while.
    return a.value + (b.value - a.value) * t;
}

// Gives the property's present value, with unused channels filled in, or false when the target
// lacks the component that holds it. Write depends on that false to know it has nothing to set.
bool AnimationClip::Read(GameObject& target, Property property, glm::vec4& out)
{
    Transform& t = target.transform();
    switch (property) {
    case Property::LocalPosition: out = glm::vec4(t.localPosition(), 0.0f); return true;
    case Property::LocalScale: out = glm::vec4(t.localScale(), 0.0f); return true;
    case Property::LocalEulerAngles: out = glm::vec4(t.localEulerAngles(), 0.0f); return true;
    case Property::AnchoredPosition:
    case Property::SizeDelta: {
        const RectTransform* rt = target.GetComponent<RectTransform>();
        if (!rt) {
            return false;
        }
        const glm::vec2 v = property == Property::SizeDelta ? rt->sizeDelta() : rt->anchoredPosition();
        out = glm::vec4(v, 0.0f, 0.0f);
        return true;
    }
    case Property::Alpha:
        // An AlphaGroup takes precedence over a Graphic on the same object. Write must choose in
        // the same order, or it would compare against one component and change the other.
        if (const AlphaGroup* g = target.GetComponent<AlphaGroup>()) {
            out = glm::vec4(g->alpha);
            return true;
        }
        if (const Graphic* g = target.GetComponent<Graphic>()) {
            out = glm::vec4(g->GetAlpha());
            return true;
        }
        return false;
    case Property::Color:
        if (const Graphic* g = target.GetComponent<Graphic>()) {
            out = g->color();
            return true;
        }
        return false;
    case Property::FillAmount:
        if (const Image* i = target.GetComponent<Image>()) {
            out = glm::vec4(i->fillAmount());
            return true;
        }
        return false;
    case Property::Active: out = glm::vec4(target.activeSelf() ? 1.0f : 0.0f); return true;
    }
    return false;
}

// Changes only the channels in mask: with mask 2 and a value whose y is 5, a position of (1, 2, 3)
// becomes (1, 5, 3). Separate tracks for x and y can thus drive one property without undoing each
// other.
void AnimationClip::Write(GameObject& target, Property property, unsigned mask, glm::vec4 value)
{
    glm::vec4 current;
    // Also proves that the needed component exists, which is why the cases below use
    // GetComponent's result without testing it.
    if (!Read(target, property, current)) {
        return;
    }
    const glm::vec4 before = current;
    for (int i = 0; i < 4; ++i) {
        if (mask & (1u << i)) {
            current[i] = value[i];
        }
    }
    if (current == before) {
        return;  // a held key moves nothing (and marks nothing as moved)
    }
    Transform& t = target.transform();
    switch (property) {
    case Property::LocalPosition: t.SetLocalPosition(glm::vec3(current)); break;
    case Property::LocalScale: t.SetLocalScale(glm::vec3(current)); break;
    case Property::LocalEulerAngles: t.SetLocalEulerAngles(glm::vec3(current)); break;
    case Property::AnchoredPosition:
        target.GetComponent<RectTransform>()->SetAnchoredPosition({current.x, current.y});
        break;
    case Property::SizeDelta: target.GetComponent<RectTransform>()->SetSizeDelta({current.x, current.y}); break;
    case Property::Alpha:
        if (AlphaGroup* g = target.GetComponent<AlphaGroup>()) {
            g->alpha = current.x;
        } else if (Graphic* gr = target.GetComponent<Graphic>()) {
            gr->SetAlpha(current.x);
        }
        break;
    case Property::Color: target.GetComponent<Graphic>()->SetColor(current); break;
    case Property::FillAmount: target.GetComponent<Image>()->SetFillAmount(current.x); break;
    // Stepped values are 0 or 1 when the keys are booleans; for other numbers, anything above 0.5
    // counts as active.
    case Property::Active: target.SetActive(current.x > 0.5f); break;
    }
}

}  // namespace eng
