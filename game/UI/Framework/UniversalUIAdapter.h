#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace SafeAreaPlugin {

class SafeAreaAdapter;
class UIResolutionAdapter;

// Applies the resolution adapter and then the safe-area adapter of its object again whenever the
// application comes back to the front.
// Prefab settings: adaptOnAwake, adaptOnApplicationFocus.
class UniversalUIAdapter : public eng::Component {
    ENG_COMPONENT("UniversalUIAdapter")

public:
    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    void OnApplicationFocus(bool hasFocus) override;

    void InitializeAdapters();
    void ApplyAllAdaptations();
    void TestApplyAllAdaptations();

    bool adaptOnAwake = true;
    bool adaptOnApplicationFocus = true;

private:
    eng::Ref<SafeAreaAdapter> safeAreaAdapter;
    eng::Ref<UIResolutionAdapter> resolutionAdapter;
};

}  // namespace SafeAreaPlugin
