// What an operator puts in through a cell's in-place editor reaches the
// record, in the plain table view and in the data-aware one over a data set:
// for every editor kind a column can have, whether the editor is left by
// Enter, Tab, a click into another cell or row, or a move to another row;
// Esc drops it. Records inserted through the grid are posted, and a lookup
// choice stores its key.
#include "GridTestBase.h"

#include "DB.h"
#include "SysUtils.h"
#include "cxButtonEdit.h"
#include "cxCalc.h"
#include "cxCheckBox.h"
#include "cxCurrencyEdit.h"
#include "cxDBLookupComboBox.h"
#include "cxDateEdit.h"
#include "cxDropDownEdit.h"
#include "cxEditorsStartup.h"
#include "cxGridDBTableView.h"
#include "cxGridEditingController.h"
#include "cxGridTableController.h"
#include "cxGridTableLayout.h"
#include "cxGridTablePainters.h"
#include "cxGridTableView.h"
#include "cxImageComboBox.h"
#include "cxMaskEdit.h"
#include "cxMemo.h"
#include "cxSpinEdit.h"
#include "cxVariants.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int RowCount = 8;

// One editor kind: the column's properties, the field (data-aware view) or
// value type (plain view) it edits, the value every row starts with, what
// the operator does in the open editor and the value that should result.
struct TEditorKind {
    const char* Name;
    const char* Field;
    TFieldType FieldType;
    int Size;
    TcxValueTypeClass ValueType;
    TClass Properties;
    std::function<void(TcxCustomEditProperties*, TDataSource*)> Setup;
    Variant Initial;
    std::function<void()> Input;
    Variant Expected;
};

void Retype(const std::string& AText)
{
    GuiTest::KeyPress('A', {ssCtrl});
    GuiTest::TypeText(AText);
}

// Opens the editor's list, moves ASteps down it and takes the row.
void Pick(int ASteps)
{
    GuiTest::KeyPress(VK_F4);
    GuiTest::ProcessEvents();
    for (int i = 0; i < ASteps; ++i) GuiTest::KeyPress(VK_DOWN);
    GuiTest::KeyPress(VK_RETURN);
    GuiTest::ProcessEvents();
}

const std::vector<TEditorKind>& EditorKinds()
{
    static const std::vector<TEditorKind> kinds = {
        {"text", "Name", ftString, 20, TcxStringValueType::Class(), TcxTextEditProperties::StaticClass(), nullptr,
         Variant("张三"), [] { Retype("Zhou"); }, Variant("Zhou")},
        {"mask", "Phone", ftString, 11, TcxStringValueType::Class(), TcxMaskEditProperties::StaticClass(),
         [](TcxCustomEditProperties* P, TDataSource*) {
             auto* p = static_cast<TcxMaskEditProperties*>(P);
             p->SetMaskKind(emkRegExpr);
             p->SetEditMask("\\d+");
         },
         Variant("13900000000"), [] { Retype("13912345678"); }, Variant("13912345678")},
        {"button", "Note", ftString, 20, TcxStringValueType::Class(), TcxButtonEditProperties::StaticClass(), nullptr,
         Variant("无"), [] { Retype("科目二"); }, Variant("科目二")},
        {"memo", "Remark", ftString, 40, TcxStringValueType::Class(), TcxMemoProperties::StaticClass(), nullptr,
         Variant("旧"), [] { Retype("路考通过"); }, Variant("路考通过")},
        {"spin", "Hours", ftInteger, 0, TcxIntegerValueType::Class(), TcxSpinEditProperties::StaticClass(), nullptr,
         Variant(10), [] { Retype("42"); }, Variant(42)},
        {"currency", "Fee", ftCurrency, 0, TcxCurrencyValueType::Class(), TcxCurrencyEditProperties::StaticClass(),
         nullptr, Variant(100.0), [] { Retype("1234.5"); }, Variant(1234.5)},
        {"calc", "Score", ftFloat, 0, TcxFloatValueType::Class(), TcxCalcEditProperties::StaticClass(), nullptr,
         Variant(60.0), [] { Retype("88.5"); }, Variant(88.5)},
        {"date", "SignDate", ftDate, 0, TcxDateTimeValueType::Class(), TcxDateEditProperties::StaticClass(), nullptr,
         Variant::FromDate(EncodeDate(2026, 1, 2)), [] { Retype(DateToStr(EncodeDate(2026, 3, 5))); },
         Variant::FromDate(EncodeDate(2026, 3, 5))},
        {"check box", "Paid", ftBoolean, 0, TcxBooleanValueType::Class(), TcxCheckBoxProperties::StaticClass(), nullptr,
         Variant(false), [] { GuiTest::KeyPress(VK_SPACE); }, Variant(true)},
        {"combo box", "Licence", ftString, 4, TcxStringValueType::Class(), TcxComboBoxProperties::StaticClass(),
         [](TcxCustomEditProperties* P, TDataSource*) {
             auto* items = static_cast<TcxComboBoxProperties*>(P)->Items();
             for (const char* s : {"C1", "C2", "A1"}) items->Add(s);
         },
         Variant("C1"), [] { Pick(2); }, Variant("A1")},
        {"image combo", "Kind", ftInteger, 0, TcxIntegerValueType::Class(), TcxImageComboBoxProperties::StaticClass(),
         [](TcxCustomEditProperties* P, TDataSource*) {
             const char* names[] = {"一类", "二类", "三类"};
             for (int i = 0; i < 3; ++i) {
                 TcxImageComboBoxItem* item = static_cast<TcxImageComboBoxProperties*>(P)->Items()->Add();
                 item->SetDescription(names[i]);
                 item->SetValue(Variant(i + 1));
             }
         },
         Variant(1), [] { Pick(1); }, Variant(2)},
        {"lookup combo", "CoachId", ftInteger, 0, TcxIntegerValueType::Class(),
         TcxLookupComboBoxProperties::StaticClass(),
         [](TcxCustomEditProperties* P, TDataSource* ACoaches) {
             auto* p = static_cast<TcxLookupComboBoxProperties*>(P);
             p->SetListSource(ACoaches);
             p->SetKeyFieldNames("CoachId");
             p->SetListFieldNames("Name");
         },
         Variant(11), [] { Pick(2); }, Variant(13)},
    };
    return kinds;
}

// The coaches a lookup lists.
struct TCoaches {
    TDataSet Set;
    TDataSource Source;
    TCoaches()
    {
        Set.FieldDefs()->Add("CoachId", ftInteger);
        Set.FieldDefs()->Add("Name", ftString, 20);
        Set.CreateDataSet();
        Set.AppendRecord({11, "张建国"});
        Set.AppendRecord({12, "李秀英"});
        Set.AppendRecord({13, "王志强"});
        Set.First();
        Source.SetDataSet(&Set);
    }
};

enum class TViewKind { Plain, DataAware };

// Every editor and the table views started for the length of a test.
class GridWithEditorsTest : public GridTestBase {
protected:
    void SetUp() override
    {
        GridTestBase::SetUp();
        cxEditorsStartup::StartUp();
        cxGridTableView::Initialize();
        cxGridTableController::Initialize();
        cxGridTablePainters::Initialize();
        cxGridDBTableView::Initialize();
    }
    // After the form and the data the editors' lists read have gone.
    void StopEditors()
    {
        cxEditorsStartup::ShutDown();
        // The other suites keep the table view's classes as they find them.
        cxGridTableView::SetControllerClass({});
        cxGridTableView::SetPainterClass({});
    }
};

// A grid with one column per editor kind over eight records, in a plain
// table view or in a data-aware one over a data set with an Id key.
class GridInPlaceValuesTest : public GridWithEditorsTest, public ::testing::WithParamInterface<TViewKind> {
protected:
    void SetUp() override
    {
        GridWithEditorsTest::SetUp();
        Form->SetBounds(0, 0, 1200, 400);
        if (IsDataAware()) MakeDataSet();
        View = static_cast<TcxGridTableView*>(Grid->CreateView(
            IsDataAware() ? TcxGridDBTableView::StaticClass() : TcxGridTableView::StaticClass()));
        View->SetName("View");
        Grid->RootLevel()->Add()->SetGridView(View);
        for (const TEditorKind& kind : EditorKinds()) {
            TcxGridColumn* column = View->CreateColumn();
            if (IsDataAware())
                static_cast<TcxGridDBColumn*>(column)->DataBinding()->SetFieldName(kind.Field);
            else
                column->DataBinding()->SetValueTypeClass(kind.ValueType);
            column->SetPropertiesClass(kind.Properties);
            if (kind.Setup) kind.Setup(column->Properties(), &Coaches.Source);
            column->SetWidth(80);
        }
        if (IsDataAware()) {
            static_cast<TcxGridDBTableView*>(View)->DataController()->SetDataSource(&Source);
        } else {
            TcxCustomDataController* dc = View->DataController();
            dc->SetRecordCount(RowCount);
            for (int r = 0; r < RowCount; ++r)
                for (int i = 0; i < int(EditorKinds().size()); ++i) dc->SetValue(r, i, EditorKinds()[size_t(i)].Initial);
        }
        Grid->SetBounds(0, 0, 1150, 350);
        ShowForm();
    }
    void TearDown() override
    {
        GridTestBase::TearDown();
        Source.SetDataSet(nullptr);
        Data.reset();
        StopEditors();
    }
    bool IsDataAware() const { return GetParam() == TViewKind::DataAware; }
    void MakeDataSet()
    {
        Data = std::make_unique<TDataSet>();
        Data->FieldDefs()->Add("Id", ftInteger);
        for (const TEditorKind& kind : EditorKinds()) Data->FieldDefs()->Add(kind.Field, kind.FieldType, kind.Size);
        Data->CreateDataSet();
        for (int r = 0; r < RowCount; ++r) {
            Data->Append();
            Data->FieldByName("Id")->SetAsInteger(r + 1);
            for (const TEditorKind& kind : EditorKinds()) Data->FieldByName(kind.Field)->SetAsVariant(kind.Initial);
            Data->Post();
        }
        Data->First();
        Source.SetDataSet(Data.get());
    }

    TcxGridTableController* Controller() { return static_cast<TcxGridTableController*>(View->Controller()); }
    TcxGridEditingController* Editing() { return Controller()->EditingController(); }
    TcxGridTableDataCellViewInfo* Cell(int ARow, int AColumn)
    {
        TcxCustomGridRecordViewInfo* row = View->ViewInfo()->RecordsViewInfo()->GetRealItem(ARow);
        return row ? static_cast<TcxGridTableDataCellViewInfo*>(row->GetCellViewInfoByItem(View->Columns(AColumn)))
                   : nullptr;
    }
    TPoint CellCentre(int ARow, int AColumn)
    {
        TcxGridTableDataCellViewInfo* cell = Cell(ARow, AColumn);
        if (!cell) return TPoint{-1, -1};
        TRect r = cell->Bounds;
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // The grid has the focus on the cell, its editor open.
    void OpenEditor(int ARow, int AColumn)
    {
        View->Site()->SetFocus();
        GuiTest::ProcessEvents();
        Controller()->FocusRecord(ARow, true);
        View->Columns(AColumn)->SetFocused(true);
        GuiTest::ProcessEvents();
        GuiTest::KeyPress(VK_F2);
        GuiTest::ProcessEvents();
    }
    // The value row ARow holds in the column: the data set's field of the
    // record with the row's key, or the plain view's record.
    Variant Stored(int ARow, int AColumn)
    {
        if (!IsDataAware()) return View->DataController()->GetValue(ARow, AColumn);
        return Data->Lookup("Id", Variant(ARow + 1), EditorKinds()[size_t(AColumn)].Field);
    }
    // The rows are settled: the data set posts or cancels what is pending.
    bool Settled() { return !IsDataAware() || Data->State() == dsBrowse; }
    int RecordCount() { return IsDataAware() ? Data->RecordCount() : View->DataController()->GetRecordCount(); }

    TCoaches Coaches;
    std::unique_ptr<TDataSet> Data;
    TDataSource Source;
    TcxGridTableView* View = nullptr;
};

std::string Show(const Variant& V) { return V.IsNull() ? "Null" : VarToStr(V); }

}  // namespace

TEST_P(GridInPlaceValuesTest, EveryEditorKindKeepsWhatWasPutIn)
{
    // How the operator leaves the open editor in row ARow; whether the value stays.
    struct TLeaving {
        const char* Name;
        std::function<void(int ARow, int AColumn)> Leave;
        bool Keeps;
    };
    auto clickCell = [this](int ARow, int AColumn) {
        GuiTest::Click(View->Site(), CellCentre(ARow, AColumn));
        GuiTest::ProcessEvents();
    };
    const int last = int(EditorKinds().size()) - 1;
    const std::vector<TLeaving> leavings = {
        // A memo takes Enter for a new line: Ctrl+Enter leaves it.
        {"Enter",
         [this](int, int AColumn) {
             bool memo = View->Columns(AColumn)->Properties()->InheritsFrom(TcxCustomMemoProperties::StaticClass());
             GuiTest::KeyPress(VK_RETURN, memo ? TShiftState{ssCtrl} : TShiftState{});
         },
         true},
        {"Tab", [](int, int) { GuiTest::KeyPress(VK_TAB); }, true},
        {"a click into another cell", [&](int ARow, int AColumn) { clickCell(ARow, AColumn == 0 ? last : 0); }, true},
        // Into a text cell: a click on a check box would toggle that row's box.
        {"a click into another row", [&](int ARow, int AColumn) { clickCell(ARow + 1, AColumn == 0 ? 1 : 0); }, true},
        {"a move to another row", [this](int ARow, int) { Controller()->FocusRecord(ARow + 1, true); }, true},
        {"Esc", [](int, int) { GuiTest::KeyPress(VK_ESCAPE); }, false},
    };
    for (int column = 0; column <= last; ++column) {
        const TEditorKind& kind = EditorKinds()[size_t(column)];
        for (int row = 0; row < int(leavings.size()); ++row) {
            const TLeaving& leaving = leavings[size_t(row)];
            SCOPED_TRACE(std::string(kind.Name) + " editor left by " + leaving.Name);
            OpenEditor(row, column);
            ASSERT_TRUE(Controller()->IsEditing());
            ASSERT_EQ(Editing()->EditingItem(), View->Columns(column));
            kind.Input();
            GuiTest::ProcessEvents();
            leaving.Leave(row, column);
            GuiTest::ProcessEvents();
            // Whatever is still pending goes when the row is left, as a
            // navigator leaves it.
            Controller()->FocusRecord(RowCount - 1, true);
            GuiTest::ProcessEvents();
            EXPECT_TRUE(Settled());
            Variant want = leaving.Keeps ? kind.Expected : kind.Initial;
            Variant got = Stored(row, column);
            EXPECT_TRUE(cxVariants::VarEquals(got, want)) << "stored " << Show(got) << ", wanted " << Show(want);
        }
    }
}

TEST_P(GridInPlaceValuesTest, ARecordInsertedThroughTheGridIsPosted)
{
    View->OptionsView()->SetNewItemRow(true);
    GuiTest::ProcessEvents();
    View->ViewInfo()->Recalculate();
    struct TInsertion {
        const char* Name;
        std::function<void()> Start;
    };
    const std::vector<TInsertion> insertions = {
        {"Insert key",
         [this] {
             OpenEditor(2, 0);
             GuiTest::KeyPress(VK_ESCAPE);
             GuiTest::KeyPress(VK_INSERT);
         }},
        {"new-item row",
         [this] {
             View->Site()->SetFocus();
             TcxGridNewItemRowViewInfo* row = View->ViewInfo()->RowsViewInfo()->NewItemRowViewInfo();
             ASSERT_NE(row, nullptr);
             TRect r = row->GetCellViewInfoByItem(View->Columns(0))->Bounds;
             GuiTest::Click(View->Site(), TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
         }},
    };
    int count = RecordCount();
    for (const TInsertion& insertion : insertions) {
        SCOPED_TRACE(insertion.Name);
        insertion.Start();
        GuiTest::ProcessEvents();
        std::string name = std::string("新学员 ") + insertion.Name;
        GuiTest::TypeText(name);
        ASSERT_TRUE(Controller()->IsEditing()) << "typing opens the editor";
        GuiTest::KeyPress(VK_RETURN);
        GuiTest::ProcessEvents();
        Controller()->FocusRecord(0, true);
        GuiTest::ProcessEvents();
        EXPECT_TRUE(Settled());
        EXPECT_EQ(RecordCount(), ++count);
        bool found = false;
        if (IsDataAware())
            found = Data->Locate("Name", Variant(name), {});
        else
            for (int r = 0; r < RecordCount(); ++r) found |= VarToStr(View->DataController()->GetValue(r, 0)) == name;
        EXPECT_TRUE(found) << name << " was not stored";
    }
}

INSTANTIATE_TEST_SUITE_P(Views, GridInPlaceValuesTest, ::testing::Values(TViewKind::Plain, TViewKind::DataAware),
                         [](const ::testing::TestParamInfo<TViewKind>& I) {
                             return I.param == TViewKind::Plain ? std::string("Plain") : std::string("DataAware");
                         });

namespace {

// Lessons that name their coach by id, with a lookup field giving the
// coach's name, in a data-aware view with a column on each.
class GridLookupFieldTest : public GridWithEditorsTest {
protected:
    void SetUp() override
    {
        GridWithEditorsTest::SetUp();
        for (const char* n : {"LessonId", "CoachId"}) {
            auto* f = new TIntegerField(&Lessons);
            f->SetFieldName(n);
            f->SetDataSet(&Lessons);
        }
        auto* name = new TStringField(&Lessons);
        name->SetFieldName("CoachName");
        name->SetFieldKind(fkLookup);
        name->SetKeyFields("CoachId");
        name->SetLookupDataSet(&Coaches.Set);
        name->SetLookupKeyFields("CoachId");
        name->SetLookupResultField("Name");
        name->SetDataSet(&Lessons);
        Lessons.CreateDataSet();
        Lessons.AppendRecord({1, 11});
        Lessons.AppendRecord({2, 12});
        Lessons.AppendRecord({3, 13});
        Lessons.First();
        Source.SetDataSet(&Lessons);
        View = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
        View->SetName("View");
        Grid->RootLevel()->Add()->SetGridView(View);
        for (const char* field : {"LessonId", "CoachName"}) {
            TcxGridDBColumn* column = View->CreateColumn();
            column->DataBinding()->SetFieldName(field);
            column->SetWidth(120);
        }
        View->DataController()->SetDataSource(&Source);
        Grid->SetBounds(0, 0, 300, 200);
        ShowForm();
    }
    void TearDown() override
    {
        GridTestBase::TearDown();
        Source.SetDataSet(nullptr);
        StopEditors();
    }
    TcxGridDBTableView* View = nullptr;
    TCoaches Coaches;
    TDataSet Lessons;
    TDataSource Source;
};

}  // namespace

TEST_F(GridLookupFieldTest, TheColumnShowsTheLookedUpNameAndAChoiceStoresTheKey)
{
    TcxGridDBColumn* coach = View->Columns(1);
    ASSERT_TRUE(coach->GetProperties()->InheritsFrom(TcxLookupComboBoxProperties::StaticClass()))
        << "a lookup field edits in a lookup combo box";
    // The names the column paints, row by row.
    auto shown = [&] {
        GuiTest::ProcessEvents();
        View->ViewInfo()->Recalculate();
        std::vector<std::string> texts;
        for (int r = 0; r < 3; ++r) {
            auto* cell = static_cast<TcxGridTableDataCellViewInfo*>(
                View->ViewInfo()->RecordsViewInfo()->GetRealItem(r)->GetCellViewInfoByItem(coach));
            auto* edit = cell ? dynamic_cast<TcxCustomTextEditViewInfo*>(cell->EditViewInfo()) : nullptr;
            texts.push_back(edit ? edit->Text : "<none>");
        }
        return texts;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"张建国", "李秀英", "王志强"}));

    // Choose the third coach for the first lesson: the key field takes his id.
    View->Site()->SetFocus();
    View->Controller()->FocusRecord(0, true);
    coach->SetFocused(true);
    GuiTest::KeyPress(VK_F2);
    ASSERT_TRUE(View->Controller()->IsEditing());
    EXPECT_EQ(VarToStr(View->Controller()->EditingController()->Edit()->EditValue()), "11") << "the editor edits the key";
    Pick(2);
    GuiTest::KeyPress(VK_RETURN);
    GuiTest::ProcessEvents();
    View->Controller()->FocusRecord(2, true);
    EXPECT_EQ(Lessons.State(), dsBrowse);
    EXPECT_EQ(VarToStr(Lessons.Lookup("LessonId", Variant(1), "CoachId")), "13");
    EXPECT_EQ(VarToStr(Lessons.Lookup("LessonId", Variant(1), "CoachName")), "王志强");
    // The post reloaded the rows: the column still shows every name.
    EXPECT_EQ(shown(), (std::vector<std::string>{"王志强", "李秀英", "王志强"}));
}

TEST_F(GridLookupFieldTest, WithSmartRefreshTheRecordTakesTheEditorsValueWhenTheDataSetUpdatesIt)
{
    View->DataController()->SetKeyFieldNames("LessonId");
    View->DataController()->DataModeController()->SetSmartRefresh(true);
    TcxGridDBColumn* id = View->Columns(0);
    View->Site()->SetFocus();
    View->Controller()->FocusRecord(1, true);
    id->SetFocused(true);
    GuiTest::KeyPress(VK_F2);
    ASSERT_TRUE(View->Controller()->IsEditing());
    GuiTest::KeyPress('A', {ssCtrl});
    GuiTest::TypeText("42");
    // What a data-aware save button does before it posts.
    Lessons.UpdateRecord();
    EXPECT_EQ(Lessons.FieldByName("LessonId")->AsInteger(), 42);
    int record = View->DataController()->GetEditingRecordIndex();
    EXPECT_EQ(VarToStr(View->DataController()->GetValue(record, 0)), "42") << "the edited record shows the value";
}



TEST_F(GridLookupFieldTest, AFieldThatAsksForTheFocusGetsItsColumnsEditor)
{
    View->Site()->SetFocus();
    View->Controller()->FocusRecord(1, true);
    View->Columns(1)->SetFocused(true);
    GuiTest::ProcessEvents();
    ASSERT_FALSE(View->Controller()->IsEditing());
    // What the data set's check of a required field does before a post.
    Lessons.FieldByName("LessonId")->FocusControl();
    GuiTest::ProcessEvents();
    EXPECT_EQ(View->Controller()->FocusedItem(), View->Columns(0));
    ASSERT_TRUE(View->Controller()->IsEditing());
    EXPECT_EQ(View->Controller()->EditingController()->EditingItem(), View->Columns(0));
    EXPECT_EQ(VarToStr(View->Controller()->EditingController()->Edit()->EditValue()), "2");
}
