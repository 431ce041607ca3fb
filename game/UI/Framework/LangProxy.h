#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "Meta/SystemLanguage.h"

namespace eng {
class Label;
}

// Keeps the label on its object in the current language: it remembers the key (and format arguments)
// and sets the label again on every LangChange. An authored label whose text is a key translates itself.
// Prefab settings: key.
class LangProxy : public eng::Component {
    ENG_COMPONENT("LangProxy")

public:
    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Code has chosen the key (Util.SetText / SetTextFormat): remembered and shown at once.
    void Assign(std::string_view newKey, std::optional<std::vector<std::string>> values);

    void OnLangChange(const SendArgs& objs);

    const std::string& LangKey() const { return langKey; }
    const std::optional<std::vector<std::string>>& LangValue() const { return langValue; }
    bool IsDynamic() const { return isDynamic; }

    // The font catalogue's name for a language's column ("JA", "ZH_TW"; "Key" for English and the rest).
    static std::string_view FontLanguageOf(SystemLanguage language);

    std::string key;

private:
    void Show();
    eng::Label* Text();

    std::string langKey;
    std::optional<std::vector<std::string>> langValue;
    bool isDynamic = false;
    eng::Ref<eng::Label> txt;
    bool m_listening = false;
};
