#pragma once

namespace eng {

class Component;

// Anything whose opacity can be faded: images, labels, alpha groups.
class IAlphaTarget {
public:
    virtual ~IAlphaTarget() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
    // The component that shows this alpha, if any: its fades target its object (kill by object) and end
    // silently once it is destroyed.
    virtual Component* AlphaComponent() { return nullptr; }
};

}  // namespace eng
