/*
 * Keeps a label's text in step with the current language. Awake settles the key and registers for
 * language changes, Show looks the key up and writes the result, and Assign swaps in a new key and
 * values at run time.
 */
#include "UI/Framework/LangProxy.h"

#include <span>

#include "Data/RefLanguage.h"
#include "engine/core/GameObject.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIJson.h"
#include "Frame/Send.h"

ENG_REGISTER_COMPONENT(LangProxy)

void LangProxy::Load(const nlohmann::json& settings)
{
    Component::Load(settings);
    key = eng::UIJson::String(settings, "key", key);
}

void LangProxy::Awake()
{
    txt = gameObject().GetComponent<eng::Label>();
    if (!txt) {
        return;
    }
    // Assign may run before Awake; isDynamic then keeps the authored key from replacing the
    // assigned one.
    if (!isDynamic) {
        // Without a key in the settings, the label's authored text is the key, so it must be read
        // before Show overwrites it.
        langKey = key.empty() ? txt->text() : key;
        Show();
    }
    Send::RegisterMsg(SendType::LangChange, BroadcastCallBack(this, &LangProxy::OnLangChange));
    m_listening = true;
}

void LangProxy::OnEnable() { Show(); }

void LangProxy::OnDestroy()
{
    // The bus keeps a plain pointer to us: a destroyed label must not be called on the next change.
    if (m_listening) {
        Send::UnregisterMsg(SendType::LangChange, BroadcastCallBack(this, &LangProxy::OnLangChange));
        m_listening = false;
    }
}

void LangProxy::Assign(std::string_view newKey, std::optional<std::vector<std::string>> values)
{
    langKey = std::string(newKey);
    langValue = std::move(values);
    isDynamic = true;
    Show();
}

void LangProxy::OnLangChange(const SendArgs& /*objs*/)
{
    const std::string_view font = FontLanguageOf(RefLanguage::CurrentLanguage());
    // Each listening proxy runs this on a change, so the comparison avoids setting the same font
    // language again. It comes before the active check, so a disabled proxy can switch the font
    // too; its text waits for OnEnable.
    if (eng::FontLibrary::Language() != font) {
        eng::FontLibrary::SetLanguage(font);
    }
    if (isActiveAndEnabled()) {
        Show();
    }
}

eng::Label* LangProxy::Text()
{
    // Assign can get here before Awake has found the label.
    if (!txt) {
        txt = gameObject().GetComponent<eng::Label>();
    }
    return txt.Get();
}

void LangProxy::Show()
{
    eng::Label* label = Text();
    if (!label) {
        return;
    }
    // An empty list still takes the parameter path; only nullopt selects the plain lookup.
    if (langValue) {
        label->SetText(RefLanguage::GetValueParam(langKey, std::span<const std::string>(*langValue)));
    } else {
        label->SetText(RefLanguage::GetValue(langKey));
    }
}

std::string_view LangProxy::FontLanguageOf(SystemLanguage language)
{
    switch (language) {
    case SystemLanguage::ChineseSimplified: return "CN";
    case SystemLanguage::ChineseTraditional: return "ZH_TW";
    case SystemLanguage::Japanese: return "JA";
    case SystemLanguage::Korean: return "KO";
    case SystemLanguage::Thai: return "TH";
    case SystemLanguage::German: return "DE";
    case SystemLanguage::Spanish: return "ES";
    case SystemLanguage::French: return "FR";
    case SystemLanguage::Indonesian: return "ID";
    case SystemLanguage::Italian: return "IT";
    case SystemLanguage::Portuguese: return "PT";
    case SystemLanguage::Russian: return "RU";
    case SystemLanguage::Turkish: return "TR";
    case SystemLanguage::Vietnamese: return "VI";
    default: return "Key";
    }
}
