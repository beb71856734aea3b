// The date-time picker (with its check box) and the month calendar, over
// Qt's date-time edit and calendar.
#include "ComCtrls.h"
#include "DateUtils.h"
#include "QzStdPrivate.h"
#include "SysUtils.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QTableView>

using namespace qzgui;

QZ_CLASS_IMPL(TDateTimePicker, TWinControl)
QZ_CLASS_IMPL(TMonthCalendar, TWinControl)

namespace {

// The platform's format letters to Qt's: the same except "m" (minutes only
// after an hour or before seconds in the platform's, here always "mm" for
// minutes after "h") and "t"/"tt" for the time, which Qt does not know.
QString QtFormat(const std::string& f, TDateTimeKind kind, TDTDateFormat df)
{
    if (f.empty()) {
        if (kind == dtkTime) return "HH:mm:ss";
        return df == dfLong ? "yyyy'年'M'月'd'日'" : "yyyy-MM-dd";
    }
    return QS(f);
}

// What a numeric part of the date or time takes: its range and how many
// digits fill it. A day is filled by two digits whatever the month, so that
// the "1" of a 31 typed into February is not sent on to another part.
struct TField {
    int Min, Max, Digits;
};

bool FieldOf(QDateTimeEdit::Section s, TField& f)
{
    switch (s) {
    case QDateTimeEdit::YearSection: f = {1, 9999, 4}; return true;
    case QDateTimeEdit::MonthSection: f = {1, 12, 2}; return true;
    case QDateTimeEdit::DaySection: f = {1, 31, 2}; return true;
    case QDateTimeEdit::HourSection: f = {0, 23, 2}; return true;
    case QDateTimeEdit::MinuteSection:
    case QDateTimeEdit::SecondSection: f = {0, 59, 2}; return true;
    default: return false;   // AM/PM and milliseconds: the edit's own keys
    }
}

// The date-time edit itself is the window (keys and focus take the layer's
// road); the check box sits inside it at the left, the text after it.
//
// The digits are typed into one part (the year, the month, the day) at a
// time, as in the system's date pickers: the part keeps the digits typed
// into it, shown as typed, until it is full (four digits of a year, two of a
// month, or a first digit no second could follow, as a 4 in a month); then
// it takes the value and the next part is chosen. Right and Left choose the
// part after and before; a Right pressed just after a part filled itself
// and moved on is the move already made, so "2026, Right, 12, Right, 05"
// and "20261205" type the same date. A part left before it is full takes
// what was typed (a year of one or two digits in the century around now);
// Backspace takes back the last digit. A digit that would take a part past
// its range is refused with a beep; a day past the month's end becomes the
// month's last day, with a beep.
class QzPicker : public QDateTimeEdit {
public:
    QzPicker(TDateTimePicker* p, QWidget* parent) : QDateTimeEdit(parent), P(p)
    {
        // Month and day names as the system shows them.
        setLocale(QLocale(QLocale::Chinese, QLocale::China));
        Check = new QCheckBox(this);
        Check->setFocusPolicy(Qt::NoFocus);
        Edit = this;
        setFocusPolicy(Qt::StrongFocus);
        lineEdit()->installEventFilter(this);
    }
    TDateTimePicker* P;
    QCheckBox* Check;
    QDateTimeEdit* Edit;
    int Programmatic = 0;
    void PlaceCheck(bool shown)
    {
        Check->setVisible(shown);
        const int w = shown ? Check->sizeHint().width() + 2 : 0;
        Check->setGeometry(3, (height() - Check->sizeHint().height()) / 2, Check->sizeHint().width(),
                           Check->sizeHint().height());
        lineEdit()->setTextMargins(w, 0, 0, 0);
    }
    void SetBackground(const QColor& c)
    {
        // The box stays a window's white in a coloured picker, or it would
        // fade into the colour.
        QPalette box = Check->palette();
        box.setColor(QPalette::Base, QCol(clWindow));
        Check->setPalette(box);
        for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(lineEdit())}) {
            QPalette pal = part->palette();
            pal.setColor(QPalette::Base, c);
            part->setPalette(pal);
        }
    }
    // A date set by the program drops what was being typed.
    void Forget()
    {
        Typed.clear();
        Advanced = false;
    }
    // The digits typed into the current part take effect now (the part is
    // left, or a key other than a digit comes).
    void Commit()
    {
        Advanced = false;
        if (Typed.isEmpty()) return;
        const QDateTimeEdit::Section s = currentSection();
        int v = Typed.toInt();
        const int n = int(Typed.size());
        Typed.clear();
        TField f;
        if (!FieldOf(s, f)) return Show();
        if (s == YearSection && n <= 2) {
            const int from = int(YearOf(Now())) - FormatSettings.TwoDigitYearCenturyWindow;
            v += from / 100 * 100;
            if (FormatSettings.TwoDigitYearCenturyWindow > 0 && v < from) v += 100;
        }
        if (v < f.Min) {   // a month or day of 0: the part keeps its value
            QApplication::beep();
            return Show();
        }
        Apply(s, v);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QDateTimeEdit::resizeEvent(e);
        PlaceCheck(Check->isVisibleTo(this));
    }
    // A click puts the caret into a part of the date (the year, the month,
    // the day): that part is selected then, so the digits typed next replace
    // it. With the caret alone in it, they were refused until an arrow key
    // had selected a part.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == lineEdit() && e->type() == QEvent::MouseButtonPress) Commit();
        if (o == lineEdit() && e->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(this, [this] {
                if (!lineEdit()->hasSelectedText() && currentSection() != QDateTimeEdit::NoSection)
                    setSelectedSection(currentSection());
            }, Qt::QueuedConnection);
        return QDateTimeEdit::eventFilter(o, e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        const int key = e->key();
        TField f;
        const bool numeric = FieldOf(currentSection(), f);
        if (mods == Qt::NoModifier && key >= Qt::Key_0 && key <= Qt::Key_9 && numeric) {
            if (!isReadOnly()) TypeDigit(key - Qt::Key_0, f);
            e->accept();
            return;
        }
        if (mods == Qt::NoModifier && key == Qt::Key_Backspace && numeric) {
            if (!isReadOnly() && !Typed.isEmpty()) {
                Typed.chop(1);
                ShowTyped();
            }
            e->accept();
            return;
        }
        if (mods == Qt::NoModifier && (key == Qt::Key_Right || key == Qt::Key_Left)) {
            const bool moved = Advanced;
            Commit();
            if (!(key == Qt::Key_Right && moved)) {
                const int i = currentSectionIndex() + (key == Qt::Key_Right ? 1 : -1);
                if (i >= 0 && i < sectionCount()) setSelectedSection(sectionAt(i));
                else Select();
            }
            e->accept();
            return;
        }
        Commit();
        QDateTimeEdit::keyPressEvent(e);
    }
    // The arrow's calendar and the wheel change the date as it is: the
    // digits typed before them are taken first, never applied over their date.
    void mousePressEvent(QMouseEvent* e) override
    {
        Commit();
        QDateTimeEdit::mousePressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        Commit();
        QDateTimeEdit::wheelEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Forget();
        QDateTimeEdit::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Commit();
        QDateTimeEdit::focusOutEvent(e);
    }

private:
    QString Typed;           // the digits typed into the current part so far
    int TypedAt = 0;         // where the part starts in the text
    int TypedLength = 0;     // how long it shows now
    bool Advanced = false;   // the current part was chosen by the one before filling itself

    void Select() { setSelectedSection(currentSection()); }
    // The text as the value shows it, the current part selected.
    void Show()
    {
        {
            QSignalBlocker quiet(lineEdit());
            lineEdit()->setText(textFromDateTime(dateTime()));
        }
        Select();
    }
    void TypeDigit(int digit, const TField& f)
    {
        Advanced = false;
        if (Typed.isEmpty()) {
            Select();
            TypedAt = lineEdit()->selectionStart();
            TypedLength = int(lineEdit()->selectedText().size());
        }
        // A digit that would take the part past its range (a 3 after the 1
        // of a month) is refused with a beep; the part keeps what it had.
        if ((Typed + QChar('0' + digit)).toInt() > f.Max) {
            QApplication::beep();
            return;
        }
        Typed += QChar('0' + digit);
        const int v = Typed.toInt();
        if (int(Typed.size()) < f.Digits && v * 10 <= f.Max) {
            ShowTyped();
            return;
        }
        const int i = currentSectionIndex();
        Commit();
        if (i + 1 < sectionCount()) {
            setSelectedSection(sectionAt(i + 1));
            Advanced = true;
        }
    }
    // The part shows the digits typed so far, padded with zeros to the
    // width it has (a year typed as 20 shows 0020 until it is full).
    void ShowTyped()
    {
        if (Typed.isEmpty()) return Show();
        const QString shown = Typed.rightJustified(TypedLength, QChar('0'));
        {
            QSignalBlocker quiet(lineEdit());
            QString text = lineEdit()->text();
            text.replace(TypedAt, TypedLength, shown);
            lineEdit()->setText(text);
        }
        TypedLength = int(shown.size());
        lineEdit()->setSelection(TypedAt, TypedLength);
    }
    void Apply(QDateTimeEdit::Section s, int v)
    {
        QDate d = date();
        QTime t = time();
        int y = d.year(), m = d.month(), day = d.day();
        switch (s) {
        case YearSection: y = v; break;
        case MonthSection: m = v; break;
        case DaySection: day = v; break;
        case HourSection: t = QTime(v, t.minute(), t.second(), t.msec()); break;
        case MinuteSection: t = QTime(t.hour(), v, t.second(), t.msec()); break;
        case SecondSection: t = QTime(t.hour(), t.minute(), v, t.msec()); break;
        default: break;
        }
        const int last = QDate(y, m, 1).daysInMonth();
        if (day > last) {
            // Only a day typed past the month's end beeps: a month or year
            // typed over a 31st moves the day quietly, as it shows.
            if (s == DaySection) QApplication::beep();
            day = last;
        }
        setDateTime(QDateTime(QDate(y, m, day), t, dateTime().timeSpec()));
        Show();
    }
};

} // namespace

struct TDateTimePicker::TImpl {
    QzPicker* W = nullptr;
};

TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner), FImpl(std::make_unique<TImpl>())
{
    SetBounds(0, 0, 186, 21);
    NativeDefaults(this, true);
    FDateTime = Now();
}

TDateTimePicker::~TDateTimePicker()
{
    if (FImpl->W) FImpl->W->P = nullptr;
}

QWidget* TDateTimePicker::CreateWindowHandle(const TCreateParams&, QWidget* parent)
{
    FImpl->W = new QzPicker(this, parent);
    return FImpl->W;
}

void TDateTimePicker::CreateWindowDone()
{
    QzPicker* w = FImpl->W;
    ApplyFont(this, w);
    PaintColour();
    Push();
    QObject::connect(w->Edit, &QDateTimeEdit::dateTimeChanged, w, [this, w](const QDateTime& v) {
        if (FImpl->W != w || w->Programmatic) return;
        TDateTime t = FromQDateTime(v);
        // A date picker keeps the time part it had, a time picker the date part.
        if (FKind == dtkDate) t = DateOf(t) + TimeOf(FDateTime);
        else t = DateOf(FDateTime) + TimeOf(t);
        Guarded(this, [&] { NativeChanged(t); });
    });
    QObject::connect(w->Check, &QCheckBox::toggled, w, [this, w](bool on) {
        if (FImpl->W != w || w->Programmatic) return;
        Guarded(this, [&] { NativeChecked(on); });
    });
}

void TDateTimePicker::DestroyWnd()
{
    if (FImpl->W) {
        FImpl->W->P = nullptr;
        FImpl->W = nullptr;
    }
    TWinControl::DestroyWnd();
}

void TDateTimePicker::Push()
{
    QzPicker* w = FImpl->W;
    if (!w) return;
    ++w->Programmatic;
    w->Forget();
    w->PlaceCheck(FShowCheckbox);
    w->Check->setChecked(FChecked);
    w->Edit->setReadOnly(FShowCheckbox && !FChecked);
    w->Edit->setCalendarPopup(FKind == dtkDate && FDateMode == dmComboBox);
    w->Edit->setDisplayFormat(QtFormat(FFormat, FKind, FDateFormat));
    if (FMinDate != 0) w->Edit->setMinimumDateTime(ToQDateTime(FMinDate));
    else w->Edit->clearMinimumDateTime();
    if (FMaxDate != 0) w->Edit->setMaximumDateTime(ToQDateTime(FMaxDate));
    else w->Edit->clearMaximumDateTime();
    w->Edit->setDateTime(ToQDateTime(FDateTime));
    --w->Programmatic;
}

void TDateTimePicker::NativeChanged(TDateTime v)
{
    if (v == FDateTime) return;
    FDateTime = v;
    if (OnChange) OnChange(this);
}

void TDateTimePicker::NativeChecked(bool v)
{
    FChecked = v;
    if (FImpl->W) FImpl->W->Edit->setReadOnly(FShowCheckbox && !v);
    if (OnChange) OnChange(this);
}

void TDateTimePicker::SetKind(TDateTimeKind v)
{
    FKind = v;
    Push();
}

void TDateTimePicker::SetDateTime(TDateTime v)
{
    if (FMinDate != 0 && v < FMinDate) v = FMinDate;
    if (FMaxDate != 0 && v > FMaxDate) v = FMaxDate;
    FDateTime = v;
    Push();
}
TDateTime TDateTimePicker::Date() const { return DateOf(FDateTime); }
void TDateTimePicker::SetDate(TDateTime v) { SetDateTime(DateOf(v) + TimeOf(FDateTime)); }
TDateTime TDateTimePicker::Time() const { return TimeOf(FDateTime); }
void TDateTimePicker::SetTime(TDateTime v) { SetDateTime(DateOf(FDateTime) + TimeOf(v)); }

void TDateTimePicker::SetShowCheckbox(bool v)
{
    FShowCheckbox = v;
    Push();
}
void TDateTimePicker::SetChecked(bool v)
{
    FChecked = v;
    Push();
}
void TDateTimePicker::SetDateFormat(TDTDateFormat v)
{
    FDateFormat = v;
    Push();
}
void TDateTimePicker::SetDateMode(TDTDateMode v)
{
    FDateMode = v;
    Push();
}
void TDateTimePicker::SetFormat(const std::string& v)
{
    FFormat = v;
    Push();
}
void TDateTimePicker::SetMinDate(TDateTime v)
{
    FMinDate = v;
    SetDateTime(FDateTime);
}
void TDateTimePicker::SetMaxDate(TDateTime v)
{
    FMaxDate = v;
    SetDateTime(FDateTime);
}

void TDateTimePicker::KeyDown(WORD& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    if (key == 0 || !FShowCheckbox || shift.Contains(ssAlt) || shift.Contains(ssCtrl)) return;
    // The check box takes no focus of its own: the keyboard reaches it
    // through the picker, or a date could not be given without a mouse.
    if (key == VK_SPACE) {
        key = 0;
        if (FImpl->W) FImpl->W->Check->setChecked(!FChecked);   // tells NativeChecked
        else NativeChecked(!FChecked);
        return;
    }
    // Unchecked, a digit ticks the box and goes into the date; a step of
    // the date ticks it, showing the date it starts from.
    if (FChecked) return;
    const bool digit = (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9);
    const bool step = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
    if (!digit && !step) return;
    if (step) key = 0;
    if (FImpl->W) FImpl->W->Check->setChecked(true);
    else NativeChecked(true);
}

void TDateTimePicker::CNKeyDown2(TMessage& m)
{
    const WPARAM key = m.WParam;
    const bool typing = (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) ||
                        key == VK_BACK || key == VK_LEFT || key == VK_RIGHT;
    if (!typing && FImpl->W) FImpl->W->Commit();
    inherited::Dispatch(m);
}

void TDateTimePicker::WMMouse(TMessage& m) { MouseToNative<TDateTimePicker, TWinControl>(this, m); }

void TDateTimePicker::CMColorChanged3(TMessage& m)
{
    inherited::Dispatch(m);
    PaintColour();
}

void TDateTimePicker::PaintColour()
{
    if (FImpl->W) FImpl->W->SetBackground(QCol(Color()));
}

void TDateTimePicker::CMFontChanged2(TMessage& m)
{
    inherited::Dispatch(m);
    ApplyFont(this, FImpl->W);
}

// ---- month calendar -----------------------------------------------------------------------------

namespace {
class QzCalendar : public QCalendarWidget {
public:
    QzCalendar(TMonthCalendar* c, QWidget* parent) : QCalendarWidget(parent), C(c)
    {
        setLocale(QLocale(QLocale::Chinese, QLocale::China));
        setGridVisible(false);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setFocusPolicy(Qt::StrongFocus);
    }
    TMonthCalendar* C;
    int Programmatic = 0;
};
}

struct TMonthCalendar::TImpl {
    QzCalendar* W = nullptr;
};

TMonthCalendar::TMonthCalendar(TComponent* owner) : TWinControl(owner), FImpl(std::make_unique<TImpl>())
{
    SetBounds(0, 0, 225, 160);
    NativeDefaults(this, false);
    FDate = DateOf(Now());
}

TMonthCalendar::~TMonthCalendar()
{
    if (FImpl->W) FImpl->W->C = nullptr;
}

QWidget* TMonthCalendar::CreateWindowHandle(const TCreateParams&, QWidget* parent)
{
    FImpl->W = new QzCalendar(this, parent);
    return FImpl->W;
}

void TMonthCalendar::CreateWindowDone()
{
    QzCalendar* w = FImpl->W;
    ApplyFont(this, w);
    Push();
    QObject::connect(w, &QCalendarWidget::selectionChanged, w, [this, w] {
        if (FImpl->W != w || w->Programmatic) return;
        TDateTime d = FromQDateTime(QDateTime(w->selectedDate(), QTime(0, 0)));
        Guarded(this, [&] { NativeChanged(d); });
    });
    QObject::connect(w, &QCalendarWidget::clicked, w, [w](QDate) {
        if (TMonthCalendar* c = w->C) Guarded(c, [&] { c->DayClicked(); });
    });
}

void TMonthCalendar::DestroyWnd()
{
    if (FImpl->W) {
        FImpl->W->C = nullptr;
        FImpl->W = nullptr;
    }
    TWinControl::DestroyWnd();
}

void TMonthCalendar::Push()
{
    QzCalendar* w = FImpl->W;
    if (!w) return;
    ++w->Programmatic;
    w->setMinimumDate(FMinDate != 0 ? ToQDateTime(FMinDate).date() : QDate(1753, 1, 1));
    w->setMaximumDate(FMaxDate != 0 ? ToQDateTime(FMaxDate).date() : QDate(9999, 12, 31));
    w->setSelectedDate(ToQDateTime(FDate).date());
    --w->Programmatic;
}

void TMonthCalendar::NativeChanged(TDateTime v)
{
    FDate = v;
    Click();
}

void TMonthCalendar::SetDate(TDateTime v)
{
    v = DateOf(v);
    if (FMinDate != 0 && v < FMinDate) v = DateOf(FMinDate);
    if (FMaxDate != 0 && v > FMaxDate) v = DateOf(FMaxDate);
    FDate = v;
    Push();
}
void TMonthCalendar::SetMinDate(TDateTime v)
{
    FMinDate = v;
    SetDate(FDate);
}
void TMonthCalendar::SetMaxDate(TDateTime v)
{
    FMaxDate = v;
    SetDate(FDate);
}

int TMonthCalendar::HitTest(TPoint p) const
{
    QzCalendar* w = FImpl->W;
    if (!w || !w->rect().contains(p.X, p.Y)) return MCHT_NOWHERE;
    for (QWidget* c = w->childAt(p.X, p.Y); c && c != w; c = c->parentWidget()) {
        const QString name = c->objectName();
        if (name == QLatin1String("qt_calendar_prevmonth")) return MCHT_TITLEBTNPREV;
        if (name == QLatin1String("qt_calendar_nextmonth")) return MCHT_TITLEBTNNEXT;
        if (name == QLatin1String("qt_calendar_monthbutton")) return MCHT_TITLEMONTH;
        if (name == QLatin1String("qt_calendar_yearbutton") || name == QLatin1String("qt_calendar_yearedit"))
            return MCHT_TITLEYEAR;
        if (name == QLatin1String("qt_calendar_navigationbar")) return MCHT_TITLEBK;
        if (auto* view = qobject_cast<QTableView*>(c)) {
            QModelIndex i = view->indexAt(view->viewport()->mapFrom(w, QPoint(p.X, p.Y)));
            if (!i.isValid()) return MCHT_CALENDARBK;
            bool dayNames = w->horizontalHeaderFormat() != QCalendarWidget::NoHorizontalHeader;
            bool weekNumbers = w->verticalHeaderFormat() != QCalendarWidget::NoVerticalHeader;
            if (dayNames && i.row() == 0) return MCHT_CALENDARDAY;
            if (weekNumbers && i.column() == 0) return MCHT_CALENDARWEEKNUM;
            return MCHT_CALENDARDATE;
        }
    }
    return MCHT_CALENDARBK;
}

TPoint TMonthCalendar::MinimalSize() const
{
    if (!FImpl->W) return Point(Width(), Height());
    QSize s = FImpl->W->minimumSizeHint();
    return Point(s.width(), s.height());
}

void TMonthCalendar::WMMouse(TMessage& m) { MouseToNative<TMonthCalendar, TWinControl>(this, m); }
