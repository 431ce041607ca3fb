#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Ease.h"

namespace eng {

class GameObject;

// Keyframed tracks of an animation, authored as JSON:
//   {"length": 1.0, "loop": false,
//    "tracks": [{"path": "Child/Icon", "property": "localScale", "keys": [[0, 0], [0.25, 1.2], [0.5, 1]],
//                "ease": "OutQuad"}, ...],
//    "events": [{"time": 0.5, "name": "AniOver"}]}
// Properties: localPosition, localScale, localEulerAngles (degrees), anchoredPosition, sizeDelta, alpha,
// color, fillAmount, active; one component with a suffix (localPosition.y, color.w). Key values are
// numbers, arrays or colour strings; a plain number scales uniformly. Keys interpolate with the track's
// ease (Linear by default) or, with "interpolation": "step", hold until the next key (active always does).
// The length defaults to the last key.
class AnimationClip {
public:
    enum class Property { LocalPosition, LocalScale, LocalEulerAngles, AnchoredPosition, SizeDelta, Alpha, Color,
                          FillAmount, Active };
    struct Key {
        float time = 0.0f;
        glm::vec4 value{0.0f};
    };
    struct Track {
        std::string path;
        Property property = Property::LocalPosition;
        unsigned mask = 0;  // channels written: bit 0 x .. bit 3 w
        bool step = false;
        Ease ease = Ease::Linear;
        std::vector<Key> keys;
    };
    struct Event {
        float time = 0.0f;
        std::string name;
    };

    std::string name;
    float length = 0.0f;
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<Event> events;

    // Null with a message on a clip that cannot be read; bad tracks are reported and left out.
    static std::shared_ptr<const AnimationClip> FromJson(const nlohmann::json& json, std::string name);
    static glm::vec4 Sample(const Track& track, float time);

    // The property on an object, as four channels.
    static bool Read(GameObject& target, Property property, glm::vec4& out);
    // Writes the channels in the mask, keeping the others.
    static void Write(GameObject& target, Property property, unsigned mask, glm::vec4 value);
};

}  // namespace eng
