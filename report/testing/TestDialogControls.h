// Kinds of dialog-page control for tests: a panel that holds other
// controls, a button and a label (a control without a window of its own),
// each publishing an OnClick script event as the real kinds do.
#pragma once

#include "frxClass.h"

#include <string>

class TfrxTestPanelControl : public TfrxDialogControl {
    QZ_CLASS(TfrxTestPanelControl, TfrxDialogControl)
public:
    explicit TfrxTestPanelControl(TComponent* owner = nullptr);
    std::string OnClick;
};

class TfrxTestButtonControl : public TfrxDialogControl {
    QZ_CLASS(TfrxTestButtonControl, TfrxDialogControl)
public:
    explicit TfrxTestButtonControl(TComponent* owner = nullptr);
    void SetCaption(const std::string& text);
    std::string OnClick;
};

class TfrxTestLabelControl : public TfrxDialogControl {
    QZ_CLASS(TfrxTestLabelControl, TfrxDialogControl)
public:
    explicit TfrxTestLabelControl(TComponent* owner = nullptr);
    std::string OnClick;
};
