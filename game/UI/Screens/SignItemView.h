#pragma once

#include "engine/core/Ref.h"
#include "UI/Framework/ButtonBinding.h"

namespace eng {
class Button;
class GameObject;
class Label;
}  // namespace eng

class SignInfo;

// One day's cell of the sign-in window: claimable, claimed or locked, with its day and its gold.
class SignItemView {
public:
    // Finds the cell's controls and listens to its two buttons for as long as the view lives.
    explicit SignItemView(eng::GameObject& signGo);

    void SetData(const SignInfo* signInfo);
    void ClearData();
    void Refresh();
    void OnGetClick();
    void OnLockClick() {}

    eng::GameObject* signGo() const { return m_signGo.Get(); }
    const SignInfo* signInfo() const { return m_signInfo; }

private:
    eng::Ref<eng::GameObject> m_signGo;
    const SignInfo* m_signInfo = nullptr;
    eng::Ref<eng::GameObject> imgGet;
    eng::Ref<eng::Button> btnCanGet;
    eng::Ref<eng::Button> btnLock;
    eng::Ref<eng::Label> txtDay;
    eng::Ref<eng::Label> txtReward;
    ButtonBinding m_getBinding;
    ButtonBinding m_lockBinding;
};
