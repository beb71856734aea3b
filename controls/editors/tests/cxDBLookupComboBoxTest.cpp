/*
 * Tests a lookup combo box that shows fields of a coaches data set while storing a coach's key.
 * The fixture puts the edit on a form and binds its properties to the coaches source, with CoachId
 * as the key and Name;Phone as the list fields. The GUI tests then drive it with keys and clicks,
 * and read the popup through the properties' grid. The other tests use bare properties objects to
 * cover the list-source check against the provider's field, column handling with Assign, and the
 * registry, where each Initialize is paired with a Finalize.
 */
#include "cxDBLookupComboBox.h"

#include "EditOnForm.h"
#include "LookupTestData.h"
#include "SysUtils.h"
#include "cxEditDBRegisteredRepositoryItems.h"

#include <memory>
#include <string>

namespace {

// The base fixture supplies Form, Edit and the Key helper used by the tests. P caches the edit's
// properties so each test can read and change them directly.
class LookupComboBoxTest : public TEditOnForm<TcxLookupComboBox> {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because the lines after it use the Form and Edit it
        // creates.
        TEditOnForm::SetUp();
        Form->SetBounds(100, 100, 420, 320);
        P = Edit->Properties();
        P->SetListSource(&Data.Source);
        P->SetKeyFieldNames("CoachId");
        P->SetListFieldNames("Name;Phone");
        Edit->SetBounds(10, 10, 200, 21);
        Edit->SetFocus();
        // Pumping events lets the focus and layout settle before any test reads the grid or sends
        // keys.
        GuiTest::ProcessEvents();
    }
    // The grid belongs to the properties. The tests check that opening the list parents it into
    // the popup window.
    TcxLookupDBGrid* Grid() const { return P->Grid(); }
    // A point inside the grid's row ARow.
    TPoint RowPoint(int ARow)
    {
        // Hit-tests each pixel row of the grid at x = 20 and stops at the first y that lands on
        // row ARow. It returns a point 2 pixels lower so a click falls inside the row, or (-1, -1)
        // when the row is not shown, which callers must check.
        for (int y = 0; y < Grid()->ClientHeight(); ++y) {
            TcxLookupGridHitInfo h = Grid()->GetHitInfo(TPoint{20, y});
            if (h.HitKind == lghtRow && h.RowIndex == ARow) return TPoint{20, y + 2};
        }
        return TPoint{-1, -1};
    }
    TCoachesData Data;
    TcxLookupComboBoxProperties* P = nullptr;
};

}  // namespace

TEST_F(LookupComboBoxTest, ShowsTheNameAndStoresTheId)
{
    // The edit stores key 13, and the display text is the Name field of that record. Name is list
    // field index 0 of the two columns.
    Edit->SetEditValue(Variant(13));
    EXPECT_EQ(Edit->GetDisplayText(), "王志强");
    EXPECT_EQ(P->GetListColumnCount(), 2);
    EXPECT_EQ(P->GetListFieldIndex(), 0);

    // Open, the list shows every coach with the current one focused.
    Key(VK_F4);
    ASSERT_TRUE(Edit->HasPopupWindow());
    EXPECT_EQ(Grid()->Parent(), Edit->PopupWindow());
    EXPECT_TRUE(Grid()->Visible());
    EXPECT_EQ(Grid()->GetRowCount(), 5);
    // The focused row follows the edit value set above.
    EXPECT_EQ(Grid()->GetFocusedRowIndex(), 2);

    // A click on a row chooses its coach: the edit shows the name and holds the id.
    TPoint p = RowPoint(4);
    ASSERT_NE(p.Y, -1);
    // Clicking row 4 closes the popup and makes that record current, so the edit now holds key 15
    // and shows its name.
    GuiTest::Click(Grid(), p);
    GuiTest::ProcessEvents();
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_EQ(Edit->GetDisplayText(), "孙红梅");
    EXPECT_TRUE(cxEdit::VarEqualsExact(Edit->EditValue(), Variant(15)));

    // Typing filters the open list, which shrinks to the rows that pass;
    // Enter takes the record typed.
    EXPECT_TRUE(Edit->Focused()) << "the click left the focus in the edit";
    Key(VK_F4);
    // The reopened list is sized for all five rows. After typing, the row count drops at once, but
    // the height is only checked after events are processed.
    EXPECT_EQ(Grid()->ClientHeight(), P->GetListHeight(5));
    Edit->SelectAll();
    GuiTest::TypeText("李");
    ASSERT_TRUE(Edit->HasPopupWindow());
    EXPECT_EQ(Grid()->GetRowCount(), 1);
    GuiTest::ProcessEvents();
    EXPECT_EQ(Grid()->ClientHeight(), P->GetListHeight(1));
    Key(VK_RETURN);
    EXPECT_EQ(Edit->GetDisplayText(), "李秀英");
    // ValidateEdit commits the record found by the typed text, so EditValue becomes key 12.
    ASSERT_TRUE(Edit->ValidateEdit(false));
    EXPECT_TRUE(cxEdit::VarEqualsExact(Edit->EditValue(), Variant(12)));
    EXPECT_EQ(Grid()->GetRowCount(), 5) << "closing takes the filter away";
}

TEST_F(LookupComboBoxTest, TheOpenListInChinese)
{
    // With DropDownAutoSize, the grid is at least as wide as the preferred width of its columns.
    P->SetDropDownAutoSize(true);
    Edit->SetEditValue(Variant(12));
    Key(VK_F4);
    ASSERT_TRUE(Edit->HasPopupWindow());
    // The value follows the focused row as the keys move it, so the Escape at the end leaves 13
    // instead of restoring 12.
    Key(VK_DOWN);
    GuiTest::ProcessEvents();
    std::unique_ptr<TBitmap> shot(GuiTest::Grab(Edit->PopupWindow()));
    ASSERT_TRUE(shot);
    EXPECT_GE(Grid()->Width(), P->GetListPreferredWidth()) << "sized to its columns, every column shows whole";
    EXPECT_EQ(Grid()->GetRowCount(), 5);
    EXPECT_EQ(Grid()->ClientHeight(), P->GetListHeight(5)) << "as high as its five rows";
    // The pictures go to QZ_BINARY_DIR, and each SavePng result is checked.
    EXPECT_TRUE(GuiTest::SavePng(Edit->PopupWindow(), std::string(QZ_BINARY_DIR) + "/editors_lookup_combo_list.png"));
    EXPECT_TRUE(GuiTest::SavePng(Form, std::string(QZ_BINARY_DIR) + "/editors_lookup_combo.png"));
    Key(VK_ESCAPE);
    EXPECT_TRUE(cxEdit::VarEqualsExact(Edit->EditValue(), Variant(13))) << "the keys choose as they move";
}

TEST(LookupComboBoxPropertiesTest, TheListSourceIsCheckedAgainstTheEditedField)
{
    TCoachesData coaches;
    TLessonsData lessons(coaches.Set.get());
    TcxCustomDBEditDefaultValuesProvider provider;
    TcxLookupComboBoxProperties p;
    p.SetDefaultValuesProvider(&provider);

    // A list over the data set the edit writes to.
    provider.SetField(lessons.Set.FieldByName("CoachId"));
    // RaisedDatabaseError returns the raised message, or "nothing raised". A list over the lessons
    // set, which holds the edited field, is refused and leaves ListSource null.
    EXPECT_EQ(RaisedDatabaseError([&] { p.SetListSource(&lessons.Source); }), "Circular datalinks are not allowed");
    EXPECT_EQ(p.ListSource(), nullptr);
    EXPECT_EQ(RaisedDatabaseError([&] { p.SetListSource(&coaches.Source); }), "nothing raised");
    EXPECT_EQ(p.ListSource(), &coaches.Source);

    // A lookup field defines the list itself.
    provider.SetField(lessons.CoachName);
    // Changed makes the properties take the list from the lookup field. ListSource stays null, the
    // grid binds to the coaches set with Name as its list field, and any explicit list source is
    // then refused.
    p.Changed();
    EXPECT_EQ(p.ListSource(), nullptr);
    ASSERT_NE(p.Grid()->DataSource(), nullptr);
    EXPECT_EQ(p.Grid()->DataSource()->DataSet(), coaches.Set.get());
    EXPECT_EQ(p.ListFieldNames(), "Name");
    EXPECT_EQ(p.GetDisplayTextByKey(Variant(14)), "赵丽");
    EXPECT_EQ(RaisedDatabaseError([&] { p.SetListSource(&coaches.Source); }), "Property already defined by lookup field");
    p.SetDefaultValuesProvider(nullptr);
}

TEST(LookupComboBoxPropertiesTest, ColumnsAssignAndTheDefaultListWidth)
{
    TCoachesData coaches;
    TcxLookupComboBoxProperties p;
    p.SetListSource(&coaches.Source);
    p.SetKeyFieldNames("CoachId");
    p.SetListFieldNames("Name;Phone");
    p.ListColumns()->Items(0)->SetWidth(90);
    p.ListColumns()->Items(1)->SetWidth(110);
    // With these widths the preferred width is 90 + 110 = 200.
    EXPECT_EQ(p.GetListPreferredWidth(), 200);
    // Field names match without regard to case, so "phone" finds column 1.
    EXPECT_EQ(p.FindListColumnByFieldName("phone"), 1);
    p.AddListColumnForField("CoachId");
    EXPECT_EQ(p.ListFieldNames(), "CoachId;Name;Phone") << "a column for a field goes first";
    // "name" matches the existing Name column, so no column is added and the count stays 3.
    p.AddListColumnForField("name");
    EXPECT_EQ(p.GetListColumnCount(), 3) << "a field has one column";

    int changes = 0;
    p.OnPropertiesChanged = [&](TObject*) { ++changes; };
    p.ListOptions()->SetShowHeader(false);
    EXPECT_GT(changes, 0) << "the list's options are the properties'";
    // The counter ends before the properties do, which may still report.
    p.OnPropertiesChanged = nullptr;

    TcxLookupComboBoxProperties q;
    p.SetListFieldIndex(1);
    p.SetGridMode(true);
    // Assign copies the source, key and list fields, list field index, grid mode and list options.
    // This lets q look up display text by key on its own.
    q.Assign(&p);
    EXPECT_EQ(q.ListSource(), &coaches.Source);
    EXPECT_EQ(q.KeyFieldNames(), "CoachId");
    EXPECT_EQ(q.ListFieldNames(), "CoachId;Name;Phone");
    EXPECT_EQ(q.GetListFieldIndex(), 1);
    EXPECT_TRUE(q.GridMode());
    EXPECT_FALSE(q.ListOptions()->ShowHeader());
    EXPECT_EQ(q.GetDisplayTextByKey(Variant(11)), "张建国");
}

TEST(LookupComboBoxPropertiesTest, LookupFieldsGetTheLookupComboBoxFromTheRegistry)
{
    // Initialize adds the properties class to the edit registry with the description checked
    // below.
    cxDBLookupComboBox::Initialize();
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    int index = r->IndexOfClass(TcxLookupComboBoxProperties::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(r->GetDescription(index), "LookupComboBox|Represents a lookup combo box control");

    // With the DB repository items initialized, a lookup field maps to a lookup combo item with no
    // grid lines, no header and the lsEditFixedList style.
    cxEditDBRegisteredRepositoryItems::Initialize();
    TCoachesData coaches;
    TLessonsData lessons(coaches.Set.get());
    auto* item = dynamic_cast<TcxEditRepositoryLookupComboBoxItem*>(
        cxEditDBRegisteredRepositoryItems::GetDefaultEditDBRepositoryItems()->GetItemByField(lessons.CoachName));
    ASSERT_NE(item, nullptr);
    TcxLookupComboBoxProperties* p = item->Properties();
    EXPECT_EQ(p->ListOptions()->GridLines(), glNone);
    EXPECT_FALSE(p->ListOptions()->ShowHeader());
    EXPECT_EQ(p->DropDownListStyle(), lsEditFixedList);

    // After Finalize, the lookup field falls back to the default item, and the default repository
    // holds no lookup combo item. The DB registry is finalized last.
    cxDBLookupComboBox::Finalize();
    TcxEditDBRegisteredRepositoryItems* fields = cxEditDBRegisteredRepositoryItems::GetDefaultEditDBRepositoryItems();
    EXPECT_EQ(fields->GetItemByField(lessons.CoachName), fields->GetDefaultItem());
    TcxEditRepository* repository = cxEdit::GetDefaultEditRepository();
    for (int i = 0; i < repository->Count(); ++i)
        EXPECT_EQ(dynamic_cast<TcxEditRepositoryLookupComboBoxItem*>(repository->Items(i)), nullptr);
    cxEditDBRegisteredRepositoryItems::Finalize();
}
