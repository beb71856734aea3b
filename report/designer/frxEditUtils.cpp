/*
 * Helpers shared by the designer's editor dialogs. They convert lengths between millimetres and a
 * numbered unit, format a length as text, and append tool buttons to a bar. They also wire
 * keyboard shortcuts for dialogs whose OK and Cancel are tool buttons.
 */
#include "frxEditUtils.h"

#include "ComCtrls.h"
#include "Forms.h"
#include "frxUtils.h"

#include <cmath>

namespace frxEditUtils {

namespace {
// Round half to even, as the unit conversions do.
double RoundEven(double v) { return std::nearbyint(v); }
}  // namespace

double ToUnits(int units, double mm, bool horizontal)
{
    switch (units) {
    // Units 0 to 2 are plain scalings: 25 mm gives 2.5 in unit 0, and 25.4 mm gives 1 in unit 1
    // and 96 in unit 2. Unit 3 is rounded to a whole number and uses a different divisor across
    // the page than down it.
    case 0: return mm / 10;
    case 1: return mm / 25.4;
    case 2: return mm * 96 / 25.4;
    case 3: return RoundEven(mm * 3.77953 / (horizontal ? 9.6 : 17));
    default: return 0;
    }
}

double FromUnits(int units, double value, bool horizontal)
{
    switch (units) {
    case 0: return value * 10;
    case 1: return value * 25.4;
    case 2: return value / 96 * 25.4;
    // The value is rounded before it is scaled, so unit 3 only yields lengths that are whole steps
    // of its divisor.
    case 3: return RoundEven(value) * (horizontal ? 9.6 : 17) / 3.77953;
    default: return 0;
    }
}

std::string UnitText(double value)
{
    // Lengths converted from millimetres carry noise far below what is shown.
    const double v = std::round(value * 1e6) / 1e6;
    // For example, 2.4999999997 becomes 2.5 before it is formatted.
    return frxUtils::FloatToTextTwoDecimals(v);
}

TToolButton* AddToolButton(TComponent* owner, TToolBar* bar, const char* name, int tag)
{
    auto* b = new TToolButton(owner);
    b->SetName(name);
    b->SetTag(tag);
    // A bar orders its buttons by where they stand: this one goes last.
    b->SetLeft(bar->ButtonCount() > 0 ? bar->Buttons(bar->ButtonCount() - 1)->Left() + 1000 : 0);
    b->SetParent(bar);
    return b;
}

void CaptionButtonsFromHints(TToolBar* bar)
{
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        TToolButton* b = bar->Buttons(i);
        // A button with an empty hint keeps the caption it already has.
        if (!b->Hint().empty()) b->SetCaption(b->Hint());
    }
}

void ToolButtonKeys(TForm* form, TToolButton* ok, TToolButton* cancel)
{
    form->SetKeyPreview(true);
    TKeyEvent before = form->OnKeyDown;
    form->OnKeyDown = [form, ok, cancel, before](TObject* sender, WORD& key, TShiftState shift) {
        // The form's earlier handler runs first; a key it has set to 0 counts as consumed and is
        // left alone.
        if (before) before(sender, key, shift);
        auto* tree = DynamicCast<TCustomTreeView>(form->ActiveControl());
        if (key == 0 || (tree && tree->IsEditing())) return;
        if (key == VK_ESCAPE && shift.Empty()) {
            key = 0;
            cancel->Click();
        } else if (key == VK_RETURN && shift == TShiftState{ssCtrl}) {
            key = 0;
            ok->Click();
        }
    };
}

}  // namespace frxEditUtils
