#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "UI/Framework/BaseWindowWrapper.h"
#include "UI/Framework/ButtonBinding.h"
#include "UI/Framework/RowViews.h"
#include "UI/Screens/SignItemView.h"

namespace eng {
class Button;
class GameObject;
}  // namespace eng

// The daily sign-in ladder: one cell per day of the sign-in list, made from the hidden cell template and kept.
class SignWindow : public BaseWindowWrapper<SignWindow> {
    ENG_COMPONENT("SignWindow")

public:
    // One cell per entry of the sign-in list, in order; cells beyond it are hidden.
    void RefreshList();
    void OnSignDayChange(const SendArgs& objs);
    void OnCloseClick();

    const std::vector<std::unique_ptr<SignItemView>>& signProxyList() const { return m_signProxyList.views(); }

protected:
    void InitCtrl() override;
    void OnPreOpen() override { RefreshList(); }
    void InitMsg() override;
    void ClearMsg() override;

private:
    RowViews<SignItemView> m_signProxyList;
    eng::Ref<eng::Button> btnClose;
    ButtonBinding m_closeBinding;
};
