/*
 * A query window with a print, advanced and exit toolbar, a criteria panel and a read-only result
 * grid. Derived windows lay out their criteria on a grid of ColumnWidth by RowHeight cells with
 * CriterionLabel and FinishPanel. SetResult takes ownership of the result component and binds the
 * rows and the where object. Find clears the where, lets CopyCriteria fill it through Put and the
 * DateOf, NumberOf and TextOf helpers, then runs RunQuery. Print passes the result and criteria
 * data sets to the reports of the window's report group.
 */
#include "QryWin.h"

#include "ComCtrls.h"
#include "DB.h"
#include "DBConfig.h"
#include "Database.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "UisGrids.h"
#include "qzRep.h"

QZ_CLASS_IMPL(TQryWinFrm, TWinFrm)

TQryWinFrm::TQryWinFrm(TComponent* owner, const std::string& caption, int reportGroup)
    : TWinFrm(owner), FReportGroup(reportGroup)
{
    SetCaption(caption);
    SetClientSize(760, 520);
    SetPosition(poDefaultPosOnly);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetFlat(true);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonHeight(36);
    ToolBar1->SetHeight(40);
    if (PubFrm) ToolBar1->SetImages(PubFrm->ImageList1);
    // Each button is set far to the right before it is parented, so the toolbar appends it after
    // the buttons already there. Its click calls the given member handler on this window.
    auto button = [this](const std::string& text, int image, void (TQryWinFrm::*handler)(TObject*)) {
        auto* b = new TToolButton(this);
        b->SetLeft(100000);   // after the buttons there are
        b->SetParent(ToolBar1);
        b->SetCaption(text);
        b->SetImageIndex(image);
        b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
        return b;
    };
    ToolButton1 = button("打印", 6, &TQryWinFrm::ToolButton1Click);
    ToolButton2 = button("高级", 8, &TQryWinFrm::ToolButton2Click);
    ToolButton3 = button("  退出  ", 9, &TQryWinFrm::ToolButton3Click);

    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetTop(100);
    Panel1->SetAlign(alTop);
    Panel1->SetCaption("");
    Button1 = UiKit::MakeButton(this, Panel1, "查找", 0, 0);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    btnReset1 = UiKit::MakeButton(this, Panel1, "重置", 0, 0);
    btnReset1->OnClick = [this](TObject* s) { btnReset1Click(s); };

    DBGrid1 = static_cast<Uis::TDBGrid*>(Uis::TDBGrid::StaticClass()->Create(this));
    DBGrid1->SetParent(this);
    DBGrid1->SetAlign(alClient);
    // The rows are a search's result, printed as they show: nothing typed
    // into a cell may change them.
    DBGrid1->SetReadOnly(true);
}

TQryWinFrm::~TQryWinFrm()
{
    // The grid lets go of the rows before they go.
    if (DBGrid1 && DBGrid1->DataSource()) DBGrid1->DataSource()->SetDataSet(nullptr);
    // Freed only after the grid was detached above.
    FResult.reset();
}

void TQryWinFrm::SetResult(std::unique_ptr<TComponent> result, TDataSet* rows, TCustomWhere* where, int layoutId)
{
    FResult = std::move(result);
    FResultData = rows;
    FWhere = where;
    DBGrid1->DataSource()->SetDataSet(rows);
    DBGrid1->SetLayoutId(layoutId);
    // Clears the criteria controls, so the window starts with empty criteria.
    btnReset1Click(nullptr);
}

void TQryWinFrm::ShowHelp(const std::string& topic)
{
    // With no topic given, the class name without its first letter is used: TQryWinFrm gives
    // HelpTopic("QryWinFrm").
    TWinFrm::ShowHelp(topic.empty() ? HelpTopic(ClassName().substr(1)) : topic);
}

TDataSet* TQryWinFrm::CriteriaDataSet() const { return FWhere ? FWhere->DataSet() : nullptr; }

void TQryWinFrm::CriterionLabel(const std::string& caption, int column, int row)
{
    // The label sits 3 pixels below the top of its row. For column 1 its left is ColumnWidth +
    // LabelLeft.
    UiKit::MakeLabel(this, Panel1, caption, column * ColumnWidth + LabelLeft, TopMargin + row * RowHeight + 3);
}

void TQryWinFrm::FinishPanel(int rows, int columns)
{
    // Example: 3 rows give a panel height of two TopMargins plus three RowHeights. The buttons go
    // in the column after the last criteria column.
    Panel1->SetHeight(TopMargin * 2 + rows * RowHeight);
    const int left = columns * ColumnWidth + LabelLeft;
    Button1->SetBounds(left, TopMargin, 75, 25);
    btnReset1->SetBounds(left, TopMargin + RowHeight + 4, 75, 25);
    // The buttons stand right of the criteria and come after them.
    TabLast({Button1, btnReset1});
    // The window only widens, to fit the 75-pixel buttons plus 16 pixels of margin.
    SetClientWidth(std::max(ClientWidth(), left + 75 + 16));
}

Uis::TComboBox* TQryWinFrm::DropDownList(Uis::TComboBox* c)
{
    c->SetStyle(csDropDownList);
    return c;
}

Uis::TDateTimePicker* TQryWinFrm::Optional(Uis::TDateTimePicker* p)
{
    p->SetShowCheckbox(true);
    return p;
}

Uis::TEdit* TQryWinFrm::NumberEdit(Uis::TEdit* e)
{
    e->SetEditType(etNumber);
    return e;
}

Variant TQryWinFrm::DateOf(const Uis::TDateTimePicker* p) { return p->AsDate(); }

Variant TQryWinFrm::NumberOf(const Uis::TEdit* e)
{
    // An empty edit gives Null rather than 0, just as TextOf does for empty text.
    if (e->GetText().empty()) return Null();
    return e->AsDouble();
}

Variant TQryWinFrm::TextOf(const std::string& text) { return text.empty() ? Null() : Variant(text); }

void TQryWinFrm::Put(TField* criterion, const Variant& value) { criterion->SetValue(value); }

void TQryWinFrm::Button1Click(TObject*)
{
    // FWhere comes from SetResult and must be set before a search. It is cleared first so that
    // criteria from the last search do not remain.
    FWhere->Clear();
    CopyCriteria();
    // A query over every student takes seconds: the busy cursor shows from its start.
    UiKit::THourGlass wait;
    RunQuery();
}

void TQryWinFrm::btnReset1Click(TObject*)
{
    // Clears every control this window owns, whatever panel it sits on.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (auto* combo = DynamicCast<Uis::TComboBox>(c)) {
            combo->SetItemIndex(-1);
            // A drop-down list only takes its items, so clearing the index is enough there.
            if (combo->Style() != csDropDownList) combo->SetText("");
        } else if (auto* edit = DynamicCast<TqzEdit>(c)) {
            edit->SetText("");
        } else if (auto* picker = DynamicCast<TqzDateTimePicker>(c)) {
            picker->Reset();
        }
    }
}

void TQryWinFrm::ToolButton1Click(TObject*) { TProjRep::ShowReports({ResultDataSet(), CriteriaDataSet()}, FReportGroup); }

void TQryWinFrm::ToolButton2Click(TObject*)
{
    // The grid's popup menu is attached on each click and then dropped down.
    ToolButton2->SetDropdownMenu(DBGrid1->PopupMenuQz());
    ToolButton2->CheckMenuDropdown();
}

void TQryWinFrm::ToolButton3Click(TObject*) { Close(); }
