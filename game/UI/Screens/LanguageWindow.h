/*
 * Declares the language selection window, which owns the view objects of its rows and keeps the
 * close listener's id between InitMsg and ClearMsg.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class Button;
}  // namespace eng

class LangBtnView;

// One row per interface language, in the settings manager's order.
class LanguageWindow : public BaseWindowWrapper<LanguageWindow> {
    ENG_COMPONENT("LanguageWindow")

public:
    LanguageWindow();
    ~LanguageWindow() override;

    void OnCloseClick();
    const std::vector<std::unique_ptr<LangBtnView>>& btnViewList() const { return m_btnViewList; }

protected:
    void InitCtrl() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    eng::Ref<eng::Button> btnClose;
    int m_closeListener = 0;
    // Filled by InitCtrl, which only appends, so a second run would add the rows again.
    std::vector<std::unique_ptr<LangBtnView>> m_btnViewList;
};
