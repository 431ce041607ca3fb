/*
 * Shows a sample line for each entry of LanguageMgr::LANGUAGES and wires four buttons to the tip,
 * the mask, the loading window and the language switch. The rows are built once in InitCtrl, each
 * with its own language's font, so they do not follow the current language. The language button's
 * caption does: it is redrawn in InitMsg and on every LangChange. Button listeners are kept with
 * their ids from InitMsg until ClearMsg removes them.
 */
#include "UI/Showcase/ShowcaseWindow.h"

#include <string>

#include <spdlog/spdlog.h>

#include "Data/RefLanguage.h"
#include "Data/Util.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "Frame/Send.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SoundMgr.h"
#include "UI/Framework/LangProxy.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/QZMsgTipWindow.h"
#include "UI/Showcase/Showcase.h"

ENG_REGISTER_COMPONENT(ShowcaseWindow)

namespace {

constexpr float ROW_HEIGHT = 46.0f;

// Creates a label stretched between two anchors, which are fractions of the parent, with the
// offsets insetting it from them. It takes no raycasts, so it cannot catch taps meant for
// something else, and it stays on one line and shrinks or grows between sizes 14 and 26 to fit.
eng::Label& AddRowLabel(eng::Transform& parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                        glm::vec2 offsetMin, glm::vec2 offsetMax, eng::TextAnchor align, glm::vec4 colour)
{
    eng::GameObject* go = eng::GameObject::Create(name, &parent);
    auto* rt = go->AddComponent<eng::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetOffsetMin(offsetMin);
    rt->SetOffsetMax(offsetMax);
    auto* label = go->AddComponent<eng::Label>();
    label->SetAlignment(align);
    label->SetColor(colour);
    label->SetRaycastTarget(false);
    label->SetWrap(false);
    label->SetBestFit(true, 14.0f, 26.0f);
    return *label;
}

}  // namespace

void ShowcaseWindow::InitCtrl()
{
    txtLevel = Util::GetChildControl<eng::Label>(&gameObject(), "Root/Title/txtLevel");
    txtLanguage = Util::GetChildControl<eng::Label>(&gameObject(), "Root/Buttons/Btn_Language/txtLanguage");
    BuildSamples();
    ShowTransitions();
}

// Stacks the rows downwards from the top edge. Both vertical anchors sit at 1, so offsets below
// the top are negative: the first row spans 0 to -46, the second -46 to -92. Within a row the name
// takes the left 30 percent, less a gap of 8, and the sample takes the rest.
void ShowcaseWindow::BuildSamples()
{
    eng::Transform* samples = transform().Find("Root/Panel/Samples");
    if (!samples) {
        spdlog::error("ShowcaseWindow: Root/Panel/Samples is missing");
        return;
    }
    const glm::vec4 nameColour(0.35f, 0.55f, 0.20f, 1.0f);
    const glm::vec4 textColour(0.30f, 0.20f, 0.12f, 1.0f);
    float top = 0.0f;
    for (const LanguageMgr::Language& language : LanguageMgr::LANGUAGES) {
        const std::string code(LangProxy::FontLanguageOf(language.number));
        eng::GameObject* row = eng::GameObject::Create("Row_" + code, samples);
        auto* rowRect = row->AddComponent<eng::RectTransform>();
        rowRect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        rowRect->SetOffsetMin({0.0f, -top - ROW_HEIGHT});
        rowRect->SetOffsetMax({0.0f, -top});
        top += ROW_HEIGHT;

        eng::Label& name = AddRowLabel(row->transform(), "txtName", {0.0f, 0.0f}, {0.3f, 1.0f}, {0.0f, 0.0f},
                                       {-8.0f, 0.0f}, eng::TextAnchor::MiddleLeft, nameColour);
        name.SetLanguage(code);
        name.SetBold(true);
        name.SetText(language.displayName);
        eng::Label& text = AddRowLabel(row->transform(), "txtSample", {0.3f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f},
                                       {0.0f, 0.0f}, eng::TextAnchor::MiddleLeft, textColour);
        text.SetLanguage(code);
        // The text is looked up by the row's language number, not the current language, so every
        // row shows its own translation.
        text.SetText(RefLanguage::GetValueIn(SAMPLE_KEY, language.number));
    }
}

// Adds a tap sound and the given member function to the button at the path. A missing button is
// logged and skipped, leaving the others working. The listener captures a plain this, so it must
// be removed before the window is destroyed; the stored id is what ClearMsg removes it by.
void ShowcaseWindow::Listen(const char* path, void (ShowcaseWindow::*action)())
{
    eng::Button* button = Util::GetChildControl<eng::Button>(&gameObject(), path);
    if (!button) {
        spdlog::error("ShowcaseWindow: no button at {}", path);
        return;
    }
    const int id = button->onClick.AddListener([this, action] {
        SoundMgr::Instance().PlaySound("Tap");
        (this->*action)();
    });
    m_listeners.push_back({button, id});
}

void ShowcaseWindow::InitMsg()
{
    Listen("Root/Buttons/Btn_Play", &ShowcaseWindow::OnPlayClick);
    Listen("Root/Buttons/Btn_Mask", &ShowcaseWindow::OnMaskClick);
    Listen("Root/Buttons/Btn_Loading", &ShowcaseWindow::OnLoadingClick);
    Listen("Root/Buttons/Btn_Language", &ShowcaseWindow::OnLanguageClick);
    Send::RegisterMsg(SendType::LangChange, BroadcastCallBack(this, &ShowcaseWindow::OnLangChange));
    // A language change made while the window was not registered would have gone unnoticed, so the
    // caption is refreshed here as well.
    ShowLanguage();
}

void ShowcaseWindow::ClearMsg()
{
    for (const Listener& listener : m_listeners) {
        // The Ref is empty if the button was destroyed first, and then there is nothing left to
        // remove.
        if (eng::Button* button = listener.button.Get()) {
            button->onClick.RemoveListener(listener.id);
        }
    }
    m_listeners.clear();
    Send::UnregisterMsg(SendType::LangChange, BroadcastCallBack(this, &ShowcaseWindow::OnLangChange));
}

void ShowcaseWindow::OnLangChange(const SendArgs& /*objs*/) { ShowLanguage(); }

// Finds the current language in the table and shows its display name, with the font language set
// before the text. A language not in the table falls back to the first entry's name and leaves the
// label's font language alone.
void ShowcaseWindow::ShowLanguage()
{
    eng::Label* label = txtLanguage.Get();
    if (!label) {
        return;
    }
    const SystemLanguage current = LanguageMgr::Instance().CurLang();
    for (const LanguageMgr::Language& language : LanguageMgr::LANGUAGES) {
        if (language.number == current) {
            label->SetLanguage(LangProxy::FontLanguageOf(current));
            label->SetText(language.displayName);
            return;
        }
    }
    label->SetText(LanguageMgr::LANGUAGES.front().displayName);
}

// The counter starts at 1, so the title reads "Level 1" until the mask button has been used; one
// covered transition makes it "Level 2".
void ShowcaseWindow::ShowTransitions()
{
    Util::SetTextFormat(txtLevel.Get(), "Level {0}", {std::to_string(m_transitions)});
}

void ShowcaseWindow::OnPlayClick()
{
    if (QZMsgTipWindow* tip = QZMsgTipWindow::Instance()) {
        tip->ShowTip("Tap a gecko to help it escape!");
    }
}

void ShowcaseWindow::OnMaskClick()
{
    MaskWindow* mask = MaskWindow::Instance();
    if (!mask) {
        return;
    }
    // Behind the cover the next "level" is put up.
    const eng::Ref<ShowcaseWindow> self(this);
    // The callback runs later, so it reaches the window through a Ref and does nothing if the
    // window has gone.
    mask->OpenWindow([self] {
        if (ShowcaseWindow* window = self.Get()) {
            ++window->m_transitions;
            window->ShowTransitions();
        }
    });
}

void ShowcaseWindow::OnLoadingClick() { Showcase::PlayLoading(); }

// Steps to the next table entry and wraps at the end: with 3 languages, index 2 gives (2 + 1) % 3
// = 0. A current language missing from the table leaves next at 0, the first entry. The caption is
// not touched here; OnLangChange redraws it.
void ShowcaseWindow::OnLanguageClick()
{
    const SystemLanguage current = LanguageMgr::Instance().CurLang();
    std::size_t next = 0;
    for (std::size_t i = 0; i < LanguageMgr::LANGUAGES.size(); ++i) {
        if (LanguageMgr::LANGUAGES[i].number == current) {
            next = (i + 1) % LanguageMgr::LANGUAGES.size();
        }
    }
    LanguageMgr::Instance().SetCurLang(LanguageMgr::LANGUAGES[next].number);
}
