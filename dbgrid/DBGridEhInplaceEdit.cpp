// The data-aware grid's in-place editor and the popup month calendar.
#include "DBGridEhInplaceEdit.h"

#include "Clipbrd.h"
#include "DateUtils.h"
#include "Forms.h"
#include "Menus.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The grid shows this in-place editor over its current cell, along with its drop-downs: a pick
// list, the column's lookup grid, a month calendar, a calculator and a list of recent values.
// UpdateContents rebuilds the editor from the current column: its edit style, font, colour, mask,
// text, length limits and buttons. SetDBEditStyle chooses which drop-down FActiveList points at,
// DropDown fills and shows it, and CloseUp writes the choice back to the editor text and the
// grid's editor value. Keys go from WndProc to ListKeys and MRUKeys first, then to KeyDown and
// KeyPress, where typing is completed against the pick or lookup list. FSettingText marks text
// that the code itself sets, so Change does not count it as typing.
QZ_CLASS_IMPL(TPopupMonthCalendarEh, TMonthCalendar)
QZ_CLASS_IMPL(TDBGridInplaceEdit, TInplaceEdit)

namespace {

// The drop-downs show as windows of their own that never take the focus:
// the editor keeps it and hands them the keys that move in them.
template <class TBase>
class TDropDownWindowEh : public TBase {
public:
    using TBase::TBase;
    // Runs after the base class has handled a release, and only while the window still exists. The
    // pick list uses it to close, accepting when the release lands inside its client area.
    std::function<void(TMouseButton, TShiftState, int, int)> OnRelease;

protected:
    // WS_EX_NOACTIVATE means a click on the window does not activate it, so the keyboard focus
    // stays in the editor. WS_EX_TOOLWINDOW and WS_EX_TOPMOST keep the window off the taskbar and
    // above other windows.
    void CreateParams(TCreateParams& p) override
    {
        TBase::CreateParams(p);
        // The style is assigned, not or-ed in, so any child or caption style the base class set is
        // dropped.
        p.Style = WS_POPUP | WS_BORDER;
        p.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        // The base MouseUp or OnRelease may free this window. The weak reference is checked before
        // the handler is called.
        TWeakRef<TControl> guard(this);
        // Only list boxes take the mouse in MouseDown, so only they must let it go here, before
        // the base release logic runs.
        if constexpr (std::is_base_of_v<TCustomListBox, TBase>)
            if (TBase::MouseCapture()) TBase::SetMouseCapture(false);
        TBase::MouseUp(button, shift, x, y);
        if (guard && OnRelease) OnRelease(button, shift, x, y);
    }
    // A press handed on from the drop-down button (the mouse went down on the
    // button and was dragged in): the list takes the mouse, and the item
    // under it follows it until the release chooses.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        // The base class sees the press first. For list boxes a left press then captures the
        // mouse, so moves outside the window still reach MouseMove and Track.
        TBase::MouseDown(button, shift, x, y);
        if constexpr (std::is_base_of_v<TCustomListBox, TBase>) {
            if (button != mbLeft) return;
            TBase::SetMouseCapture(true);
            Track(x, y);
        }
    }
    void MouseMove(TShiftState shift, int x, int y) override
    {
        TBase::MouseMove(shift, x, y);
        if constexpr (std::is_base_of_v<TCustomListBox, TBase>)
            if (shift.Contains(ssLeft) && TBase::MouseCapture()) Track(x, y);
    }

private:
    // Moves the selection to the item under the point. A negative index, for a point on no item,
    // leaves the selection as it is. Other bases compile this to nothing.
    void Track(int x, int y)
    {
        if constexpr (std::is_base_of_v<TCustomListBox, TBase>) {
            int i = TBase::ItemAtPos(Point(x, y), true);
            if (i >= 0 && i != TBase::ItemIndex()) TBase::SetItemIndex(i);
        }
    }
};

using TDropDownListEh = TDropDownWindowEh<TPopupListboxEh>;
using TDropDownCalculatorEh = TDropDownWindowEh<TPopupCalculatorEh>;

// Counts UTF-16 code units, the unit that the edit control's SelStart and SelLength use. "ab中"
// counts 3, and a character outside the basic plane counts 2.
int CharCount(const std::string& s) { return int(Utf8ToUtf16(s).size()); }

// The first n characters of a text.
std::string LeftChars(const std::string& s, int n)
{
    // n is clamped to 0..length, so a negative count gives "" and a count past the end gives the
    // whole text. LeftChars("中文字", 2) is "中文".
    std::u16string u = Utf8ToUtf16(s);
    return Utf16ToUtf8(u.substr(0, size_t(std::clamp(n, 0, int(u.size())))));
}

std::string RightFrom(const std::string& s, int n)
{
    // The text from character n on, with the same clamping: RightFrom("abc", 1) is "bc", and
    // RightFrom("abc", 5) is "".
    std::u16string u = Utf8ToUtf16(s);
    return Utf16ToUtf8(u.substr(size_t(std::clamp(n, 0, int(u.size())))));
}

// Whether the first characters of item equal prefix, ignoring case.
bool StartsWithText(const std::string& item, const std::string& prefix)
{
    // Only the first CharCount(prefix) characters are compared. An item shorter than the prefix
    // gives a shorter head, which cannot be equal, and an empty prefix matches every item.
    std::string head = LeftChars(item, CharCount(prefix));
    return AnsiCompareText(head, prefix) == 0;
}

// Every key field of the column's lookup field may be changed.
bool LookupKeysOf(TColumnEh* c)
{
    // False for a null column, a missing field, a field that is not a lookup, empty KeyFields or
    // no data set. KeyFields may name several fields, and each resolved field must allow changes.
    TField* f = c ? c->Field() : nullptr;
    if (!f || f->FieldKind() != fkLookup || f->KeyFields().empty() || !f->DataSet()) return false;
    std::vector<TField*> keys;
    f->DataSet()->GetFieldList(keys, f->KeyFields());
    // A KeyFields value that resolves to no fields counts as not modifiable.
    if (keys.empty()) return false;
    for (TField* k : keys)
        if (!k->CanModify()) return false;
    return true;
}

bool IsDateType(TFieldType t) { return t == ftDate || t == ftDateTime || t == ftTimeStamp; }

bool IsIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

// Takes the character a key left in the queue, so that a key the editor
// handled does not also arrive as typing.
void DropQueuedChar(TWinControl* c)
{
    // By the time a WM_KEYDOWN is handled, its WM_CHAR may already be queued. At most one such
    // character for this window is removed. Without a handle there is no queue to look in.
    if (!c->HandleAllocated()) return;
    TMsg msg;
    PeekMessage(&msg, c->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
}

}  // namespace

// ---- popup month calendar ----------------------------------------------------------------

bool CalendarHitAccepts(int hit)
{
    // Releases on the day-of-week header and on the next and previous month buttons keep the
    // calendar open. Any other hit is judged by the bits of its hit code.
    if (hit == MCHT_CALENDARDAY || hit == MCHT_TITLEBTNNEXT || hit == MCHT_TITLEBTNPREV) return false;
    return (hit & MCHT_CALENDAR) != 0 || (hit & 1) != 0;
}

TPopupMonthCalendarEh::TPopupMonthCalendarEh(TComponent* owner) : TMonthCalendar(owner)
{
    // TabStop is off so Tab never stops on the popup. The 3D look is set on the control itself,
    // not taken from its parent.
    SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
    SetCtl3D(true);
    SetParentCtl3D(false);
    SetTabStop(false);
}

void TPopupMonthCalendarEh::CreateParams(TCreateParams& p)
{
    TMonthCalendar::CreateParams(p);
    // The Ctl3D border stands in for WS_BORDER, so the frame is never drawn twice.
    p.Style = WS_POPUP | (Ctl3D() ? 0 : WS_BORDER);
    p.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
}

void TPopupMonthCalendarEh::Close(bool accept)
{
    // A copy of the handler is called, so the handler may clear or replace CloseUp while it runs.
    if (auto handler = CloseUp) handler(accept);
}

void TPopupMonthCalendarEh::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        // Asks the dialog manager to leave arrows, Tab and characters to the calendar, so the form
        // does not use them to move between controls.
        m.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
        return;
    case WM_KEYDOWN:
        // Enter accepts and Esc cancels. The queued character is dropped so it does not also reach
        // the calendar or the editor.
        if (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE) {
            DropQueuedChar(this);
            Close(m.WParam == VK_RETURN);
            return;
        }
        break;
    case CM_WANTSPECIALKEY:
        // Answering 1 claims Enter and Esc before the form can use them for its default or cancel
        // button.
        if (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE) {
            Close(m.WParam == VK_RETURN);
            m.Result = 1;
            return;
        }
        break;
    case WM_LBUTTONDOWN: {
        // The coordinates are read as signed 16-bit values, so a press above or to the left of the
        // window gives negative numbers and tests as outside. Such a press, while the popup holds
        // the mouse, cancels.
        TPoint p = Point(int16_t(LOWORD(m.LParam)), int16_t(HIWORD(m.LParam)));
        if (!PtInRect(ClientRect(), p)) {
            Close(false);
            return;
        }
        break;
    }
    case WM_LBUTTONUP: {
        TPoint p = Point(int16_t(LOWORD(m.LParam)), int16_t(HIWORD(m.LParam)));
        // The base class handles the release first, so the calendar has picked the date under the
        // mouse. The close follows only if this control still exists and the release landed on a
        // part that accepts.
        TWeakRef<TControl> guard(this);
        TMonthCalendar::WndProc(m);
        if (guard && PtInRect(ClientRect(), p) && CalendarHitAccepts(HitTest(p))) Close(true);
        return;
    }
    case WM_KILLFOCUS: {
        // The focus went to another window: close once this message is done.
        TWinControl* to = FindControl(HWND(m.WParam));
        // FindControl gives null for a window that is not a control of this program, which counts
        // as outside. The focus moving to the calendar itself or to a child keeps it open.
        bool inside = to && (to == this || ContainsControl(to));
        // Posted, not closed at once, so the close happens after this focus change is done.
        if (!inside && HandleAllocated()) PostMessage(Handle(), WM_CLOSEPOPUPEH, 0, 0);
        break;
    }
    case WM_CLOSEPOPUPEH:
        Close(false);
        return;
    default:
        break;
    }
    TMonthCalendar::WndProc(m);
}

bool TPopupMonthCalendarEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    // When the base class does not use the wheel, the date moves one day forward. The result is
    // always true, so the wheel never scrolls the grid under the popup.
    if (!TMonthCalendar::DoMouseWheelDown(shift, mousePos)) SetDate(Date() + 1);
    return true;
}

bool TPopupMonthCalendarEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    // The same as the wheel-down case, one day back.
    if (!TMonthCalendar::DoMouseWheelUp(shift, mousePos)) SetDate(Date() - 1);
    return true;
}

// Turns a column's ButtonStyle into an editor style. A column with no grid is always simple. With
// cbsAuto the field decides, in this order: a lookup field may get the lookup list, otherwise a
// pick list, otherwise a date calendar for date, datetime and timestamp fields. A lookup field
// never falls through to a pick list.
int ColumnEditStyleEh(TColumnEh* c)
{
    TCustomDBGridEh* g = c ? c->Grid() : nullptr;
    if (!g) return esSimple;
    int style = esSimple;
    switch (c->ButtonStyle()) {
    case TColumnButtonStyleEh::cbsEllipsis: style = esEllipsis; break;
    case TColumnButtonStyleEh::cbsUpDown: style = esUpDown; break;
    case TColumnButtonStyleEh::cbsDropDown: style = esDropDownButton; break;
    case TColumnButtonStyleEh::cbsNone: break;
    case TColumnButtonStyleEh::cbsAuto: {
        TField* f = c->Field();
        if (!f) break;
        if (f->FieldKind() == fkLookup) {
            // The column's ReadOnly counts only when it was set on the column itself (cvReadOnly
            // is assigned); an inherited value is ignored here.
            bool columnWritable = !c->AssignedValues().Contains(cvReadOnly) || !c->ReadOnly();
            if (LookupKeysOf(c) && columnWritable && !g->ReadOnly() && g->DataLink()->Active() &&
                !g->DataLink()->ReadOnly())
                style = esLookupList;
        } else if (c->HasPickList() && !c->ReadOnly()) {
            style = esPickList;
        } else if (IsDateType(f->DataType()) && !c->ReadOnly()) {
            style = esDateCalendar;
        }
        break;
    }
    }
    return style;
}

// ---- the in-place editor: construction and contents ----------------------------------------

TDBGridInplaceEdit::TDBGridInplaceEdit(TComponent* owner) : TInplaceEdit(owner) {}

TDBGridInplaceEdit::~TDBGridInplaceEdit()
{
    // The lookup list is the column's and outlives the editor: it must not
    // keep calling back here nor keep showing the editor's list source.
    if (TPopupDataGridEh* list = FDataList.Get()) {
        list->OnMouseCloseUp = nullptr;
        list->OnColumnMoved = nullptr;
        // The list is hidden only if this editor is the one showing it. The list source is cleared
        // in any case, because the source belongs to the editor.
        if (FListVisible && FActiveList == list) ToolCtrlsEh::ShowDropDownWindow(list, false);
        list->SetListSource(nullptr);
    }
    FActiveList = nullptr;
    FButtons.Clear();
}

// The column's lookup list going away leaves the editor without a list.
void TDBGridInplaceEdit::Notification(TComponent* component, TOperation operation)
{
    TInplaceEdit::Notification(component, operation);
    // Only removals matter. FDataList and FActiveList may point to the same list, and both are
    // checked.
    if (operation != opRemove || !component) return;
    if (component == static_cast<TComponent*>(FDataList.Get()) || component == FActiveList) {
        if (FActiveList == component) {
            FActiveList = nullptr;
            FListVisible = false;
            // The drop-down button stays pressed while its list is open, so it must be released
            // when the list goes away.
            if (FButtons.Count() > 0) FButtons.Control(0)->SetAlwaysPressed(false);
        }
        FDataList = nullptr;
        // With no lookup list left to drop, a lookup editor falls back to plain editing.
        if (FDBEditStyle == esLookupList) FDBEditStyle = esSimple;
    }
}

// Null when the editor sits in a grid of another class.
TCustomDBGridEh* TDBGridInplaceEdit::DBGrid() const { return dynamic_cast<TCustomDBGridEh*>(Grid()); }

TColumnEh* TDBGridInplaceEdit::Column() const
{
    // Read fresh on every call, so each method acts on whatever column is current at that moment,
    // not on the column the editor was set up for.
    TCustomDBGridEh* g = DBGrid();
    return g ? g->CurrentColumn() : nullptr;
}

bool TDBGridInplaceEdit::IsKeyListColumn() const
{
    TColumnEh* c = Column();
    return c && c->HasKeyList();
}

bool TDBGridInplaceEdit::LookupKeysModifiable() const { return LookupKeysOf(Column()); }

bool TDBGridInplaceEdit::CalculatorApplies() const
{
    TColumnEh* c = Column();
    TField* f = c ? c->Field() : nullptr;
    // The calculator serves only drop-down-button columns whose field is numeric. Other
    // drop-down-button columns open nothing.
    return FDBEditStyle == esDropDownButton && f && f->InheritsFrom(TNumericField::StaticClass());
}

TCustomImageList* TDBGridInplaceEdit::ColumnImages() const
{
    TColumnEh* c = Column();
    return c ? c->ImageList() : nullptr;
}

void TDBGridInplaceEdit::SetDBEditStyle(int style)
{
    FDBEditStyle = style;
    // The base editor knows only ellipsis, pick list and simple. The other styles rely on the
    // buttons that LayoutButtons draws and on the lists set up below.
    SetEditStyle(style == esEllipsis ? esEllipsis : style == esPickList ? esPickList : esSimple);
    FActiveList = nullptr;
    switch (style) {
    case esPickList:
        // Each list is made once, on first use, and kept. The pick list, calendar and calculator
        // belong to the editor. The lookup list belongs to the column and is only watched through
        // FreeNotification.
        if (!FPickList) {
            auto* list = new TDropDownListEh(this);
            // Only a left release closes the list, and it accepts only when the release falls
            // inside the list's client area.
            list->OnRelease = [this](TMouseButton button, TShiftState, int x, int y) {
                if (button != mbLeft || !FPickList) return;
                CloseUp(PtInRect(FPickList->ClientRect(), Point(x, y)));
            };
            FPickList.reset(list);
            FPickList->SetVisible(false);
        }
        FPickList->SetImages(ColumnImages());
        FActiveList = FPickList.get();
        break;
    case esLookupList:
        if (TColumnEh* c = Column()) {
            TPopupDataGridEh* list = c->LookupPopupGrid();
            // On a change of lookup list, the old list loses its close callback and its free
            // notification before the new one is wired up. A stale list can then neither call back
            // nor notify.
            if (list != FDataList.Get()) {
                if (TPopupDataGridEh* old = FDataList.Get()) {
                    old->OnMouseCloseUp = nullptr;
                    RemoveFreeNotification(old);
                }
                FDataList = list;
                list->SetCtl3D(true);
                list->SetParentCtl3D(false);
                list->OnMouseCloseUp = [this](TObject*, bool accept) { CloseUp(accept); };
                FreeNotification(list);
            }
            // One data source serves every lookup list. DropDown gives it the list's data set, and
            // CloseUp takes it away again.
            if (!FLookupSource) FLookupSource = std::make_unique<TDataSource>();
            FActiveList = list;
        }
        break;
    case esDateCalendar:
        if (!FCalendar) {
            FCalendar = std::make_unique<TPopupMonthCalendarEh>(this);
            FCalendar->SetVisible(false);
            FCalendar->CloseUp = [this](bool accept) { CloseUp(accept); };
        }
        FActiveList = FCalendar.get();
        break;
    case esDropDownButton:
        if (CalculatorApplies()) {
            if (!FCalculator) {
                FCalculator.reset(new TDropDownCalculatorEh(this));
                FCalculator->SetVisible(false);
                FCalculator->CloseUp = [this](bool accept) { CloseUp(accept); };
            }
            FActiveList = FCalculator.get();
        }
        break;
    default:
        break;
    }
    Invalidate();
}

void TDBGridInplaceEdit::UpdateContents()
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    // A list left open from the previous cell is closed, without accepting, before the style
    // changes under it.
    CloseUp(false);
    if (!g || !c) {
        SetDBEditStyle(esSimple);
        TInplaceEdit::UpdateContents();
        return;
    }
    int style = ColumnEditStyleEh(c);
    SetDBEditStyle(style);
    Font()->Assign(c->Font());
    TColor background = c->Color();
    g->GetEditCellParams(c, Font(), background);
    SetColor(background);
    // Editing needs both the column's permission and the grid's dgEditing option.
    bool canEdit = c->CanModify(false) && g->Options().Contains(dgEditing);
    SetReadOnly(!canEdit);
    FReadOnlyOverridden = false;
    // Wrapping applies only when rows are more than one line high.
    SetWordWrap(c->WordWrap() && g->RowLines() > 1);
    int col = g->Col(), row = g->Row();
    // Everything up to SetModified is code-set text, and Change ignores it. The limit and text are
    // cleared before the new mask is set, so the old text is never checked against the new mask.
    FSettingText = true;
    SetMaxLength(0);
    SetText("");
    SetEditMask(g->GetEditMask(col, row));
    g->ApplyColumnIme(g->SelectedIndex());
    SetText(g->GetEditText(col, row));
    SetMaxLength(g->GetEditLimit());
    // The length limit counts GBK bytes when the field is sized in bytes. Key-list columns are
    // left out, because their shown text is not what gets stored.
    SetMaxLengthInGbkBytes(!c->HasKeyList() && DBGridEh::SizeInGbkBytes(c->Field()));
    SetModified(false);
    FSettingText = false;
    // The image and the button layout depend on the new text and column, so they come last.
    UpdateImageIndex();
    LayoutButtons();
}

void TDBGridInplaceEdit::SetWordWrap(bool v)
{
    // ES_MULTILINE can only be set when the window is created. RecreateWnd is needed only if a
    // window exists; otherwise CreateParams applies the setting later.
    if (v == FWordWrap) return;
    FWordWrap = v;
    if (HandleAllocated()) RecreateWnd();
}

void TDBGridInplaceEdit::CreateParams(TCreateParams& p)
{
    TInplaceEdit::CreateParams(p);
    if (FWordWrap) {
        // Dropping auto-scroll makes a multi-line edit wrap at the edit rectangle's width.
        p.Style &= ~DWORD(ES_AUTOHSCROLL);
        p.Style |= ES_MULTILINE;
    }
}

// ---- buttons -------------------------------------------------------------------------------------

TEditButtonControlEh* TDBGridInplaceEdit::NewEditButtonControl()
{
    auto* b = new TEditButtonControlEh(this);
    b->SetControlStyle(b->ControlStyle() + TControlStyle{csReplicatable});
    // A first size only; LayoutButtons sets the real bounds.
    b->SetBounds(0, 0, 10, 17);
    return b;
}

void TDBGridInplaceEdit::BoundsChanged()
{
    TInplaceEdit::BoundsChanged();
    if (HandleAllocated()) {
        TMsg msg;
        // A pending menu-closed mark is dropped, so after the editor moves, the next press on that
        // button opens its menu again.
        PeekMessage(&msg, Handle(), WM_MENUCLOSEDEH, WM_MENUCLOSEDEH, PM_REMOVE);
    }
    LayoutButtons();
}

void TDBGridInplaceEdit::LayoutButtons()
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    int extra = c ? c->EditButtons()->Count() : 0;
    // Button 0 serves the edit style, and buttons 1..n mirror the column's EditButtons. Their
    // events are routed back to this editor.
    FButtons.Resize(this, size_t(extra) + 1, [this] { return NewEditButtonControl(); });
    FButtons.Route([this](TObject* sender, bool top, bool& autoRepeat,
                          bool& handled) { ButtonPressed(sender, top, autoRepeat, handled); },
                   [this](TObject* sender) { ButtonClicked(sender); },
                   [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
                       ButtonMouseReleased(sender, button, shift, x, y);
                   },
                   [this](TObject* sender, TShiftState shift, int x, int y) { ButtonMouseMoved(sender, shift, x, y); });
    // Flat grids use their own button width. Otherwise the width of a vertical scroll bar is used.
    bool flat = g && g->Flat();
    int defWidth = flat ? ToolCtrlsEh::FlatEditButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
    int clientHeight = ClientHeight();
    auto heightFor = [&](int w, bool isDefault) {
        // Each visible button can only lower the shared height. If the client height is at most
        // 1.5 times the width, the full client height is used. Otherwise button 0 takes a height
        // derived from its width and the others are square. With width 17, a client 20 high gives
        // 20 (20 ≤ 26), and a client 40 high gives 17 for a custom button.
        if (clientHeight <= int(std::lround(1.5 * w))) return clientHeight;
        return isDefault ? ToolCtrlsEh::EditButtonHeightFor(w, flat) : w;
    };
    std::vector<int> widths(FButtons.Count(), 0);
    int height = clientHeight;
    for (size_t i = 0; i < FButtons.Count(); ++i) {
        TEditButtonControlEh* b = FButtons.Control(i);
        bool visible;
        if (i == 0) {
            visible = FDBEditStyle != esSimple;
            b->SetStyle(FDBEditStyle == esEllipsis ? ebsEllipsisEh
                        : FDBEditStyle == esUpDown ? ebsUpDownEh
                                                   : ebsDropDownEh);
            b->SetHint("");
            // An invisible button gets width 0, so it takes no space.
            widths[i] = visible ? defWidth : 0;
        } else {
            TEditButtonEh* eb = c->EditButtons()->Items(int(i) - 1);
            visible = eb->Visible();
            b->SetStyle(eb->Style());
            b->SetHint(eb->Hint());
            b->SetGlyph(eb->Glyph());
            b->SetNumGlyphs(eb->NumGlyphs());
            // A custom button with a width of 0 or less takes the default width.
            widths[i] = visible ? (eb->Width() > 0 ? eb->Width() : defWidth) : 0;
        }
        b->SetFlat(flat);
        b->SetVisible(visible);
        b->SetTag(0);
        if (visible) height = std::min(height, heightFor(widths[i], i == 0));
    }
    // Place gives the total width the buttons take, and GetEditRect keeps the text out of that
    // strip.
    FButtonsWidth = FButtons.Place(widths, ClientWidth(), height, flat, UseRightToLeftAlignment());
    FButtonHeight = height;
    if (HandleAllocated()) {
        TRect r = GetEditRect();
        // Sets the text rectangle without a redraw; the Invalidate that follows repaints.
        Perform(EM_SETRECTNP, 0, LPARAM(&r));
    }
    Invalidate();
}

TRect TDBGridInplaceEdit::GetEditRect() const
{
    TCustomDBGridEh* g = DBGrid();
    bool flat = g && g->Flat();
    // Example: a flat editor 100 wide with 17 px of buttons and 16 px images, shown with text,
    // gives Left 2 + 21 = 23 and Right 98 - 17 = 81.
    TRect r = flat ? Rect(2, 1, Width() - 2, Height() - 1) : Rect(2, 2, Width() - 2, Height());
    // Laid out right to left (not for reading order alone) the sides change places.
    bool rtl = UseRightToLeftAlignment();
    // Buttons sit on the right, or on the left when laid out right to left. Image and indent go on
    // the opposite side.
    if (rtl) r.Left += FButtonsWidth;
    else r.Right -= FButtonsWidth;
    TColumnEh* c = Column();
    TCustomImageList* images = ColumnImages();
    if (c && images && c->ShowImageAndText()) {
        if (rtl) r.Right -= images->Width() + 5;
        else r.Left += images->Width() + 5;
    }
    // The text starts after the node's boxes, which the editor draws over its cell as the grid does.
    if (int indent = TreeIndent(); indent > 0) {
        if (rtl) r.Right -= indent + 1;
        else r.Left += indent + 1;
    }
    return r;
}

int TDBGridInplaceEdit::TreeIndent() const
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    // Only the first visible column of a tree-shaped mem table is indented.
    if (!g || !c || !g->MemTableIsTree() || g->VisibleColumns().empty() || g->VisibleColumns().front() != c) return 0;
    return g->TreeIndent();
}

TEditButtonEh* TDBGridInplaceEdit::ButtonForShortCut(TShortCut shortCut) const
{
    TColumnEh* c = Column();
    // A shortcut of 0 never matches, so buttons without a shortcut are never pressed by a key.
    if (!c || shortCut == 0) return nullptr;
    for (int i = 0; i < c->EditButtons()->Count(); ++i)
        if (c->EditButtons()->Items(i)->ShortCut() == shortCut) return c->EditButtons()->Items(i);
    return nullptr;
}

void TDBGridInplaceEdit::ButtonPressed(TObject* sender, bool topButton, bool& autoRepeat, bool& handled)
{
    // The editor takes the focus first, so the keys that follow a button press go to it.
    if (CanFocus() && !Focused()) SetFocus();
    handled = false;
    // An index equal to Count means the sender is not one of the buttons, and the press is
    // ignored.
    size_t index = FButtons.Count();
    for (size_t i = 0; i < FButtons.Count(); ++i)
        if (FButtons.Control(i) == sender) index = i;
    if (index == FButtons.Count()) return;
    TEditButtonControlEh* ctl = FButtons.Control(index);
    // The press that closed this button's menu does not open it again.
    if (HandleAllocated()) {
        TMsg msg;
        // The mark is only looked at first. It is removed only when it is for this same button, so
        // a press on another button leaves it alone.
        if (PeekMessage(&msg, Handle(), WM_MENUCLOSEDEH, WM_MENUCLOSEDEH, PM_NOREMOVE) &&
            int(msg.wParam) == int(index)) {
            PeekMessage(&msg, Handle(), WM_MENUCLOSEDEH, WM_MENUCLOSEDEH, PM_REMOVE);
            return;
        }
    }
    TColumnEh* c = Column();
    if (!c) return;
    // For button 0 the column's handler may claim the press; otherwise the default action for the
    // style runs.
    if (index == 0) {
        if (c->OnEditButtonDown) c->OnEditButtonDown(sender, topButton, autoRepeat, handled);
        if (!handled) DefaultButtonDown(topButton);
        return;
    }
    TEditButtonEh* b = c->EditButtons()->Items(int(index) - 1);
    if (b->OnDown) b->OnDown(b, topButton, autoRepeat, handled);
    if (handled || !b->DropdownMenu()) return;
    TPopupMenu* menu = b->DropdownMenu();
    // The menu opens below the button's bottom-left corner. The call returns once the menu closes.
    TPoint at = ctl->ClientToScreen(Point(0, ctl->Height()));
    menu->SetPopupComponent(ctl);
    menu->Popup(at.X, at.Y);
    // If the click that closed the menu was on this button, that press is seen in the queue before
    // this mark, so it is swallowed above.
    if (HandleAllocated()) PostMessage(Handle(), WM_MENUCLOSEDEH, WPARAM(index), 0);
    // A synthetic release, so the button does not stay pressed after its menu.
    ctl->Perform(WM_LBUTTONUP, 0, 0);
}

void TDBGridInplaceEdit::DefaultButtonDown(bool topButton)
{
    // Up-down steps the value. Every other style opens its list if it is closed.
    if (FDBEditStyle == esUpDown) {
        UpDownStep(topButton);
        return;
    }
    if (!FListVisible) {
        DropDown();
        // The press that opened the list marks itself, so the click that ends the same press does
        // not close the list again.
        FNoClickCloseUp = FListVisible;
    }
}

void TDBGridInplaceEdit::ButtonClicked(TObject* sender)
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    bool isDefault = FButtons.Count() > 0 && FButtons.Control(0) == sender;
    // The grid's own button-click event runs only for ellipsis and drop-down-button styles, and
    // before the column's handler.
    if (g && isDefault && (FDBEditStyle == esEllipsis || FDBEditStyle == esDropDownButton)) g->DoEditButtonClick();
    bool handled = false;
    if (c && isDefault) {
        if (c->OnEditButtonClick) c->OnEditButtonClick(sender, handled);
    } else if (c) {
        for (size_t i = 1; i < FButtons.Count(); ++i) {
            if (FButtons.Control(i) != sender) continue;
            TEditButtonEh* b = c->EditButtons()->Items(int(i) - 1);
            if (b->OnClick) b->OnClick(b, handled);
        }
    }
    // A second click on the default button closes an open list, unless a handler claimed the click
    // or this click belongs to the press that opened the list.
    if (!handled && FListVisible && !FNoClickCloseUp && isDefault) CloseUp(false);
    FNoClickCloseUp = false;
}

void TDBGridInplaceEdit::ButtonMouseMoved(TObject* sender, TShiftState, int x, int y)
{
    // A press on the drop-down button dragged into the open list goes on
    // in the list, as if the mouse had gone down there.
    auto* button = dynamic_cast<TControl*>(sender);
    if (!button || FButtons.Count() == 0 || button != FButtons.Control(0) || !FListVisible || !FActiveList) return;
    if (GetCaptureControl() != button) return;
    const TPoint p = FActiveList->ScreenToClient(button->ClientToScreen(Point(x, y)));
    TRect area = FActiveList->ClientRect();
    // In a grid list the title rows do not count. The area starts at the top of the first visible
    // data cell.
    if (auto* grid = dynamic_cast<TCustomGrid*>(FActiveList)) area.Top = grid->CellRect(grid->LeftCol(), grid->TopRow()).Top;
    if (!PtInRect(area, p)) return;
    // The button's mouse capture is cancelled, then a press is sent to the list. The list's
    // MouseDown then captures the mouse and tracks the item under it.
    button->Perform(WM_CANCELMODE, 0, 0);
    FActiveList->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
}

void TDBGridInplaceEdit::ButtonMouseReleased(TObject* sender, TMouseButton, TShiftState, int x, int y)
{
    auto* ctl = dynamic_cast<TControl*>(sender);
    // A release outside the button produces no click, so the flag is cleared here, or it would
    // swallow a later click.
    if (ctl && !PtInRect(ctl->ClientRect(), Point(x, y))) FNoClickCloseUp = false;
}

void TDBGridInplaceEdit::UpDownStep(bool topButton)
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    if (!g || !c || !c->CanModify(true)) return;
    // Typed text that the grid has not seen yet is posted first, so the step starts from what is
    // shown.
    if (g->EditorText() != Text()) {
        g->SetEditorText(Text());
        g->PostEditText();
    }
    TCellKindEh kind = c->CellKind();
    // List-like cells step the other way. With Increment 1, the top button steps a pick list by -1
    // and a number by +1.
    double k = kind == ckPickList || kind == ckKeyList || kind == ckLookup || kind == ckKeyImageList ? -1 : 1;
    c->StepCellValue(topButton ? c->Increment() * k : -c->Increment() * k);
}

void TDBGridInplaceEdit::StepValue(bool forward)
{
    TColumnEh* c = Column();
    if (c) c->StepCellValue(forward ? 1 : -1);
}

// ---- dropping down and closing ---------------------------------------------------------------------

void TDBGridInplaceEdit::ShowList(TWinControl* list, int width, int height)
{
    // The size is set first, so the position worked out next uses the list's real size.
    list->SetBounds(list->Left(), list->Top(), width, height);
    TPoint at = ToolCtrlsEh::PlaceDropDownByControl(this, list, taLeftJustify);
    list->SetBounds(at.X, at.Y, list->Width(), list->Height());
    ToolCtrlsEh::ShowDropDownWindow(list, true);
}

void TDBGridInplaceEdit::DropDown()
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    if (FListVisible || !FActiveList || !g || !c) return;
    // Only one drop-down is open at a time, so the recent-values list is closed first.
    CloseUpMRUList(false);
    std::string text = Text();
    if (FActiveList == FDataList.Get()) {
        TDataSet* list = c->LookupListDataSet();
        TField* f = c->Field();
        if (!list || !f) return;
        FDataList->SetColor(Color());
        FDataList->Font()->Assign(Font());
        int rows = c->DropDownRows();
        // The row count shrinks to the record count only when the data set knows its count and it
        // is smaller. Five records with DropDownRows 7 gives 5 rows.
        if (list->IsSequenced() && list->RecordCount() >= 1 && list->RecordCount() < rows) rows = list->RecordCount();
        FDataList->SetSpecRow(c->DropDownSpecRow());
        FDataList->SetShowTitleRow(c->DropDownShowTitles());
        FLookupSource->SetDataSet(list);
        FDataList->SetKeyField(f->LookupKeyFields());
        FDataList->SetListFieldIndex(0);
        FDataList->SetListField(c->LookupDisplayFields());
        FDataList->SetAutoFitList(false);
        FDataList->SetUseMultiTitle(c->DropDownBox()->UseMultiTitle());
        FDataList->SetListSource(FLookupSource.get());
        FDataList->HandleNeeded();
        FDataList->SetListRowCount(std::max(1, rows));
        // A width of -1 fits the columns plus 4. Zero or another negative width means the editor's
        // width. In every case the list is never narrower than the editor.
        int width = c->DropDownWidth() == -1 ? FDataList->TotalColumnWidth() + 4
                    : c->DropDownWidth() <= 0 ? Width()
                                              : c->DropDownWidth();
        // The list selects the record for the grid's current editor value before it is shown.
        FDataList->SetKeyValue(g->EditorValue());
        FListColumnsMoved = false;
        FDataList->OnColumnMoved = [this](TObject*, int, int) { FListColumnsMoved = true; };
        // Auto-fit is turned on only after the source, row count and key are set. It stays off
        // while these are set up.
        FDataList->SetAutoFitList(c->DropDownBox()->AutoFitColWidths());
        ShowList(FDataList.Get(), std::max(width, Width()), FDataList->Height());
        FDataList->SetSizeChanged(false);
    } else if (FActiveList == FCalendar.get()) {
        FCalendar->SetColor(Color());
        FCalendar->Font()->Assign(Font());
        TDateTime d = 0;
        TField* f = c->Field();
        // An empty text opens on today. Text that parses as a date opens on that date. Otherwise a
        // non-null, non-zero field value is used, and failing that, today.
        if (text.empty()) d = Date();
        else if (!TryStrToDate(text, d)) d = f && !f->IsNull() && f->AsDateTime() != 0 ? f->AsDateTime() : Date();
        FCalendar->SetDate(d);
        FCalendar->HandleNeeded();
        TPoint size = FCalendar->MinimalSize();
        ShowList(FCalendar.get(), size.X + 2 * FCalendar->FrameWidth(), size.Y + 2 * FCalendar->FrameWidth());
    } else if (FActiveList == FCalculator.get()) {
        // An empty editor starts the calculator at 0. The selection is cleared so the calculator's
        // result can replace the whole text.
        FCalculator->SetPopupValue(text.empty() ? Variant(0.0) : Variant(text));
        FCalculator->SetFlat(g->Flat());
        SetSelLength(0);
        ShowList(FCalculator.get(), FCalculator->Width(), FCalculator->Height());
    } else if (FActiveList == FPickList.get()) {
        FPickList->SetColor(Color());
        FPickList->Font()->Assign(Font());
        FPickList->SetImages(ColumnImages());
        TStrings* pick = c->PickList();
        int count = pick->Count();
        // With a key list, only items that have a key are shown. A pick list of 5 with 3 keys
        // shows 3.
        if (c->HasKeyList()) count = std::min(count, c->KeyList()->Count());
        FPickList->Items()->BeginUpdate();
        FPickList->Items()->Clear();
        for (int i = 0; i < count; ++i) FPickList->Items()->AddObject(pick->Strings(i), pick->Objects(i));
        FPickList->Items()->EndUpdate();
        int rows = count < c->DropDownRows() ? count : c->DropDownRows();
        TField* f = c->Field();
        int index = -1;
        // A null field shows no item selected. With a key list, the text is looked up in the full
        // pick list, whose first entries are the shown items.
        if (f && !f->IsNull()) index = c->HasKeyList() ? pick->IndexOf(text) : FPickList->Items()->IndexOf(text);
        // The text is measured with the editor's font on a 1×1 bitmap canvas.
        TBitmap probe(1, 1);
        probe.Canvas()->Font()->Assign(Font());
        int widest = 0;
        for (int i = 0; i < count; ++i) widest = std::max(widest, probe.Canvas()->TextWidth(pick->Strings(i)));
        TCustomImageList* images = ColumnImages();
        if (images) widest += images->Width() + 5;
        // The widest text, plus any image and 5, plus 4 and two frames. With 80 px of text, frame
        // 1 and no images this is 86, but an editor 120 wide makes it 120.
        int width = std::max(Width(), widest + 4 + 2 * FPickList->FrameWidth());
        if (c->DropDownWidth() > 0) width = std::max(width, c->DropDownWidth());
        FPickList->SetVisible(false);
        FPickList->HandleNeeded();
        FPickList->SetBounds(0, 0, width, 100);
        FPickList->SetShownRows(std::max(1, rows));
        FPickList->SetItemIndex(index);
        ShowList(FPickList.get(), FPickList->Width(), FPickList->Height());
        FPickList->SetResized(false);
    } else {
        return;
    }
    FListVisible = true;
    Invalidate();
    if (CanFocus() && !Focused()) SetFocus();
    // The button stays pressed for as long as the list is open.
    if (FButtons.Count() > 0) FButtons.Control(0)->SetAlwaysPressed(true);
}

void TDBGridInplaceEdit::CloseUp(bool accept)
{
    if (!FListVisible) return;
    // The button is released even when FLockCloseList then stops the list from closing.
    if (FButtons.Count() > 0) FButtons.Control(0)->SetAlwaysPressed(false);
    // While the lock is set, the list stays open and nothing is written.
    if (FLockCloseList) return;
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    TWinControl* list = FActiveList;
    // Whatever holds the mouse is told to cancel, so a drag inside the list cannot outlive the
    // list.
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
    Variant value = Null();
    std::string chosenText;
    int pickIndex = -1;
    if (list && list == FDataList.Get()) {
        value = FDataList->KeyValue();
        chosenText = FDataList->SelectedText();
        // A size the user gave the list is kept in the column only with DropDownSizing.
        if (FDataList->SizeChanged() && c && c->DropDownSizing()) {
            c->SetDropDownRows(FDataList->ListRowCount());
            c->SetDropDownWidth(FDataList->Width());
        }
        if (FListColumnsMoved && c) c->DropDownSpecRow()->SetCellsText(FDataList->SpecRow()->CellsText());
        FDataList->OnColumnMoved = nullptr;
    }
    if (list && list == FPickList.get()) {
        pickIndex = FPickList->ItemIndex();
        if (pickIndex >= 0 && c) {
            // A pick list with a key list gives the key as the value. If the item has no key, or
            // there is no key list, the item's text is the value.
            value = c->HasKeyList() && pickIndex < c->KeyList()->Count() ? Variant(c->KeyList()->Strings(pickIndex))
                                                                         : Variant(FPickList->Items()->Strings(pickIndex));
        }
        if (FPickList->Resized() && c && c->DropDownSizing()) {
            // The divisor is never below 1. A client area 95 high with 16 px items keeps 5 rows.
            int itemHeight = std::max(1, FPickList->ItemHeight());
            c->SetDropDownRows(FPickList->ClientHeight() / itemHeight);
            c->SetDropDownWidth(FPickList->Width());
        }
    }
    // The choice and sizes are read before the list hides, while they are still in place.
    if (list) ToolCtrlsEh::ShowDropDownWindow(list, false);
    FListVisible = false;
    // The lookup list stops showing the editor's source, and the source lets go of the data set.
    if (list && list == FDataList.Get()) {
        FDataList->SetAutoFitList(false);
        FDataList->SetListSource(nullptr);
        FLookupSource->SetDataSet(nullptr);
    }
    if (g && c) {
        // Cancelling a pick or lookup list puts back the grid's text, which arrow keys in the list
        // may have replaced. Cancelling a calendar or calculator changes nothing.
        if (!accept) {
            if (list == FPickList.get() || list == FDataList.Get()) {
                FSettingText = true;
                SetText(g->EditorText());
                FSettingText = false;
            }
        } else if (list == FDataList.Get()) {
            // The lookup key and text reach the grid only when its keys and the column can change
            // and the record can be edited. The editor shows the chosen text either way.
            if (LookupKeysModifiable() && c->CanModify(false) && g->PrepareEdit()) {
                g->SetEditorValue(value);
                g->SetEditorText(chosenText);
            }
            FSettingText = true;
            SetText(chosenText);
            FSettingText = false;
            SetModified(true);
            SelectAll();
        } else if (list == FCalendar.get()) {
            if (c->CanModify(false) && g->PrepareEdit()) {
                TDateTime d = FCalendar->Date();
                // The calendar's date is written as both its text and its value through the
                // column.
                c->WriteCellValue(DateToStr(d), Variant(d), false);
                SelectAll();
            }
        } else if (list == FCalculator.get()) {
            if (c->CanModify(false) && g->PrepareEdit()) {
                Variant v = FCalculator->PopupValue();
                // An error value (the calculator's error state) writes nothing.
                if (VarIsNumeric(v)) {
                    std::string s = FloatToStr(double(v));
                    SetText(s);
                    SetModified(true);
                    g->SetEditorText(s);
                    SelectAll();
                }
            }
        } else if (list == FPickList.get()) {
            // A null value means no item was chosen, so nothing is written.
            if (!VarIsNull(value) && g->PrepareEdit()) {
                // With a key list the editor shows the pick text, and the key goes to the grid as
                // the value.
                std::string s = c->HasKeyList() ? c->PickList()->Strings(pickIndex) : VarToStr(value);
                SetText(s);
                SetModified(true);
                g->SetEditorText(s);
                if (c->HasKeyList()) g->SetEditorValue(value);
                SelectAll();
                UpdateImageIndex();
            }
        }
    }
    Invalidate();
}

// ---- keys --------------------------------------------------------------------------------------

// Keys of an open (or closed) list: Enter, Esc, Ctrl+Enter, Alt+Up and
// Alt+Down, typing with AutoDropDown, and the moves inside the list.
bool TDBGridInplaceEdit::ListKeys(TMessage& m)
{
    // Key-downs and system key-downs carry shift state in their key data. Characters carry none.
    bool isKey = m.Msg != WM_CHAR;
    WORD key = WORD(m.WParam);
    TShiftState shift = isKey ? KeyDataToShiftState(m.LParam) : TShiftState{};
    bool calc = FActiveList && FActiveList == FCalculator.get();
    if (isKey) {
        // Alt is left out because Alt+Enter or Alt+Esc are not closing keys here. The calculator
        // takes its own Enter and Esc below.
        if ((key == VK_RETURN || key == VK_ESCAPE) && FListVisible && !shift.Contains(ssAlt) && !calc) {
            DropQueuedChar(this);
            CloseUp(key == VK_RETURN);
            return true;
        }
        // Only Ctrl alone opens the list; Ctrl with Shift or Alt does not.
        if (key == VK_RETURN && shift == TShiftState{ssCtrl} && !FListVisible) {
            DropQueuedChar(this);
            DropDown();
            return true;
        }
        // Alt+Up and Alt+Down toggle the list. Closing this way accepts.
        if ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)) {
            if (FListVisible) CloseUp(true);
            else DropDown();
            return true;
        }
    } else if (m.WParam >= 32 && !FListVisible && Column() && Column()->AutoDropDown()) {
        // The character still falls through, as unhandled, so it also types into the now-open
        // list's editor.
        DropDown();
    }
    if (!FListVisible || !FActiveList) return false;
    // The calculator takes Esc as a key, Enter as character 13, and printable ASCII as characters.
    // Any other key stays with the editor.
    if (calc) {
        if (isKey && key == VK_ESCAPE) {
            DropQueuedChar(this);
            FCalculator->Perform(WM_KEYDOWN, VK_ESCAPE, m.LParam);
            return true;
        }
        if (isKey && key == VK_RETURN) {
            DropQueuedChar(this);
            FCalculator->Perform(WM_CHAR, 13, m.LParam);
            return true;
        }
        if (!isKey && m.WParam >= 32 && m.WParam <= 126) {
            FCalculator->Perform(WM_CHAR, m.WParam, m.LParam);
            return true;
        }
        return false;
    }
    // From here on only key-downs move inside a list. Characters go on to normal typing.
    if (!isKey) return false;
    if (FActiveList == FCalendar.get()) {
        // Arrows move by a day or a week, unless Alt is held. Page Up and Page Down move by a
        // month.
        int days = 0;
        switch (key) {
        case VK_LEFT: days = -1; break;
        case VK_RIGHT: days = 1; break;
        case VK_UP: days = -7; break;
        case VK_DOWN: days = 7; break;
        default: break;
        }
        if (days != 0 && !shift.Contains(ssAlt)) {
            FCalendar->SetDate(FCalendar->Date() + days);
            return true;
        }
        if (key == VK_PRIOR || key == VK_NEXT) {
            FCalendar->SetDate(IncMonth(FCalendar->Date(), key == VK_PRIOR ? -1 : 1));
            return true;
        }
        return false;
    }
    if (FActiveList == FDataList.Get()) {
        // The lookup grid gets plain vertical moves and Ctrl+Home or Ctrl+End. Left, right and
        // shifted keys stay with the editor's text.
        bool plain = !shift.Contains(ssShift) && !shift.Contains(ssAlt) &&
                     (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT);
        if (!plain && !(shift.Contains(ssCtrl) && (key == VK_HOME || key == VK_END))) return false;
        WORD k = key;
        FDataList->KeyDown(k, shift);
        FSettingText = true;
        // The editor follows the list's row as code-set text, so no user change is reported.
        SetText(FDataList->SelectedText());
        FSettingText = false;
        SelectAll();
        return true;
    }
    // The text is replaced only when the selected item differs, to avoid resetting the selection
    // for nothing.
    if (FActiveList == FPickList.get() && FPickList->MoveByKey(key, shift)) {
        int sel = FPickList->ItemIndex();
        if (sel >= 0 && FPickList->Items()->Strings(sel) != Text()) {
            FSettingText = true;
            SetText(FPickList->Items()->Strings(sel));
            FSettingText = false;
            SelectAll();
        }
        return true;
    }
    return false;
}

bool TDBGridInplaceEdit::MRUKeys(TMessage& m)
{
    // Enter and Esc arrive as characters, and accept or cancel. Other key-downs move in the list
    // when it can use them.
    if (!MRUListDroppedDown()) return false;
    if (m.Msg == WM_CHAR) {
        if (m.WParam == 13 || m.WParam == 27) {
            CloseUpMRUList(m.WParam == 13);
            return true;
        }
        return false;
    }
    return FMRUListControl->MoveByKey(WORD(m.WParam), KeyDataToShiftState(m.LParam));
}

void TDBGridInplaceEdit::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR: {
        // List handling runs only for styles that have a list. The calculator counts only when it
        // applies to the current field.
        bool listStyle = FDBEditStyle == esPickList || FDBEditStyle == esLookupList ||
                         FDBEditStyle == esDateCalendar || CalculatorApplies();
        if (listStyle && ListKeys(m)) return;
        if (MRUKeys(m)) return;
        break;
    }
    case WM_PASTE:
        if (HandlePaste()) return;
        break;
    // The mark exists only to be found in the queue by ButtonPressed. When it is dispatched, it is
    // dropped.
    case WM_MENUCLOSEDEH:
        return;
    // Losing the focus, a cancel-mode and being hidden each close both lists without accepting.
    case WM_KILLFOCUS:
        CloseUp(false);
        CloseUpMRUList(false);
        break;
    case WM_CANCELMODE:
        CloseUp(false);
        CloseUpMRUList(false);
        break;
    case CM_VISIBLECHANGED:
        if (!m.WParam) {
            CloseUp(false);
            CloseUpMRUList(false);
        }
        break;
    default:
        break;
    }
    // The base handling may destroy the editor, so the weak reference is checked before any field
    // is touched.
    TWeakRef<TControl> guard(this);
    TInplaceEdit::WndProc(m);
    if (!guard || !FUserTextChanged) return;
    FUserTextChanged = false;
    TColumnEh* c = Column();
    TMRUListEh* mru = c ? c->MRUList() : nullptr;
    // After typing, the recent-values list closes on empty text, or drops down or refreshes when
    // the column's list is active, the editor is showing and no other list is open.
    if (MRUListDroppedDown() && Text().empty()) CloseUpMRUList(false);
    else if (mru && mru->Active() && Showing() && !FListVisible && !Text().empty()) DropDownMRUList();
}

void TDBGridInplaceEdit::KeyDown(WORD& key, TShiftState shift)
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    if (!g || !c) {
        TInplaceEdit::KeyDown(key, shift);
        return;
    }
    // Lookup and key-list columns store keys, so Delete and Backspace there follow list rules.
    bool listColumn = FDBEditStyle == esLookupList || IsKeyListColumn();
    // Ctrl+Enter clicks the edit button of ellipsis and drop-down-button columns.
    if (key == VK_RETURN && shift == TShiftState{ssCtrl} &&
        (FDBEditStyle == esEllipsis || FDBEditStyle == esDropDownButton)) {
        DropQueuedChar(this);
        g->DoEditButtonClick();
        key = 0;
        return;
    }
    // When DeleteOnList leaves the key set, the key goes on to the rest of KeyDown and then to the
    // base editor.
    if (key == VK_DELETE && shift.Empty() && listColumn && c->CanModify(false)) {
        DeleteOnList(key);
        if (key == 0) return;
    } else if (key == VK_BACK && listColumn) {
        BackspaceOnList(key);
        return;
    }
    // In wrapped text, Up and Down move between lines. They leave the cell only with
    // dgAlwaysShowEditor, when the caret is on the first or last line or all text is selected.
    if (FWordWrap && (key == VK_UP || key == VK_DOWN) && shift.Empty()) {
        std::string t = Text();
        int caret = CaretIndex();
        // The caret counts UTF-16 units, as LeftChars does. A line break holds '\n' whether it is
        // LF or CR LF.
        bool firstLine = LeftChars(t, caret).find('\n') == std::string::npos;
        bool lastLine = RightFrom(t, caret).find('\n') == std::string::npos;
        bool allSelected = SelLength() == GetTextLen();
        bool leave = g->Options().Contains(dgAlwaysShowEditor) &&
                     ((key == VK_UP && firstLine) || (key == VK_DOWN && lastLine) || allSelected);
        if (!leave) {
            // The key is handed past TInplaceEdit to the plain edit, so the grid does not move to
            // another row.
            TCustomEdit::KeyDown(key, shift);
            return;
        }
    }
    TShortCut sc = ShortCut(key, shift);
    // The special row's shortcut applies only on lookup columns whose drop-down has a visible
    // special row.
    if (FDBEditStyle == esLookupList && sc == c->DropDownSpecRow()->ShortCut() && c->DropDownSpecRow()->Visible()) {
        ChooseSpecRow();
        key = 0;
        return;
    }
    // The find dialog opens on the text selected in the editor.
    const bool incSearch = sc == DBGridEh::IncSearchShortCut && g->OptionsEh().Contains(dghIncSearch);
    const bool findKey = sc == DBGridEh::FindDialogShortCut && g->OptionsEh().Contains(dghDialogFind);
    // When the find and incremental-search shortcuts are the same key, the find dialog wins only
    // while a search is running; otherwise the key starts a search.
    if (findKey && (!incSearch || (g->IncSearching() && DBGridEh::FindDialogShortCut == DBGridEh::IncSearchShortCut))) {
        if (g->IncSearching()) g->StopIncrementalSearch();
        std::string selected = SelText();
        key = 0;
        if (DBGridEh::FindDialogProc) DBGridEh::FindDialogProc(g, selected);
        return;
    }
    // These keys belong to the grid. Enter with dghEnterAsTab, copy-prior-value, incremental
    // search and find are passed on, then swallowed here.
    if ((key == VK_RETURN && shift.Empty() && g->OptionsEh().Contains(dghEnterAsTab)) ||
        sc == DBGridEh::CopyPriorValueShortCut || incSearch || findKey) {
        WORD k = key;
        g->KeyDown(k, shift);
        key = 0;
        return;
    }
    // A column button's shortcut presses and clicks that button, as a mouse click would.
    if (TEditButtonEh* b = ButtonForShortCut(sc)) {
        for (size_t i = 1; i < FButtons.Count(); ++i) {
            if (c->EditButtons()->Items(int(i) - 1) != b) continue;
            bool autoRepeat = false, handled = false;
            ButtonPressed(FButtons.Control(i), true, autoRepeat, handled);
            ButtonClicked(FButtons.Control(i));
        }
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

// The special row's shortcut (Alt+Del) on a lookup column takes the value
// the row stands for, shown by the row's first cell text.
void TDBGridInplaceEdit::ChooseSpecRow()
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    // The column must allow both kinds of change, and the lookup's keys must be writable.
    if (!c->CanModify(false) || !c->CanModify(true) || !LookupKeysModifiable()) return;
    TSpecRowEh* row = c->DropDownSpecRow();
    std::string text = row->CellText(0);
    g->SetEditorValue(row->Value());
    g->SetEditorText(text);
    FSettingText = true;
    SetText(text);
    FSettingText = false;
    SetModified(true);
    // An open list moves to the special row's value.
    if (TPopupDataGridEh* list = FDataList.Get(); list && FListVisible) list->SetKeyValue(row->Value());
    SelectAll();
}

// Delete on a lookup or key-list column: all text selected clears the
// value; otherwise only a column that takes texts outside its list lets
// part of the text go.
void TDBGridInplaceEdit::DeleteOnList(WORD& key)
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    // All text is selected only when the selection starts at 0 and covers the whole length.
    bool allSelected = SelStart() == 0 && SelLength() == GetTextLen();
    if (allSelected && c->CanModify(true)) {
        if (FDBEditStyle == esLookupList && LookupKeysModifiable()) {
            g->SetEditorValue(Null());
            g->SetEditorText("");
            SetText("");
            SetModified(true);
        } else if (IsKeyListColumn()) {
            SetText("");
            SetModified(true);
            g->SetEditorText("");
            g->SetEditorValue(Null());
        }
        key = 0;
        return;
    }
    // Without OnNotInList the text must stay a list entry, so a partial delete is refused.
    if (!c->OnNotInList) {
        key = 0;
        return;
    }
    // When part of the text goes, the key is not cleared, so the base editor also sees Delete.
    // Example: "abc" with "b" selected leaves "ac" with the caret at 1.
    if (c->CanModify(true)) {
        int start = SelStart();
        std::string t = Text();
        std::string rest = LeftChars(t, start) + RightFrom(t, start + SelLength());
        SetTextKeepingList(rest, start);
        SetSelLength(0);
        SyncListToText();
    }
}

void TDBGridInplaceEdit::BackspaceOnList(WORD& key)
{
    TColumnEh* c = Column();
    key = 0;
    // Without OnNotInList nothing is deleted.
    if (!c->OnNotInList) {
        // Backspace moves the caret; a closed list loses no part of its text.
        int at = std::max(0, SelStart() - 1);
        SetSelLength(0);
        SetSelStart(at);
        return;
    }
    std::string t = Text();
    int start = SelStart();
    int len = SelLength();
    // With no selection, the character before the caret goes. "abcd" with the caret at 3 becomes
    // "abd" with the caret at 2.
    if (len == 0 && start > 0) {
        --start;
        len = 1;
    }
    // The key is already cleared, so a column that refuses changes just swallows Backspace.
    if (!c->CanModify(true)) return;
    SetTextKeepingList(LeftChars(t, start) + RightFrom(t, start + len), start);
    SetSelLength(0);
    SyncListToText();
}

// Sets the text the user is typing (marked modified) with the caret at
// selStart and the rest selected.
void TDBGridInplaceEdit::SetTextKeepingList(const std::string& text, int selStart)
{
    FSettingText = true;
    SetText(text);
    FSettingText = false;
    SetModified(true);
    int len = CharCount(text);
    // The selection is clamped to the text. "Beijing" (7) with selStart 3 puts the caret at 3 and
    // selects the last 4 characters, the look of a completion.
    SetSelStart(std::min(selStart, len));
    SetSelLength(len - std::min(selStart, len));
    UpdateImageIndex();
}

void TDBGridInplaceEdit::SyncListToText()
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    // The grid gets the text only when the column may change.
    if (!g || !c || !c->CanModify(false)) return;
    g->SetEditorText(Text());
    if (FDBEditStyle == esLookupList) {
        TDataSet* list = c->LookupListDataSet();
        TField* f = c->Field();
        if (!list || !f) return;
        // The lookup search here is exact, not partial, but ignores case. No match clears the key.
        if (list->Locate(f->LookupResultField(), Text(), TLocateOptions{loCaseInsensitive}))
            g->SetEditorValue(list->FieldValues(f->LookupKeyFields()));
        else g->SetEditorValue(Null());
        if (FDataList && FListVisible) FDataList->SetKeyValue(g->EditorValue());
    } else if (FPickList && FListVisible) {
        // An open pick list selects the exact match, or nothing (-1).
        FPickList->SetItemIndex(StringsLocate(FPickList->Items(), Text(), false));
    }
}

void TDBGridInplaceEdit::KeyPress(char& key)
{
    // A Chinese character arrives as its two bytes; completion takes it whole.
    std::string typed(1, key);
    // The lead byte was held on the last call. Together with this trail byte it forms one
    // character, converted to UTF-8 for completion.
    if (FPendingLead) {
        typed = GbkToUtf8(std::string{FPendingLead, key});
        FPendingLead = 0;
    } else if (uint8_t(key) >= 0x81 && uint8_t(key) <= 0xFE) {
        // A GBK lead byte (0x81–0xFE) is held until its trail byte comes. It still goes on to the
        // base editor.
        FPendingLead = key;
        TInplaceEdit::KeyPress(key);
        // If the base editor refused the lead byte, no trail byte is waited for.
        if (key == 0) FPendingLead = 0;
        return;
    }
    // A completion that handled the character swallows it, so the base editor does not type it a
    // second time.
    if (key != 0 && TypeAhead(typed)) {
        key = 0;
        return;
    }
    // A line feed types only into a wrapping editor.
    if (key == 10 && !FWordWrap) {
        key = 0;
        return;
    }
    // Enter hands the text to the field, as on the grid itself.
    if (key == '\r')
        if (TCustomDBGridEh* g = DBGrid(); g && !g->Options().Contains(dgAlwaysShowEditor)) g->PostEditorToField();
    // The key goes to the base editor after the grid has taken the text on Enter.
    TInplaceEdit::KeyPress(key);
}

void TDBGridInplaceEdit::KeyUp(WORD& key, TShiftState shift) { TInplaceEdit::KeyUp(key, shift); }

int TDBGridInplaceEdit::StringsLocate(TStrings* strings, const std::string& text, bool partial)
{
    // Returns the first match in list order, ignoring case. Exact matches and, when partial is
    // set, prefix matches count alike. A null list gives -1.
    if (!strings) return -1;
    for (int i = 0; i < strings->Count(); ++i) {
        const std::string& s = strings->Strings(i);
        if (AnsiCompareText(s, text) == 0 || (partial && StartsWithText(s, text))) return i;
    }
    return -1;
}

bool TDBGridInplaceEdit::TypeAhead(const std::string& text)
{
    // Control characters other than Backspace are not completed.
    if (text.size() == 1 && uint8_t(text[0]) < 32 && text[0] != 8) return false;
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    if (!g || !c) return false;
    bool back = text == "\b";
    // The typed text replaces the selection. The candidate is the text before the selection plus
    // the new character.
    std::string candidate = LeftChars(Text(), SelStart()) + text;
    if (FDBEditStyle == esLookupList) {
        TDataSet* list = c->LookupListDataSet();
        TField* f = c->Field();
        if (!list || !f || !g->CanEditCurrentRecord() || !g->PrepareEdit()) return false;
        // Backspace on a lookup is swallowed here. BackspaceOnList, called from KeyDown, does the
        // real work.
        if (back) return true;
        // A partial, case-insensitive search. Typing "b" in an empty editor whose list holds
        // "Beijing" shows "Beijing" with the caret after "B" and "eijing" selected.
        if (list->Locate(f->LookupResultField(), candidate, TLocateOptions{loCaseInsensitive, loPartialKey})) {
            std::string full = list->FieldByName(f->LookupResultField())->Text();
            SetTextKeepingList(full, CharCount(candidate));
            g->SetEditorValue(list->FieldValues(f->LookupKeyFields()));
            g->SetEditorText(full);
            if (FDataList && FListVisible) FDataList->SetKeyValue(g->EditorValue());
        } else if (c->OnNotInList) {
            // Text outside the list is kept with no key, so OnNotInList can deal with it later.
            SetTextKeepingList(candidate, CharCount(candidate));
            g->SetEditorValue(Null());
            g->SetEditorText(candidate);
        }
        // On a lookup every printable character is claimed, so one without a match and without
        // OnNotInList types nothing.
        return true;
    }
    bool keyList = IsKeyListColumn();
    // Plain columns type normally. Only pick-list and key-list columns complete.
    if (!keyList && FDBEditStyle != esPickList) return false;
    if (!g->PrepareEdit()) return false;
    // Backspace is claimed on key-list columns. On a plain pick list it deletes as usual.
    if (back) return keyList;
    TStrings* pick = c->PickList();
    int i = StringsLocate(pick, candidate, true);
    // A match past the end of the key list has no key, so it counts as no match.
    if (keyList && i >= c->KeyList()->Count()) i = -1;
    if (i >= 0) {
        std::string full = pick->Strings(i);
        SetTextKeepingList(full, CharCount(candidate));
        g->SetEditorText(full);
        if (keyList) g->SetEditorValue(c->KeyList()->Strings(i));
        if (FPickList && FListVisible) FPickList->SetItemIndex(i);
        return true;
    }
    if (keyList && c->OnNotInList) {
        SetTextKeepingList(candidate, CharCount(candidate));
        g->SetEditorValue(Null());
        g->SetEditorText(candidate);
        if (FPickList && FListVisible) FPickList->SetItemIndex(-1);
    }
    // On a key-list column a character that matches nothing is swallowed. On a plain pick list it
    // types normally.
    return keyList;
}

// Paste into a lookup or key-list column takes only what the list holds
// (or what OnNotInList may add); other columns paste as any edit does.
bool TDBGridInplaceEdit::HandlePaste()
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    if (!g || !c) return false;
    // A record or column that cannot be edited swallows the paste, even in plain columns.
    if (!g->CanEditCurrentRecord() || !c->CanModify(false)) return true;
    bool lookup = FDBEditStyle == esLookupList;
    // Plain columns paste as any edit does.
    if (!lookup && !IsKeyListColumn()) return false;
    // Without text on the clipboard a lookup or key-list paste does nothing at all.
    if (!Clipboard()->HasFormat(CF_TEXT)) return true;
    std::string t = Text();
    int start = SelStart();
    std::string head = LeftChars(t, start) + Clipboard()->AsText();
    // The clipboard text replaces the selection. The candidate is the whole text that would
    // result.
    std::string candidate = head + RightFrom(t, start + SelLength());
    std::string text;
    Variant key = Null();
    bool found = false;
    if (lookup) {
        TDataSet* list = c->LookupListDataSet();
        TField* f = c->Field();
        if (!list || !f) return true;
        found = list->Locate(f->LookupResultField(), candidate, TLocateOptions{loCaseInsensitive, loPartialKey});
        if (found) {
            text = list->FieldByName(f->LookupResultField())->Text();
            key = list->FieldValues(f->LookupKeyFields());
        } else if (c->OnNotInList) {
            text = candidate;
        } else {
            return true;
        }
    } else {
        int i = StringsLocate(c->PickList(), candidate, true);
        // As in typing, a pick entry with no key counts as not found.
        if (i >= c->KeyList()->Count()) i = -1;
        found = i >= 0 && g->PrepareEdit();
        if (found) {
            text = c->PickList()->Strings(i);
            key = c->KeyList()->Strings(i);
            if (FPickList && FListVisible) FPickList->SetItemIndex(i);
        } else if (c->OnNotInList) {
            text = candidate;
        } else {
            return true;
        }
    }
    // The paste goes ahead only if the record can be put into edit state.
    if (!g->PrepareEdit()) return true;
    // A match selects the completed part after the pasted text. Text outside the list puts the
    // caret at its end with nothing selected.
    SetTextKeepingList(text, found ? CharCount(candidate) : CharCount(text));
    if (!found) SetSelLength(0);
    g->SetEditorValue(key);
    g->SetEditorText(text);
    return true;
}

// ---- recent values --------------------------------------------------------------------------------

void TDBGridInplaceEdit::Change()
{
    TInplaceEdit::Change();
    if (FSettingText) return;
    // What the operator typed, pasted or cut is a change the record must take.
    if (TCustomDBGridEh* g = DBGrid(); g && g->DataLink()->Editing()) g->DataLink()->MarkModified();
    // The MRU list reacts to this change once the current message has been handled.
    UserTextChanged();
}

void TDBGridInplaceEdit::UserTextChanged()
{
    // WndProc reads this after the base message handling and clears it, so the MRU list reacts
    // once per message.
    FUserTextChanged = true;
    UpdateImageIndex();
}

bool TDBGridInplaceEdit::MRUListDroppedDown() const { return FMRUListControl && FMRUListControl->Visible(); }

void TDBGridInplaceEdit::DropDownMRUList()
{
    TColumnEh* c = Column();
    TMRUListEh* mru = c ? c->MRUList() : nullptr;
    if (!mru) return;
    if (!FMRUListControl) {
        FMRUListControl = std::make_unique<TMRUListboxEh>(this);
        FMRUListControl->OnRelease = [this](bool inside) { CloseUpMRUList(inside); };
    }
    TStrings* items = FMRUListControl->Items();
    // The column's MRU list fills the items with entries matching the text. When none match, the
    // list closes.
    if (!mru->CollectMatches(items, Text()) || items->Count() == 0) {
        CloseUpMRUList(false);
        return;
    }
    // Only the first showing counts as a drop-down; later calls refresh an open list.
    bool first = !MRUListDroppedDown();
    TRect er = GetEditRect();
    TPoint topLeft = ClientToScreen(Point(er.Left, 0));
    TRect owner = Rect(topLeft.X, topLeft.Y, topLeft.X + er.Width(), topLeft.Y + Height());
    // The list is at least as wide as the edit rectangle. A stored width of 0 also gives the edit
    // width.
    int width = mru->Width() > er.Width() ? mru->Width() : er.Width();
    // Shows between 1 and the stored row count, but never more rows than there are items.
    FMRUListControl->ShowUnder(owner, first, Color(), Font(), width, std::min(items->Count(), std::max(1, mru->Rows())));
    if (first) {
        mru->SetDroppedDown(true);
        mru->NotifyDropDown();
    }
}

void TDBGridInplaceEdit::CloseUpMRUList(bool accept)
{
    // A list that is not showing has nothing to close, and its column is not notified.
    if (!MRUListDroppedDown()) return;
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    // Any mouse capture is cancelled, so a drag in the list ends with it.
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
    FMRUListControl->HideList();
    TMRUListEh* mru = c ? c->MRUList() : nullptr;
    if (mru) {
        // The size a user gave the list stays for the next time.
        if (FMRUListControl->Resized()) {
            mru->SetRows(FMRUListControl->ShownRows());
            mru->SetWidth(FMRUListControl->Width());
        }
        mru->SetDroppedDown(false);
        mru->NotifyCloseUp(accept);
    }
    std::string chosen = FMRUListControl->SelectedText();
    // Accepting needs a selected item, an editor that is not read-only, and a record that can be
    // edited.
    if (accept && g && !ReadOnly() && FMRUListControl->ItemIndex() >= 0 && g->PrepareEdit()) {
        FSettingText = true;
        SetText(chosen);
        FSettingText = false;
        SetModified(true);
        g->SetEditorText(chosen);
        if (Focused()) SelectAll();
    }
}

// ---- image, required mark, mouse -----------------------------------------------------------------

void TDBGridInplaceEdit::UpdateImageIndex()
{
    TColumnEh* c = Column();
    TCustomImageList* images = ColumnImages();
    int index = -1;
    if (c && images) {
        TField* f = c->Field();
        // A column without a pick list whose field is an integer uses the field's value as the
        // image index. Otherwise the index is the text's position in the pick list.
        if (!c->HasPickList() && f && IsIntegerType(f->DataType())) index = f->IsNull() ? -1 : f->AsInteger();
        else index = c->PickList()->IndexOf(Text());
        // Text found nowhere takes the column's not-in-key-list image.
        if (index < 0) index = c->NotInKeyListIndex();
    }
    // A repaint happens only when the image changes.
    if (index == FImageIndex) return;
    FImageIndex = index;
    Invalidate();
}

bool TDBGridInplaceEdit::RequiredStateShown() const
{
    TCustomDBGridEh* g = DBGrid();
    TColumnEh* c = Column();
    TField* f = c ? c->Field() : nullptr;
    if (!g || !f || !c->HighlightRequired() || !g->DataLink()->Active()) return false;
    // Only an inserted record marks a required field that is still null. The column's handler may
    // change the result either way.
    bool draw = g->DataLink()->DataSet()->State() == dsInsert && f->Required() && f->IsNull();
    if (c->OnCheckDrawRequiredState) c->OnCheckDrawRequiredState(c, Text(), draw);
    return draw;
}

void TDBGridInplaceEdit::DrawRequiredState(TCanvas* canvas)
{
    if (!RequiredStateShown()) return;
    TRect r = GetEditRect();
    canvas->Pen()->SetColor(clRed);
    canvas->Pen()->SetWidth(1);
    // The line runs under the text, from 2 in on the left to 3 short of the edit rectangle's right
    // edge.
    int length = r.Right - 3 - (r.Left + 2);
    if (length > 0) ToolCtrlsEh::DrawDottedLine(canvas, Point(r.Left + 2, ClientHeight() - 1), length, false, true);
}

void TDBGridInplaceEdit::PaintWindow(HDC dc)
{
    TInplaceEdit::PaintWindow(dc);
    TCanvas canvas;
    // The canvas borrows the DC given by the paint. It is detached again before the canvas goes
    // out of scope.
    canvas.SetHandle(dc);
    int indent = TreeIndent();
    if (indent > 0) {
        // The tree boxes take the indent strip: on the right in right-to-left layout, otherwise on
        // the left.
        TRect boxes = UseRightToLeftAlignment() ? Rect(Width() - indent, 0, Width(), Height()) : Rect(0, 0, indent, Height());
        DBGrid()->DrawTreeBoxes(&canvas, boxes, Color(), false);
    }
    DrawRequiredState(&canvas);
    TColumnEh* c = Column();
    TCustomImageList* images = ColumnImages();
    if (c && images && c->ShowImageAndText() && FImageIndex >= 0 && Visible()) {
        // The image sits just after the indent, over the base painting, on a fill in the editor's
        // colour.
        TRect r = Rect(2 + indent, 0, images->Width() + 2 + indent, Height());
        canvas.Brush()->SetColor(Color());
        canvas.FillRect(r);
        ToolCtrlsEh::PaintCentredImage(&canvas, r, images, false, FImageIndex);
    }
    canvas.SetHandle(nullptr);
}

void TDBGridInplaceEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TWeakRef<TControl> guard(this);
    // A press on the node's own box (the last before the text) shows or hides its children.
    int indent = TreeIndent();
    // The node's box is the TreeBoxWidth strip that ends at the indent. With an indent of 36 and a
    // box width of 18, x from 18 to 35 toggles the node.
    if (indent > 0 && button == mbLeft && x >= indent - DBGridEh::TreeBoxWidth && x < indent) {
        DBGrid()->ExpandCurrentNode(0);
        // Expanding may destroy the editor, so it stops if it is gone.
        if (!guard) return;
    }
    TInplaceEdit::MouseDown(button, shift, x, y);
    if (!guard) return;
    TColumnEh* c = Column();
    // With DblClickNextVal, a double-click steps forward, and Shift+double-click steps back.
    if (button == mbLeft && shift.Contains(ssDouble) && c && c->DblClickNextVal()) StepValue(!shift.Contains(ssShift));
}

bool TDBGridInplaceEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    // While a list is open, the wheel is swallowed, so it cannot move the grid's record under the
    // list.
    if (FListVisible) return true;
    return TInplaceEdit::DoMouseWheel(shift, wheelDelta, mousePos);
}
