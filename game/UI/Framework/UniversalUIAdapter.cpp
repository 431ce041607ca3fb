/*
 * Looks up the two adapters on its own object at Awake and runs them again when focus returns;
 * Awake itself applies nothing.
 */
#include "UI/Framework/UniversalUIAdapter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UIJson.h"
#include "UI/Framework/SafeAreaAdapter.h"
#include "UI/Framework/UIResolutionAdapter.h"

ENG_REGISTER_COMPONENT(SafeAreaPlugin::UniversalUIAdapter)

namespace SafeAreaPlugin {

void UniversalUIAdapter::Load(const nlohmann::json& s)
{
    adaptOnAwake = eng::UIJson::Bool(s, "adaptOnAwake", adaptOnAwake);
    adaptOnApplicationFocus = eng::UIJson::Bool(s, "adaptOnApplicationFocus", adaptOnApplicationFocus);
}

void UniversalUIAdapter::Awake()
{
    // With this off, the references stay empty until InitializeAdapters is called, and
    // ApplyAllAdaptations does nothing until then.
    if (adaptOnAwake) {
        InitializeAdapters();
    }
}

void UniversalUIAdapter::InitializeAdapters()
{
    // An adapter already found is kept; a missing one is looked for again on the next call.
    if (!safeAreaAdapter) {
        safeAreaAdapter = gameObject().GetComponent<SafeAreaAdapter>();
    }
    if (!resolutionAdapter) {
        resolutionAdapter = gameObject().GetComponent<UIResolutionAdapter>();
    }
}

void UniversalUIAdapter::OnApplicationFocus(bool hasFocus)
{
    if (hasFocus && adaptOnApplicationFocus) {
        ApplyAllAdaptations();
    }
}

void UniversalUIAdapter::ApplyAllAdaptations()
{
    // The resolution goes first, so the safe area is applied after the scaler has its new
    // settings.
    if (resolutionAdapter) {
        resolutionAdapter->ApplyResolutionAdaptation();
    }
    if (safeAreaAdapter) {
        safeAreaAdapter->ApplySafeArea();
    }
}

void UniversalUIAdapter::TestApplyAllAdaptations()
{
    InitializeAdapters();
    ApplyAllAdaptations();
}

}  // namespace SafeAreaPlugin
