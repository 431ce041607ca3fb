/*
 * Forwards its two calls to the current MaskWindow instance, and does nothing while there is none.
 */
#include "UI/Framework/CloseMaskWindowProxy.h"

#include "UI/Framework/MaskWindow.h"

ENG_REGISTER_COMPONENT(CloseMaskWindowProxy)

void CloseMaskWindowProxy::OnMask()
{
    if (MaskWindow* mask = MaskWindow::Instance()) {
        mask->OnMask();
    }
}

void CloseMaskWindowProxy::CloseMaskWindow()
{
    if (MaskWindow* mask = MaskWindow::Instance()) {
        mask->CloseMaskWindow();
    }
}
