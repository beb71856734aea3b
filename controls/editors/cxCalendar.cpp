/*
 * Implements a month calendar control, a scrolling month picker that pops up over its header, and
 * a popup variant that closes itself when a choice is made. The calendar keeps two dates:
 * FFirstDate, always the first of the shown month, and FSelectDate, which may be NullDate. Mouse,
 * keyboard, wheel and the arrow timer all funnel into StepMonth, SetFirstDate or SetSelectDate,
 * and Paint redraws from those two dates. A finished pick goes out through DoDateChosen and then
 * HidePopup. The month list reads its calendar's metrics when it opens and writes the picked month
 * back through SetFirstDate when it closes.
 */
#include "cxCalendar.h"

#include "DateUtils.h"
#include "ExtCtrls.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "Windows.h"
#include "cxDateUtils.h"
#include "cxEditPaintUtils.h"
#include "cxFormats.h"
#include "cxGraphics.h"
#include "cxLookAndFeelPainters.h"

#include <algorithm>
#include <cmath>

QZ_CLASS_IMPL(TMonthListBox, TcxCustomPopupWindow)
QZ_CLASS_IMPL(TcxCustomCalendar, TcxControl)
QZ_CLASS_IMPL(TcxPopupCalendar, TcxCustomCalendar)

using cxClasses::GetResourceString;
using cxDateUtils::NullDate;

namespace {
const TcxResourceStringRec cxSDatePopupToday = {"cxSDatePopupToday", "今天"};
const TcxResourceStringRec cxSDatePopupClear = {"cxSDatePopupClear", "清除"};

// The upper bound is the day after December 31, 9999, so any time of day on that last date still
// counts.
bool IsRealDate(TDateTime D)
{
    return D >= cxCalendar::MinCalendarDate() && D < cxCalendar::MaxCalendarDate() + 1;
}

// DecodeDate yields 16-bit parts; this widens them to int so callers can shift months and years
// without narrowing.
void Decode(TDateTime D, int& Y, int& M, int& Day)
{
    uint16_t y, m, d;
    DecodeDate(D, y, m, d);
    Y = y;
    M = m;
    Day = d;
}

TDateTime FirstOfMonth(TDateTime D)
{
    int y, m, d;
    Decode(D, y, m, d);
    return EncodeDate(y, m, 1);
}

int FontSize(TFont* AFont) { return std::abs(AFont->Size()); }
}  // namespace

namespace cxCalendar {
TDateTime MinCalendarDate() { return EncodeDate(1, 1, 1); }
TDateTime MaxCalendarDate() { return EncodeDate(9999, 12, 31); }
}  // namespace cxCalendar

// ---- the month list ------------------------------------------------------------------------------------

TMonthListBox::TMonthListBox(TWinControl* AOwnerControl) : TcxCustomPopupWindow(AOwnerControl)
{
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque});
    FTopDate = NullDate;
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(200);
    FTimer->OnTimer = [this](TObject* s) { DoTimer(s); };
    SetTakesFocus(false);
    SetTopMostWithOwner(true);
}

TMonthListBox::~TMonthListBox() = default;

void TMonthListBox::BeforeDestruction()
{
    FTimer.reset();
    TcxCustomPopupWindow::BeforeDestruction();
}

TcxCustomCalendar* TMonthListBox::Calendar() const { return dynamic_cast<TcxCustomCalendar*>(OwnerControl()); }

// The pointer's distance beyond the list, counted in whole item heights, picks a faster interval.
// For example, -25 with height 10 gives 2 steps and 100 ms. Three or more steps, or a zero height,
// give the fastest rate of 50 ms.
UINT TMonthListBox::ScrollInterval(int ADistance, int AItemHeight)
{
    static const UINT kIntervals[4] = {500, 250, 100, 50};
    int steps = AItemHeight > 0 ? std::abs(ADistance) / AItemHeight : 3;
    return kIntervals[std::min(steps, 3)];
}

void TMonthListBox::Popup(TWinControl* AFocusedControl)
{
    TcxCustomCalendar* c = Calendar();
    if (!c) return;
    Font()->Assign(c->Font());
    // Rows match the calendar header's height, and the list is six calendar columns wide and seven
    // rows tall, plus a one-pixel frame on each side.
    FItemHeight = c->HeaderHeight() - 2;
    int w = 6 * c->ColWidth() + 2, h = 7 * FItemHeight + 2;
    SetBounds(Left(), Top(), w, h);
    int y, m, d;
    Decode(c->FirstDate(), y, m, d);
    // The top row starts three months before the shown month, so that month sits in the middle
    // row, which FItemIndex = 3 highlights at first.
    cxDateUtils::ShiftMonth(y, m, -3);
    FTopDate = y >= 1 ? EncodeDate(y, m, 1) : NullDate;
    if (FTopDate == NullDate) {
        // Near the first months: the list still shows seven real months.
        FTopDate = cxCalendar::MinCalendarDate();
    }
    const TRect& cap = c->HeaderCaptionRect();
    // The list is centred on the header caption in screen coordinates.
    TPoint centre = c->ClientToScreen(TPoint{(cap.Left + cap.Right) / 2, (cap.Top + cap.Bottom) / 2});
    FOrigin = TPoint{centre.X - w / 2, centre.Y - h / 2};
    FItemIndex = 3;
    TcxCustomPopupWindow::Popup(AFocusedControl);
}

void TMonthListBox::DoShowed()
{
    TcxCustomPopupWindow::DoShowed();
    SetCaptureControl(this);
}

void TMonthListBox::ClosePopup(bool ACallCloseQuery)
{
    // Capture is taken in DoShowed so that moves and releases outside the list still reach it. It
    // is released here before closing.
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
    FTimer->SetEnabled(false);
    TcxCustomCalendar* c = Calendar();
    // A release with no row under the pointer (FItemIndex -1) closes without changing the month.
    // Otherwise the highlighted row's month becomes the calendar's first date.
    if (c && FItemIndex >= 0 && FTopDate != NullDate) {
        int y, m, d;
        Decode(FTopDate, y, m, d);
        cxDateUtils::ShiftMonth(y, m, FItemIndex);
        if (y >= 1 && y <= 9999) c->SetFirstDate(EncodeDate(y, m, 1));
    }
    TcxCustomPopupWindow::ClosePopup(ACallCloseQuery);
}

void TMonthListBox::ShiftTop(int AMonths)
{
    int y, m, d;
    Decode(FTopDate, y, m, d);
    cxDateUtils::ShiftMonth(y, m, AMonths);
    // The seven rows stay within years 1 to 9999.
    int last = y * 12 + m - 1 + 6;
    if (y < 1 || last > 9999 * 12 + 11) return;
    FTopDate = EncodeDate(y, m, 1);
    Invalidate();
}

// FSign, set in ListMouseMove, scrolls one month up or down per tick.
void TMonthListBox::DoTimer(TObject*) { ShiftTop(FSign); }

void TMonthListBox::ListMouseMove(int X, int Y)
{
    int h = ClientHeight();
    // Inside the list: stop auto-scrolling and highlight the row under the pointer. The row is
    // clamped to 6 for the last pixel rows.
    if (X >= 0 && X < ClientWidth() && Y >= 0 && Y < h) {
        FTimer->SetEnabled(false);
        int index = FItemHeight > 0 ? std::min(Y / FItemHeight, 6) : -1;
        if (index != FItemIndex) {
            FItemIndex = index;
            Invalidate();
        }
        return;
    }
    // Outside the list, no row is highlighted, so a release there picks nothing.
    if (FItemIndex != -1) {
        FItemIndex = -1;
        Invalidate();
    }
    int d;
    // Distance above the list is negative. Below it, the distance starts at 1 for the first pixel
    // row under the list.
    if (Y < 0) d = Y;
    else if (Y >= h) d = Y + 1 - h;
    else {
        // Beside the list but level with its rows, nothing scrolls.
        FTimer->SetEnabled(false);
        return;
    }
    FSign = d < 0 ? -1 : 1;
    UINT interval = ScrollInterval(d, FItemHeight);
    // The timer is restarted only when the speed changes, so steady pointer motion does not keep
    // postponing the next tick.
    if (!FTimer->Enabled() || FTimer->Interval() != interval) {
        FTimer->SetInterval(interval);
        FTimer->SetEnabled(true);
    }
}

void TMonthListBox::ListMouseUp() { ClosePopup(); }

void TMonthListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxCustomPopupWindow::MouseMove(Shift, X, Y);
    ListMouseMove(X, Y);
}

void TMonthListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
    ListMouseUp();
}

void TMonthListBox::Paint()
{
    TcxCanvas canvas(Canvas());
    TRect r{0, 0, ClientWidth(), ClientHeight()};
    canvas.FrameRect(r, clWindowText);
    InflateRect(r, -1, -1);
    canvas.SetFont(Font());
    if (FTopDate == NullDate) return;
    int y, m, d;
    Decode(FTopDate, y, m, d);
    for (int i = 0; i < 7; ++i) {
        TRect row{r.Left, r.Top + i * FItemHeight, r.Right, r.Top + (i + 1) * FItemHeight};
        bool hot = i == FItemIndex;
        canvas.FillRect(row, hot ? clWindowText : clWindow);
        Canvas()->Font()->SetColor(hot ? clWindow : clWindowText);
        Canvas()->Brush()->SetStyle(bsClear);
        // Years past 9999 leave their row blank, since they cannot be encoded.
        if (y <= 9999) canvas.DrawText(TcxCustomCalendar::MonthCaption(EncodeDate(y, m, 1)), row,
                                       ctfCenterH | ctfCenterV | ctfSingleLine);
        Canvas()->Brush()->SetStyle(bsSolid);
        cxDateUtils::NextMonth(y, m);
    }
}

// ---- the calendar ----------------------------------------------------------------------------------------

TcxCustomCalendar::TcxCustomCalendar(TComponent* AOwner) : TcxControl(AOwner)
{
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque});
    // The selection starts at today and the grid at today's month.
    FSelectDate = Date();
    FFirstDate = FirstOfMonth(FSelectDate);
    SetBounds(Left(), Top(), 20, 20);
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(200);
    FTimer->OnTimer = [this](TObject* s) { DoTimer(s); };
    FMonthList = std::make_unique<TMonthListBox>(this);
    SetWantedKeys(TcxWantedKeys{wkAll, wkArrows, wkChars, wkTab});
    FTodayButton = new TButton(this);
    FTodayButton->SetCaption(GetResourceString(&cxSDatePopupToday));
    FTodayButton->OnClick = [this](TObject* s) { TodayClick(s); };
    FClearButton = new TButton(this);
    FClearButton->SetCaption(GetResourceString(&cxSDatePopupClear));
    FClearButton->OnClick = [this](TObject* s) { ClearClick(s); };
    FTodayButton->SetParent(this);
    FClearButton->SetParent(this);
    // Both buttons start shown. FLayoutDone is set only after the buttons exist, because
    // CalculateLayout reads their captions and sets their bounds.
    FDateButtons = TDateButtons{btnClear, btnToday};
    FFlat = true;
    FLayoutDone = true;
    CalculateLayout();
}

TcxCustomCalendar::~TcxCustomCalendar() = default;

void TcxCustomCalendar::BeforeDestruction()
{
    FTimer.reset();
    // The timer goes first so that no tick can step months while the list is closing.
    if (FMonthList && FMonthList->IsPoppedUp()) FMonthList->ClosePopup();
    TcxControl::BeforeDestruction();
}

void TcxCustomCalendar::CreateWnd()
{
    TcxControl::CreateWnd();
    // Metrics depend on canvas text measurement, so the layout is recalculated once a window
    // exists.
    FontChanged();
}

void TcxCustomCalendar::FontChanged()
{
    TcxControl::FontChanged();
    CalculateLayout();
}

int TcxCustomCalendar::GetSpacing() { return FontSize(Font()) / 2; }

TPoint TcxCustomCalendar::GetButtonsOffset()
{
    int o = MulDiv(FontSize(Font()), 3, 4);
    return TPoint{o, o};
}

// Last day of the shown month, e.g. February 2024 gives the 29th.
TDateTime TcxCustomCalendar::GetLastDate()
{
    int y, m, d;
    Decode(FFirstDate, y, m, d);
    return EncodeDate(y, m, cxDateUtils::GetDaysInMonth(y, m));
}

// Maps a date to its grid column relative to the start of the week. With StartOfWeek 0, a Sunday
// (DayOfWeek 1) gives diff 1 and column 0, and a Saturday gives diff 6 and column 6.
int TcxCustomCalendar::ColOfDate(TDateTime ADate) const
{
    int first = cxFormats::GetFormatController()->StartOfWeek();
    int diff = DayOfWeek(ADate) - first;
    return diff > 0 ? diff - 1 : diff + 6;
}

TDateTime TcxCustomCalendar::GetFirstVisibleDate()
{
    int col = ColOfDate(FFirstDate);
    // When the month begins in column 0, a whole week of the previous month is shown instead, so
    // the first row always holds at least one earlier day. The grid then spans 42 days, ending at
    // first + 41.
    return FFirstDate - (col == 0 ? 7 : col);
}

TDateTime TcxCustomCalendar::GetLastVisibleDate() { return GetFirstVisibleDate() + 41; }

TSize TcxCustomCalendar::GetSize()
{
    // Width is two side margins plus seven columns. Height adds the header, the day-name row, six
    // week rows and the footer only when some button is shown.
    FFullWidth = 2 * FSideWidth + 7 * FColWidth;
    int h = FHeaderHeight + 6 * FRowHeight + FDaysOfWeekHeight + 1;
    if (!FDateButtons.Empty()) h += FFooterHeight;
    return TSize{FFullWidth, h + 1};
}

void TcxCustomCalendar::SetDateButtons(TDateButtons Value)
{
    FDateButtons = Value;
    // Visibility follows the set, and the layout is redone so the footer appears or goes.
    FClearButton->SetVisible(Value.Contains(btnClear));
    FTodayButton->SetVisible(Value.Contains(btnToday));
    CalculateLayout();
}

void TcxCustomCalendar::SetFlat(bool Value)
{
    FFlat = Value;
    CalculateLayout();
}

void TcxCustomCalendar::CalculateLayout()
{
    if (!FLayoutDone) return;
    FTodayButton->SetTabStop(false);
    FTodayButton->SetTabOrder(1);
    FClearButton->SetTabStop(false);
    FClearButton->SetTabOrder(3);
    TcxCanvas* c = Canvas();
    c->SetFont(Font());
    // All metrics derive from the size of a "0". With "0" 7 pixels wide, columns are 21, the sides
    // 14, and the full width 175.
    int zw = c->TextWidth("0"), zh = c->TextHeight("0");
    FColWidth = 3 * zw;
    FSideWidth = 2 * zw;
    FRowHeight = zh + 2;
    FHeaderHeight = zh + 5;
    FDaysOfWeekHeight = FRowHeight + 1;
    // Buttons share one width: the wider caption plus one column width.
    FButtonWidth = std::max(c->TextWidth(FClearButton->Caption()), c->TextWidth(FTodayButton->Caption())) + FColWidth;
    FSpacing = GetSpacing();
    FButtonHeight = MulDiv(c->TextHeight("Wg"), 20, 13) + 1;
    FFooterHeight = MulDiv(FontSize(Font()), 3, 4) + FButtonHeight + FSpacing;

    TSize s = GetSize();
    SetBounds(Left(), Top(), s.cx, s.cy);
    int w = s.cx, bw = FButtonWidth;
    int by = s.cy - FFooterHeight + FSpacing;
    bool today = FDateButtons.Contains(btnToday), clear = FDateButtons.Contains(btnClear);
    if (today && clear) {
        // With both buttons, the free width is split into three equal gaps. For w = 175 and bw =
        // 50 the gap is 25, so Today sits at x = 25 and Clear at 100.
        int gap = (w - 2 * bw) / 3;
        FTodayButton->SetBounds(gap, by, bw + 1, FButtonHeight);
        FClearButton->SetBounds(w - bw - gap, by, bw + 1, FButtonHeight);
    } else {
        // With one button or none, both get the same centred bounds, and only a visible one shows.
        int x = (w - bw) / 2;
        FTodayButton->SetBounds(x, by, bw + 1, FButtonHeight);
        FClearButton->SetBounds(x, by, bw + 1, FButtonHeight);
    }
    // Outside the flat style, the arrows are inset by one pixel to clear the drawn edge.
    int m = FFlat ? 0 : 1;
    FLeftArrowRect = TRect{m, m, FColWidth + m - 2, FHeaderHeight - 1};
    FRightArrowRect = TRect{w - m - FColWidth + 2, m, w - m, FHeaderHeight - 1};
    FHeaderCaptionRect = TRect{FLeftArrowRect.Right, 0, FRightArrowRect.Left, FHeaderHeight};
    FHeaderRect = TRect{0, 0, w, FHeaderHeight};
    // FDaysRect covers the day-name row and all six week rows. GetDateAtPoint and MouseMove depend
    // on its top.
    FDaysRect = TRect{0, FHeaderHeight + 1, w, FHeaderHeight + 1 + FDaysOfWeekHeight + 6 * FRowHeight + 1};
    Invalidate();
}

bool TcxCustomCalendar::CanResize(int& NewWidth, int& NewHeight)
{
    // Once metrics exist, any resize is overridden by the computed size, so the control cannot be
    // stretched.
    if (FColWidth > 0) {
        TSize s = GetSize();
        NewWidth = s.cx;
        NewHeight = s.cy;
    }
    return true;
}

void TcxCustomCalendar::SetFirstDate(TDateTime Value)
{
    // Any date in the month is accepted and normalised to the 1st. An out-of-range date or the
    // same month changes nothing.
    if (!IsRealDate(Value)) return;
    TDateTime first = FirstOfMonth(Value);
    if (first == FFirstDate) return;
    FFirstDate = first;
    Invalidate();
}

void TcxCustomCalendar::SetSelectDate(TDateTime Value)
{
    // Dates beyond years 1 to 9999 cannot be shown: the selection stays.
    if (Value != NullDate && !IsRealDate(Value)) return;
    if (Value == FSelectDate) return;
    FSelectDate = Value;
    // The grid is moved only when the new date falls outside the 42 visible days. The second check
    // runs after the first may have moved FFirstDate.
    if (Value != NullDate) {
        if (std::floor(Value) < GetFirstVisibleDate()) {
            int y, m, d;
            Decode(Value, y, m, d);
            cxDateUtils::PrevMonth(y, m);
            // No month before January 1: the date is in its own month's grid then.
            FFirstDate = y >= 1 ? EncodeDate(y, m, 1) : FirstOfMonth(Value);
        }
        if (std::floor(Value) > GetLastVisibleDate()) FFirstDate = FirstOfMonth(Value);
    }
    Invalidate();
}

TDateTime TcxCustomCalendar::GetDateAtPoint(const TPoint& P)
{
    TRect client{0, 0, ClientWidth(), ClientHeight()};
    if (!PtInRect(client, P)) return NullDate;
    // Week rows start below the day names and the separator line, the same y that Paint uses for
    // its first row.
    int top = FDaysRect.Top + FDaysOfWeekHeight + 1;
    if (P.X < FSideWidth || P.X >= FSideWidth + 7 * FColWidth || P.Y < top || P.Y >= top + 6 * FRowHeight ||
        FColWidth <= 0 || FRowHeight <= 0)
        return NullDate;
    // For example, with side 14, column 21 and row height 15, a point at x = 60 and 32 pixels
    // below the top gives column 2 and row 2, which is the first visible date + 16.
    int col = (P.X - FSideWidth) / FColWidth, row = (P.Y - top) / FRowHeight;
    TDateTime d = GetFirstVisibleDate() + row * 7 + col;
    return IsRealDate(d) ? d : NullDate;
}

std::string TcxCustomCalendar::MonthCaption(TDateTime AFirstDate)
{
    int y, m, d;
    Decode(AFirstDate, y, m, d);
    return FormatSettings.LongMonthNames[size_t(m - 1)] + " " + std::to_string(y);
}

std::string TcxCustomCalendar::DayLetter(int AWeekDay)
{
    // Any weekday number is folded into 0–6, so 8 gives 1 and -1 gives 6.
    std::u16string name = Utf8ToUtf16(FormatSettings.ShortDayNames[size_t(((AWeekDay % 7) + 7) % 7)]);
    if (name.empty()) return std::string();
    TFontCharset cs = Font()->Charset();
    // The system's own character set stands in for the default one.
    if (cs == DEFAULT_CHARSET) cs = GB2312_CHARSET;
    // For these character sets the last character of the short name is shown, otherwise the first.
    // The cut is made on UTF-16 units.
    bool last = cs == GB2312_CHARSET || cs == CHINESEBIG5_CHARSET || cs == ARABIC_CHARSET;
    return Utf16ToUtf8(name.substr(last ? name.size() - 1 : 0, 1));
}

void TcxCustomCalendar::StepMonth(int ADelta)
{
    int y, m, d;
    Decode(FFirstDate, y, m, d);
    cxDateUtils::ShiftMonth(y, m, ADelta);
    // The calendar ends with December 9999 and starts with January 1.
    if (y < 1 || y > 9999) return;
    SetFirstDate(EncodeDate(y, m, 1));
}

void TcxCustomCalendar::DoDateChosen(TDateTime ADate)
{
    // Fires only when a handler is set. Today, Clear, a mouse release on a day and the popup's
    // Enter key all report through here.
    if (OnDateChosen) OnDateChosen(this, ADate);
}

void TcxCustomCalendar::TodayClick(TObject*)
{
    // SetSelectDate may move the grid to today's month. The chosen date is then reported and any
    // popup state is cleared.
    SetSelectDate(Date());
    DoDateChosen(FSelectDate);
    HidePopup();
}

void TcxCustomCalendar::ClearClick(TObject*)
{
    SetSelectDate(NullDate);
    DoDateChosen(NullDate);
    HidePopup();
}

void TcxCustomCalendar::HidePopup()
{
    // Stops arrow repetition and month-list scrolling, and closes the list if open.
    // TcxPopupCalendar overrides this to also notify its owner.
    if (FTimer) FTimer->SetEnabled(false);
    if (FMonthList) {
        FMonthList->ScrollTimer()->SetEnabled(false);
        if (FMonthList->IsPoppedUp()) FMonthList->ClosePopup();
    }
}

void TcxCustomCalendar::DoTimer(TObject*)
{
    // Repeats the arrow while the pointer stays on it.
    const TPoint& p = FMousePos;
    // FLastArrow records which arrow was pressed. Moving onto the other arrow does not start it
    // repeating.
    if (FLastArrow < 0 && PtInRect(FLeftArrowRect, p)) StepMonth(-1);
    else if (FLastArrow > 0 && PtInRect(FRightArrowRect, p)) StepMonth(1);
}

void TcxCustomCalendar::UpdateHotArea(const TPoint& P)
{
    // Only the caption is hot. Its rectangle is repainted only when the state changes.
    int area = PtInRect(FHeaderCaptionRect, P) ? 1 : 0;
    if (area != FHotArea) {
        FHotArea = area;
        InvalidateRect(FHeaderCaptionRect, false);
    }
}

void TcxCustomCalendar::MouseEnter(TControl* AControl)
{
    TcxControl::MouseEnter(AControl);
    UpdateHotArea(ScreenToClient(cxControls::GetMouseCursorPos()));
}

void TcxCustomCalendar::MouseLeave(TControl* AControl)
{
    TcxControl::MouseLeave(AControl);
    // A point outside every rectangle clears the hot caption.
    UpdateHotArea(TPoint{-1, -1});
}

void TcxCustomCalendar::KeyDown(WORD& Key, TShiftState Shift)
{
    if (FSelectDate != NullDate) {
        // Navigation works on the date part only. Moves that land on the same day skip
        // SetSelectDate, which keeps a time part in the selection.
        TDateTime d = std::floor(FSelectDate);
        // Ctrl must be the only modifier held for the Ctrl forms of Home and End.
        bool ctrl = Shift == TShiftState{ssCtrl};
        int y, m, day;
        Decode(d, y, m, day);
        TDateTime next = d;
        switch (Key) {
        case VK_PRIOR:
        case VK_NEXT:
            if (Key == VK_PRIOR) cxDateUtils::PrevMonth(y, m);
            else cxDateUtils::NextMonth(y, m);
            // The day is clamped to the target month, so January 31 with Page Down becomes
            // February 28 or 29. Stepping beyond years 1 to 9999 leaves the date unchanged.
            next = y >= 1 && y <= 9999 ? EncodeDate(y, m, std::min(day, cxDateUtils::GetDaysInMonth(y, m))) : d;
            break;
        // Home and End go to the ends of the week row, or with Ctrl to the ends of the month.
        case VK_HOME: next = ctrl ? EncodeDate(y, m, 1) : d - ColOfDate(d); break;
        case VK_END:
            next = ctrl ? EncodeDate(y, m, cxDateUtils::GetDaysInMonth(y, m)) : d + 6 - ColOfDate(d);
            break;
        case VK_LEFT: next = d - 1; break;
        case VK_RIGHT: next = d + 1; break;
        case VK_UP:
            // Alt+Up and Alt+Down do not move the selection. The popup calendar uses them to
            // close.
            if (Shift != TShiftState{ssAlt}) next = d - 7;
            break;
        case VK_DOWN:
            if (Shift != TShiftState{ssAlt}) next = d + 7;
            break;
        default: break;
        }
        if (next != d) SetSelectDate(next);
    }
    TcxControl::KeyDown(Key, Shift);
}

void TcxCustomCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxControl::MouseDown(Button, Shift, X, Y);
    // Remembered so that the release ending a double click does not report a date a second time.
    FDoubleClickRelease = Shift.Contains(ssDouble);
    // DoTimer tests this position to decide whether the pressed arrow is still under the pointer.
    FMousePos = TPoint{X, Y};
    if (Button != mbLeft) return;
    TPoint p{X, Y};
    UpdateHotArea(p);
    TDateTime d = GetDateAtPoint(p);
    if (d != NullDate) {
        SetSelectDate(d);
        return;
    }
    if (PtInRect(FLeftArrowRect, p) || PtInRect(FRightArrowRect, p)) {
        FLastArrow = PtInRect(FLeftArrowRect, p) ? -1 : 1;
        // One step happens at once, and the 200 ms timer repeats it until the release.
        StepMonth(FLastArrow);
        FTimer->SetEnabled(true);
        return;
    }
    TRect cap = FHeaderCaptionRect;
    // The caption area that opens the month list is one pixel shorter than the drawn caption, and
    // one pixel more so outside the flat style.
    if (!FFlat) ++cap.Top;
    --cap.Bottom;
    if (PtInRect(cap, p)) FMonthList->Popup(this);
}

void TcxCustomCalendar::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxControl::MouseMove(Shift, X, Y);
    FMousePos = TPoint{X, Y};
    UpdateHotArea(TPoint{X, Y});
    // Dragging is ignored while an arrow repeats.
    if (Shift.Contains(ssLeft) && !FTimer->Enabled()) {
        TDateTime d = GetDateAtPoint(TPoint{X, Y});
        // The selection follows the pointer without moving the shown month.
        if (d != NullDate && d != FSelectDate) {
            // Writing the field directly skips SetSelectDate, so the grid never scrolls under a
            // drag.
            FSelectDate = d;
            InvalidateRect(FDaysRect, false);
        }
    }
}

void TcxCustomCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TcxControl::MouseUp(Button, Shift, X, Y);
    // A release that ends arrow repetition only stops the timer and chooses nothing.
    if (FTimer->Enabled()) {
        FTimer->SetEnabled(false);
        return;
    }
    TPoint p{X, Y};
    // Releases on the caption belong to the month list, and releases outside the client area pick
    // nothing.
    if (PtInRect(FHeaderCaptionRect, p)) return;
    if (!PtInRect(TRect{0, 0, ClientWidth(), ClientHeight()}, p)) return;
    HidePopup();
    if (FDoubleClickRelease) return;
    TDateTime d = GetDateAtPoint(p);
    if (d != NullDate) DoDateChosen(d);
}

bool TcxCustomCalendar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TcxControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    TPoint p = ScreenToClient(MousePos);
    if (!PtInRect(FHeaderCaptionRect, p)) return false;
    // A positive (forward) wheel delta goes to the previous month, a negative one to the next.
    StepMonth(WheelDelta > 0 ? -1 : 1);
    return true;
}

void TcxCustomCalendar::Paint()
{
    TcxCanvas* c = Canvas();
    TCanvas* raw = c->Canvas();
    int w = ClientWidth();
    c->SetFont(Font());

    // Header: arrows, caption, bottom edge.
    const TcxCustomLookAndFeelPainterClass painter = TcxUltraFlatLookAndFeelPainter::Instance();
    c->FillRect(FHeaderRect, clBtnFace);
    painter->DrawArrow(c, FLeftArrowRect, paLeft, clBtnText);
    painter->DrawArrow(c, FRightArrowRect, paRight, clBtnText);
    raw->Font()->SetColor(FHotArea == 1 ? cxEditUtils::GetHotLightColor() : clBtnText);
    raw->Brush()->SetStyle(bsClear);
    c->DrawText(MonthCaption(FFirstDate), FHeaderCaptionRect, ctfCenterH | ctfCenterV | ctfSingleLine);
    raw->Brush()->SetStyle(bsSolid);
    // Flat style draws a one-pixel line under the header. Otherwise the header gets an edge.
    if (FFlat) c->FillRect(TRect{0, FHeaderHeight - 1, w, FHeaderHeight}, clBtnText);
    else c->DrawEdge(FHeaderRect, false, false);

    // Day names.
    TRect area{0, FHeaderHeight, w, ClientHeight()};
    c->FillRect(area, Color());
    int namesTop = FDaysRect.Top;
    int sepY = namesTop + FDaysOfWeekHeight - 1;
    c->FillRect(TRect{FSideWidth, sepY, w - FSideWidth, sepY + 1}, clBtnShadow);
    c->FillRect(TRect{FSideWidth, sepY + 1, w - FSideWidth, sepY + 2}, clWindow);
    int first = cxFormats::GetFormatController()->StartOfWeek();
    raw->Brush()->SetStyle(bsClear);
    for (int t = 0; t < 7; ++t) {
        // Each name cell is three pixels narrower than its column, leaving a right margin for
        // right-aligned text.
        TRect cell{FSideWidth + t * FColWidth, namesTop, FSideWidth + (t + 1) * FColWidth - 3, sepY};
        raw->Font()->SetColor(clBtnText);
        c->DrawText(DayLetter(first + t), cell, ctfRight | ctfCenterV | ctfSingleLine);
    }
    raw->Brush()->SetStyle(bsSolid);

    // Days.
    int top = sepY + 2;
    TDateTime today = std::floor(Date()), firstVisible = GetFirstVisibleDate();
    int shownMonth, shownYear, dummy;
    Decode(FFirstDate, shownYear, shownMonth, dummy);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) {
            TDateTime d = firstVisible + row * 7 + col;
            TRect cell{FSideWidth + col * FColWidth, top + row * FRowHeight, FSideWidth + (col + 1) * FColWidth,
                       top + (row + 1) * FRowHeight};
            if (!IsRealDate(d)) continue;   // before year 1 or after 9999: no day
            // With no selection, today's cell takes the highlight instead.
            bool selected = FSelectDate != NullDate ? d == std::floor(FSelectDate) : d == today;
            c->FillRect(cell, selected ? clHighlight : Color());
            TRect text = cell;
            // Today also gets a frame, and its text is inset so the frame stays visible.
            if (d == today) {
                c->FrameRect(cell, clMaroon);
                InflateRect(text, -1, -1);
            }
            int y, m, day;
            Decode(d, y, m, day);
            // Days from the neighbouring months are greyed unless selected.
            raw->Font()->SetColor(selected ? clHighlightText : m != shownMonth ? clGrayText : clWindowText);
            raw->Brush()->SetStyle(bsClear);
            text.Right -= 3;
            c->DrawText(std::to_string(day), text, ctfRight | ctfCenterV | ctfSingleLine);
            raw->Brush()->SetStyle(bsSolid);
        }

    if (!FDateButtons.Empty()) {
        // The footer separator is drawn only when some button is shown, matching the height
        // GetSize reserves.
        int fy = ClientHeight() - FFooterHeight;
        c->FillRect(TRect{FSideWidth, fy, w - FSideWidth, fy + 1}, clBtnShadow);
    }
}

// ---- the popup calendar ---------------------------------------------------------------------------------

void TcxPopupCalendar::HidePopup()
{
    TcxCustomCalendar::HidePopup();
    // The owner is notified after the timers stop and the month list has closed.
    if (OnHidePopup) OnHidePopup(this);
}

void TcxPopupCalendar::KeyDown(WORD& Key, TShiftState Shift)
{
    // The base KeyDown takes Key by reference and may change it, so the original key is saved for
    // the switch.
    WORD key = Key;
    TcxCustomCalendar::KeyDown(Key, Shift);
    switch (key) {
    case VK_RETURN:
        // While the month list is open, Enter does not choose a date.
        if (!MonthList()->IsPoppedUp()) {
            HidePopup();
            DoDateChosen(SelectDate());
        }
        break;
    case VK_ESCAPE: HidePopup(); break;
    case VK_UP:
    case VK_DOWN:
        if (Shift == TShiftState{ssAlt}) HidePopup();
        break;
    case VK_F4:
        // F4 closes the popup unless Alt is held.
        if (!Shift.Contains(ssAlt)) HidePopup();
        break;
    default: break;
    }
}

void TcxPopupCalendar::MouseMove(TShiftState Shift, int X, int Y)
{
    TcxCustomCalendar::MouseMove(Shift, X, Y);
    // Dragged out of the calendar: the edit's own date shows again.
    if (Shift.Contains(ssLeft) && !PtInRect(TRect{0, 0, ClientWidth(), ClientHeight()}, TPoint{X, Y}))
        SetSelectDate(EditDate);
}
