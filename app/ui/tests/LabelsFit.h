// Labels whose text a window cuts off: a label too small for its own text
// (measured with its font, flags and width), or one that reaches outside
// its parent. The names of the offending captions come back, so a test can
// say which text a user cannot read.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

namespace LabelsFit {

inline void Collect(TWinControl* parent, TCanvas* canvas, std::vector<std::string>& out)
{
    const TRect room = parent->ClientRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible()) continue;
        if (auto* w = dynamic_cast<TWinControl*>(c)) Collect(w, canvas, out);
        auto* label = dynamic_cast<TCustomLabel*>(c);
        if (!label || label->Caption().empty()) continue;
        canvas->Font()->Assign(label->Font());
        TRect need = Rect(0, 0, label->Width(), 0);
        canvas->DrawText(label->Caption(), need, label->DrawTextFlags() | DT_CALCRECT);
        const bool cut = need.Width() > label->Width() || need.Height() > label->Height();
        const bool outside = label->Left() < room.Left || label->Top() < room.Top ||
                             label->Left() + label->Width() > room.Right || label->Top() + label->Height() > room.Bottom;
        if (cut || outside) out.push_back(label->Caption());
    }
}

// The captions of the shown labels under root that do not show whole.
inline std::vector<std::string> Cut(TWinControl* root)
{
    auto bitmap = std::make_unique<TBitmap>(1, 1);
    std::vector<std::string> out;
    Collect(root, bitmap->Canvas(), out);
    return out;
}

}  // namespace LabelsFit
