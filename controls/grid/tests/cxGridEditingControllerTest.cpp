// The in-place editor of a record view: one hidden edit per editor
// properties object shown over the focused cell, opened by keys, clicks and
// the delayed click, fed from and posting to the data controller, closed by
// Enter, Esc and leaving, and refused where editing is not allowed.
#include "GridTestBase.h"

#include "StdCtrls.h"
#include "cxGridEditingController.h"
#include "cxTextEdit.h"

namespace {

// Fixture for the editor tests. It builds a test table view with two string items over eight
// records, plus a plain edit outside the grid that can take the focus away. The grid is sized to
// show exactly five rows, and each test starts with row 1's Name cell focused and no editor open.
class GridEditingTest : public GridTestBase {
protected:
    void SetUp() override
    {
        GridTestBase::SetUp();
        // The editors scope is created after the base setup and reset only after the base
        // teardown, so it outlives the grid and every edit the grid made.
        Editors = std::make_unique<TDefaultEditorsScope>();
        View = static_cast<TcxGridTestTableView*>(Grid->CreateView(TcxGridTestTableView::StaticClass()));
        View->SetName("TableView");
        Grid->RootLevel()->Add()->SetGridView(View);
        // Neither item gets a properties class here, which is why both share the default text
        // editor's single edit in the first test.
        for (const char* name : {"ColName", "ColCity"}) {
            TcxCustomGridTableItem* item = View->CreateItem();
            item->SetName(name);
            item->DataBinding()->SetValueTypeClass(TcxStringValueType::Class());
            item->SetWidth(100);
        }
        TcxCustomDataController* dc = View->DataController();
        dc->SetRecordCount(8);
        // Row i holds names[i] in item 0 and "City" followed by i in item 1, so row 1's City cell
        // reads "City1" and row 3's reads "City3", the texts the tests compare with EditText.
        const char* names[] = {"张三", "李四", "王五", "赵六", "孙七", "周八", "吴九", "郑十"};
        for (int i = 0; i < 8; ++i) {
            dc->SetValue(i, 0, Variant(std::string(names[i])));
            dc->SetValue(i, 1, Variant("City" + std::to_string(i)));
        }
        // Something outside the grid to take the focus.
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(0, 260, 100, 20);
        Grid->SetBounds(0, 0, 300, 200);
        ShowForm();
        // Five whole rows on screen.
        int frame = 200 - View->TableViewInfo()->ClientBounds.Height();
        // The 200-pixel grid minus its client height gives frame, the height of the header and
        // borders. Adding it to five row heights leaves room for exactly five records, so a top
        // record index of 3 scrolls row 1 out of sight in the parking test.
        Grid->SetBounds(0, 0, 300, 5 * GridTesting::RowHeight + frame);
        GuiTest::ProcessEvents();
        // Every test expects the editor, once opened, to hold row 1's values.
        Focus(1, Name());
    }
    void TearDown() override
    {
        GridTestBase::TearDown();
        Editors.reset();
    }
    TcxCustomGridTableItem* Name() { return View->GetItem(0); }
    TcxCustomGridTableItem* City() { return View->GetItem(1); }
    TcxCustomGridTableController* Controller() { return View->Controller(); }
    TcxGridEditingController* Editing() { return Controller()->EditingController(); }
    TcxCustomDataController* DC() { return View->DataController(); }
    TcxGridSite* Site() { return View->Site(); }
    // The grid's site takes the keyboard focus with a record and an item focused.
    void Focus(int ARow, TcxCustomGridTableItem* AItem)
    {
        // The site takes the focus before the record and item are focused, because editing is
        // refused while the site lacks the focus.
        Site()->SetFocus();
        GuiTest::ProcessEvents();
        Controller()->FocusRecord(ARow, false);
        AItem->SetFocused(true);
        GuiTest::ProcessEvents();
    }
    TcxGridTableDataCellViewInfo* Cell(int ARow, TcxCustomGridTableItem* AItem)
    {
        // Returns null for a record with no view info on screen. CellCentre dereferences the
        // result unchecked, so it may only be called for visible rows.
        TcxCustomGridRecordViewInfo* row = View->TableViewInfo()->RecordsViewInfo()->GetRealItem(ARow);
        return row ? static_cast<TcxGridTableDataCellViewInfo*>(row->GetCellViewInfoByItem(AItem)) : nullptr;
    }
    TPoint CellCentre(int ARow, TcxCustomGridTableItem* AItem)
    {
        TRect r = Cell(ARow, AItem)->Bounds;
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::string EditText() { return Editing()->Edit() ? VarToStr(Editing()->Edit()->EditValue()) : "<none>"; }
    std::string Value(int ARow, int AItem) { return VarToStr(DC()->GetValue(ARow, AItem)); }

    std::unique_ptr<TDefaultEditorsScope> Editors;
    TcxGridTestTableView* View = nullptr;
    TEdit* Other = nullptr;
};

// ---- showing and hiding

TEST_F(GridEditingTest, AnEditedItemGetsOneEditOverItsCellLoadedWithTheValue)
{
    // Each OnInitEdit call is recorded with ":edit" only when the edit passed in is already the
    // controller's current Edit. The expectation therefore checks that the handler runs once and
    // after the edit has become current.
    std::vector<std::string> inits;
    View->OnInitEdit = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit) {
        inits.push_back(AItem->Name() + (AEdit == Editing()->Edit() ? ":edit" : ":?"));
    };
    ASSERT_TRUE(Site()->Focused());
    Name()->SetEditing(true);
    ASSERT_TRUE(Name()->Editing());
    TcxCustomEdit* edit = Editing()->Edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(inits, std::vector<std::string>{"ColName:edit"});
    EXPECT_EQ(edit->Parent(), Site());
    EXPECT_TRUE(edit->Visible());
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(EditText(), "李四");
    TRect expected;
    Cell(1, Name())->GetEditBounds(expected);
    EXPECT_EQ(edit->BoundsRect(), expected);
    EXPECT_FALSE(Site()->TabStop()) << "the edit is the tab stop while it shows";
    EXPECT_TRUE(View->IsControlFocused());
    // When this environment variable names a folder, a picture of the grid with its editor showing
    // is saved there; nothing else depends on it.
    if (const char* dir = getenv("QZ_KEEP_PICTURES")) GuiTest::SavePng(Grid, std::string(dir) + "/grid-in-place-editor.png");

    // Both items share the default text editor: its one edit serves the other item too.
    City()->SetEditing(true);
    // Switching the editing item ends Name's editing first. The shared edit is reused with City's
    // value, so EditList still holds one entry.
    EXPECT_FALSE(Name()->Editing());
    EXPECT_TRUE(City()->Editing());
    EXPECT_EQ(Controller()->FocusedItem(), City());
    EXPECT_EQ(Editing()->Edit(), edit);
    EXPECT_EQ(EditText(), "City1");
    EXPECT_EQ(Editing()->EditList()->Count(), 1);

    // An item with properties of its own gets an edit of its own.
    Editing()->HideEdit(false);
    // The edit is hidden before City's properties class changes, so the next SetEditing builds a
    // second edit for the new properties.
    City()->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    City()->SetEditing(true);
    EXPECT_EQ(Editing()->EditList()->Count(), 2);
    EXPECT_NE(Editing()->Edit(), edit);
    EXPECT_EQ(EditText(), "City1");
    // Properties that go take their edit with them.
    City()->SetPropertiesClass(nullptr);
    // Clearing the properties while City edits ends its editing and removes their edit from
    // EditList, so the count falls back to one and City returns to the shared edit.
    EXPECT_FALSE(City()->Editing());
    EXPECT_EQ(Editing()->EditList()->Count(), 1);
    City()->SetEditing(true);
    EXPECT_EQ(Editing()->Edit(), edit);

    Editing()->HideEdit(false);
    EXPECT_FALSE(Controller()->IsEditing());
    EXPECT_EQ(Editing()->Edit(), nullptr);
    // Hiding clears the edit's parent, but the object stays in use: the same pointer was reused a
    // few lines above.
    EXPECT_EQ(edit->Parent(), nullptr);
    EXPECT_TRUE(Site()->Focused()) << "the focus goes back to the site";
    EXPECT_TRUE(Site()->TabStop());
}

TEST_F(GridEditingTest, EditingIsRefusedWhereItIsNotAllowed)
{
    // Each case switches off one condition and undo restores it, so each case tests only its own
    // condition. The check after the loop proves that every undo left editing allowed again.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> undo;
    } cases[] = {
        {"the item's Editing option", [&] { Name()->Options()->SetEditing(false); },
         [&] { Name()->Options()->SetEditing(true); }},
        {"the view's Editing option", [&] { View->OptionsData()->SetEditing(false); },
         [&] { View->OptionsData()->SetEditing(true); }},
        {"OnEditing", [&] { View->OnEditing = [](TcxCustomGridTableView*, TcxCustomGridTableItem*, bool& A) { A = false; }; },
         [&] { View->OnEditing = nullptr; }},
        {"no focused record", [&] { Controller()->FocusRecord(-1, false); },
         [&] { Controller()->FocusRecord(1, false); }},
        {"the site without the focus", [&] { Other->SetFocus(); GuiTest::ProcessEvents(); },
         [&] { Site()->SetFocus(); GuiTest::ProcessEvents(); }},
    };
    for (const Case& c : cases) {
        c.set();
        Name()->SetEditing(true);
        EXPECT_FALSE(Name()->Editing()) << c.what;
        EXPECT_EQ(Editing()->Edit(), nullptr) << c.what;
        c.undo();
    }
    Name()->SetEditing(true);
    EXPECT_TRUE(Name()->Editing()) << "allowed again";
    // Turning the item's option off ends its editing.
    Name()->Options()->SetEditing(false);
    EXPECT_FALSE(Name()->Editing());
}

// ---- keys

TEST_F(GridEditingTest, KeysOnTheRecordOpenTheEditor)
{
    struct Case {
        int key;
        TShiftState shift;
        bool opens;
    } cases[] = {
        {VK_RETURN, {}, true},
        {VK_RETURN, {ssShift}, true},
        {VK_RETURN, {ssCtrl}, false},
        {VK_F2, {}, true},
        {VK_F2, {ssCtrl}, false},
    };
    // Ctrl with Enter or F2 opens nothing, while Shift+Enter still opens the editor. The editor is
    // hidden after every case so the next key starts from the record.
    for (const Case& c : cases) {
        GuiTest::KeyPress(c.key, c.shift);
        GuiTest::ProcessEvents();
        EXPECT_EQ(Name()->Editing(), c.opens) << c.key << " " << c.shift.ToInt();
        Editing()->HideEdit(false);
    }
    // A typed character opens the editor and types itself.
    GuiTest::TypeText("x");
    ASSERT_TRUE(Name()->Editing());
    // The text is "x" alone: the typed character replaced the cell's value rather than being
    // appended to it.
    EXPECT_EQ(EditText(), "x");
    EXPECT_TRUE(DC()->IsEditing()) << "typing put the record into its edit state";
}

// A Chinese character typed on the grid (its two GBK bytes, or committed by
// the input method) opens the editor and types itself whole.
TEST_F(GridEditingTest, AChineseCharacterOpensTheEditorAndTypesItselfWhole)
{
    // The loop runs once with plain keys and once through the input method. Each pass hides the
    // editor and refocuses the site, so the first character must open the editor again. The second
    // character must then join the first rather than replace it.
    for (bool inputMethod : {false, true}) {
        SCOPED_TRACE(inputMethod ? "input method" : "keys");
        Editing()->HideEdit(false);
        Site()->SetFocus();
        GuiTest::ProcessEvents();
        ASSERT_FALSE(Name()->Editing());
        GuiTest::TypeText("张", inputMethod);
        ASSERT_TRUE(Name()->Editing());
        EXPECT_EQ(EditText(), "张");
        GuiTest::TypeText("伟", inputMethod);
        EXPECT_EQ(EditText(), "张伟");
    }
}

TEST_F(GridEditingTest, EnterPostsTheValueAndClosesOrMovesToTheNextCell)
{
    // Afterwards the value reads "Q" alone, so the typed character replaced the whole text that F2
    // loaded.
    GuiTest::KeyPress(VK_F2);
    GuiTest::TypeText("Q");
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_FALSE(Controller()->IsEditing());
    EXPECT_EQ(Value(1, 0), "Q");
    EXPECT_TRUE(Site()->Focused());

    // With GoToNextCellOnEnter set, Enter still posts "R" to Name, then focuses City and opens
    // City's editor with row 1's value.
    View->OptionsBehavior()->GoToNextCellOnEnter = true;
    GuiTest::KeyPress(VK_F2);
    GuiTest::TypeText("R");
    GuiTest::KeyPress(VK_RETURN);
    EXPECT_EQ(Value(1, 0), "R");
    EXPECT_EQ(Controller()->FocusedItem(), City());
    EXPECT_TRUE(City()->Editing()) << "the next cell's editor opens";
    EXPECT_EQ(EditText(), "City1");
}

TEST_F(GridEditingTest, EscClosesTheEditorAndReachesTheControllerOnlyWhenNothingChanged)
{
    GuiTest::KeyPress(VK_F2);
    GuiTest::TypeText("Z");
    ASSERT_TRUE(DC()->IsEditing());
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(Controller()->IsEditing());
    // Esc is handled in two stages. A changed editor is closed first and the record stays in its
    // edit state; a second Esc cancels the record, restoring the original name.
    EXPECT_TRUE(DC()->IsEditing()) << "the first Esc only closes the changed editor";
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(DC()->IsEditing()) << "the second cancels the record";
    EXPECT_EQ(Value(1, 0), "李四");

    // An unchanged editor: one Esc closes it and cancels the record too.
    DC()->Edit();
    // DC()->Edit() put the record into its edit state without changing any value, so the editor
    // opened here is unchanged and one Esc both closes it and cancels the record.
    GuiTest::KeyPress(VK_F2);
    ASSERT_TRUE(Name()->Editing());
    GuiTest::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(Controller()->IsEditing());
    EXPECT_FALSE(DC()->IsEditing());
}

TEST_F(GridEditingTest, CtrlDeleteInTheEditorDeletesTheRecordDeleteAloneEditsTheText)
{
    // With confirmation off, Ctrl+Delete deletes at once with no dialog.
    View->OptionsData()->DeletingConfirmation = false;
    GuiTest::KeyPress(VK_F2);
    ASSERT_TRUE(Name()->Editing());
    GuiTest::KeyPress(VK_HOME);
    GuiTest::KeyPress(VK_DELETE);
    EXPECT_EQ(DC()->GetRecordCount(), 8);
    // Home then Delete removed only the first character of the two-character name, and the record
    // count stayed 8.
    EXPECT_EQ(EditText(), "四");
    GuiTest::KeyPress(VK_DELETE, {ssCtrl});
    EXPECT_EQ(DC()->GetRecordCount(), 7);
    // After the deletion, the old row 2 moves up, so row 1 now reads its name.
    EXPECT_EQ(Value(1, 0), "王五");
}

TEST_F(GridEditingTest, KeysTheEditorDoesNotUseReachTheTableController)
{
    // With FocusCellOnTab set, Tab closes the editor and moves to City. With AlwaysShowEditor also
    // set, the editor reopens on City by itself.
    View->OptionsBehavior()->SetFocusCellOnTab(true);
    GuiTest::KeyPress(VK_F2);
    ASSERT_TRUE(Name()->Editing());
    GuiTest::KeyPress(VK_TAB);
    EXPECT_EQ(Controller()->FocusedItem(), City()) << "Tab moves to the next cell";
    EXPECT_FALSE(Controller()->IsEditing());

    View->OptionsBehavior()->AlwaysShowEditor = true;
    Name()->SetEditing(true);
    GuiTest::KeyPress(VK_TAB);
    EXPECT_EQ(Controller()->FocusedItem(), City());
    EXPECT_TRUE(City()->Editing()) << "the always-shown editor follows";
    EXPECT_EQ(EditText(), "City1");
}

// City gets properties of its own with their own OnChange. Typing one character must call that
// handler before the view's OnEditChanged. After the edit is hidden, its properties must carry the
// own handler again and the edit's OnKeyDown must be unset.
TEST_F(GridEditingTest, ThePropertiesOwnHandlersRunFirstAndComeBackAfterHiding)
{
    City()->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    std::vector<std::string> calls;
    City()->Properties()->OnChange = [&](TObject*) { calls.push_back("own change"); };
    View->OnEditChanged = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* AItem) {
        calls.push_back("view change:" + AItem->Name());
    };
    View->OnEditValueChanged = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* AItem) {
        calls.push_back("view value:" + AItem->Name());
    };
    City()->SetFocused(true);
    GuiTest::KeyPress(VK_F2);
    ASSERT_TRUE(City()->Editing());
    TcxCustomEdit* edit = Editing()->Edit();
    calls.clear();
    GuiTest::TypeText("k");
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "own change");
    EXPECT_EQ(calls[1], "view change:ColCity");
    Editing()->HideEdit(true);
    calls.clear();
    // The idle edit's properties hold their own handler again, not the grid's.
    ASSERT_TRUE(static_cast<bool>(edit->ActiveProperties()->OnChange));
    // The handler ignores its sender, so it is called with nullptr to see what runs now that the
    // edit is idle.
    edit->ActiveProperties()->OnChange(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"own change"});
    EXPECT_FALSE(static_cast<bool>(edit->OnKeyDown));
}

TEST_F(GridEditingTest, TheNavigatorsEditAndPostActionsGoThroughTheEditor)
{
    // The first action puts the record into its edit state and opens Name's editor. The second
    // posts, and the stored "N" shows that the editor's value was written before the post.
    View->DoAction(8);
    EXPECT_TRUE(DC()->IsEditing());
    ASSERT_TRUE(Name()->Editing()) << "edit opens the focused item's editor";
    GuiTest::TypeText("N");
    View->DoAction(9);
    EXPECT_FALSE(DC()->IsEditing());
    EXPECT_EQ(Value(1, 0), "N") << "post takes the editor's value first";
}

// ---- validation and leaving

TEST_F(GridEditingTest, AValueTheEditorRefusesKeepsTheEditorOpen)
{
    City()->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    // Both flags are captured by reference, so later lines change the outcome without reinstalling
    // the handler. refuse sets the error flag, and silent empties the message.
    bool refuse = true, silent = true;
    City()->Properties()->OnValidate = [&](TObject*, Variant&, std::string& AErrorText, bool& AError) {
        AError = refuse;
        if (silent) AErrorText.clear();
    };
    City()->SetFocused(true);
    GuiTest::KeyPress(VK_F2);
    GuiTest::TypeText("bad");
    ASSERT_TRUE(City()->Editing());
    // Refused without a message: the silent abort.
    EXPECT_THROW(Editing()->HideEdit(true), EAbort);
    // A refusal with an empty message raises EAbort from HideEdit(true); the editor stays open and
    // the record keeps "City1".
    EXPECT_TRUE(City()->Editing()) << "the editor stays";
    EXPECT_NE(Editing()->Edit(), nullptr);
    EXPECT_EQ(Value(1, 1), "City1");
    // With a message the editor's error is raised; moving to another item
    // takes the value first, so the focus stays too.
    silent = false;
    // The first matching catch wins, so the EAbort handler comes before the general Exception
    // handler. A silent abort therefore fails the test, and only an exception that carries the
    // editor's message passes.
    try {
        Name()->SetFocused(true);
        ADD_FAILURE() << "the move was not refused";
    } catch (const EAbort&) {
        ADD_FAILURE() << "the editor's message was lost";
    } catch (const Exception& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_EQ(Controller()->FocusedItem(), City());
    // Once validation accepts the value, HideEdit(true) closes the editor and stores "bad".
    refuse = false;
    Editing()->HideEdit(true);
    EXPECT_FALSE(City()->Editing());
    EXPECT_EQ(Value(1, 1), "bad");
}

TEST_F(GridEditingTest, LeavingAnUntouchedNewRecordCancelsItAChangedOneKeepsItsValue)
{
    // Pass false leaves the new record untouched: leaving the grid cancels it and the count is
    // unchanged. Pass true types a character: the record stays in its edit state, counted, holding
    // the editor's value. Post then ends that state before the loop finishes.
    for (bool change : {false, true}) {
        Site()->SetFocus();
        GuiTest::ProcessEvents();
        int count = DC()->GetRecordCount();
        Controller()->CreateNewRecord(false);
        ASSERT_TRUE(DC()->IsEditing());
        Name()->SetEditing(true);
        ASSERT_TRUE(Name()->Editing());
        if (change) GuiTest::TypeText("新");
        Other->SetFocus();
        GuiTest::ProcessEvents();
        EXPECT_FALSE(Controller()->IsEditing()) << change;
        EXPECT_EQ(DC()->IsEditing(), change) << change;
        EXPECT_EQ(DC()->GetRecordCount(), change ? count + 1 : count) << change;
        if (change) {
            EXPECT_EQ(VarToStr(DC()->GetEditValue(0, 1)), "新") << "the editor wrote its value";
            DC()->Post();
        }
    }
}

// ---- the mouse

TEST_F(GridEditingTest, AClickOnTheFocusedCellOpensTheEditorAfterTheDoubleClickTime)
{
    // The manual clock moves only when Advance is called, so the delayed show timer can fire only
    // at the test's chosen moments.
    GuiTest::TManualTime clock;
    View->OptionsBehavior()->ImmediateEditor = false;
    GuiTest::Click(Site(), CellCentre(2, Name()));
    EXPECT_EQ(DC()->GetFocusedRowIndex(), 2);
    // With ImmediateEditor off, the first click only moves the focus to row 2. The second click,
    // 1000 ms later on the now-focused cell, starts the timer, and the editor appears once the
    // double-click interval has passed.
    EXPECT_EQ(Editing()->ShowTimer(), nullptr) << "a click that focuses the cell opens nothing";
    clock.Advance(1000);
    GuiTest::Click(Site(), CellCentre(2, Name()));
    ASSERT_NE(Editing()->ShowTimer(), nullptr);
    EXPECT_FALSE(Name()->Editing());
    clock.Advance(cxControls::GetDblClickInterval());
    EXPECT_TRUE(Name()->Editing());
    EXPECT_EQ(Editing()->ShowTimer(), nullptr);
    EXPECT_EQ(EditText(), "王五");

    // A double click opens no editor.
    Editing()->HideEdit(false);
    // The pause keeps the earlier click from pairing with the double click that follows.
    clock.Advance(1000);
    GuiTest::DoubleClick(Site(), CellCentre(2, Name()));
    EXPECT_EQ(Editing()->ShowTimer(), nullptr);
    // Twice the interval is past any moment a timer started by the double click could fire, yet no
    // editor appears.
    clock.Advance(cxControls::GetDblClickInterval() * 2);
    EXPECT_FALSE(Name()->Editing());
}

TEST_F(GridEditingTest, WithImmediateEditorAClickOnTheFocusedCellOpensTheEditorAtOnce)
{
    // A plain cell: the press focuses, the release opens the editor.
    GuiTest::MouseDown(Site(), mbLeft, CellCentre(3, City()));
    // Under the fixture's default options, pressing the button on row 3's City cell moves the
    // focus there from row 1's Name cell. Only the release opens the editor.
    EXPECT_EQ(DC()->GetFocusedRowIndex(), 3);
    EXPECT_EQ(Controller()->FocusedItem(), City());
    EXPECT_FALSE(City()->Editing());
    GuiTest::MouseUp(Site(), mbLeft, CellCentre(3, City()));
    EXPECT_TRUE(City()->Editing());
    EXPECT_EQ(EditText(), "City3");
    Editing()->HideEdit(false);
    GuiTest::Click(Site(), CellCentre(3, City()), mbLeft, {ssCtrl});
    EXPECT_FALSE(City()->Editing()) << "Ctrl+click never opens the editor";
}

// ---- records and scrolling

TEST_F(GridEditingTest, AlwaysShowEditorKeepsTheEditorAcrossRecordsAndReloadsIt)
{
    // Without AlwaysShowEditor, moving to row 2 closes the editor. UpdateEditor then shows it with
    // no key once the option is set, and the same edit carries on across records, loading each
    // record's value.
    Controller()->FocusRecord(1, false);
    Name()->SetEditing(true);
    Controller()->FocusRecord(2, false);
    EXPECT_FALSE(Name()->Editing()) << "without the option a record change closes the editor";

    View->OptionsBehavior()->AlwaysShowEditor = true;
    Controller()->UpdateEditor();
    ASSERT_TRUE(Name()->Editing()) << "the focused item's editor shows by itself";
    TcxCustomEdit* edit = Editing()->Edit();
    EXPECT_FALSE(Editing()->IsEditHideNeededOnRecordChange());
    Controller()->FocusRecord(3, false);
    EXPECT_TRUE(Name()->Editing());
    EXPECT_EQ(Editing()->Edit(), edit);
    EXPECT_EQ(EditText(), "赵六") << "the value of the new record";

    // Per-record properties make it hide and show again on every record.
    Name()->OnGetProperties = [](TcxCustomGridTableItem*, TcxCustomGridRecord*, TcxCustomEditProperties*&) {};
    // Merely assigning OnGetProperties, even a handler that changes nothing, makes the editor hide
    // and reshow on each record change. It still ends up open with row 4's value.
    EXPECT_TRUE(Editing()->IsEditHideNeededOnRecordChange());
    Controller()->FocusRecord(4, false);
    EXPECT_TRUE(Name()->Editing());
    EXPECT_EQ(EditText(), "孙七");
    // Left goes to the table controller while the always-shown editor is on, and to the editor
    // once the option is off.
    EXPECT_TRUE(Controller()->IsKeyForController(VK_LEFT, {}));
    View->OptionsBehavior()->AlwaysShowEditor = false;
    EXPECT_FALSE(Controller()->IsKeyForController(VK_LEFT, {}));
}

TEST_F(GridEditingTest, AnEditorWhoseCellScrollsAwayIsParkedOutOfSight)
{
    Name()->SetEditing(true);
    ASSERT_NE(Editing()->Edit(), nullptr);
    TcxCustomEdit* edit = Editing()->Edit();
    TRect placed = edit->BoundsRect();
    // With five rows on screen, top record 3 shows rows 3 to 7. Row 1's editor stays open but is
    // moved to ParkedLeft. After scrolling back, BeforePaint returns it to its original bounds.
    Controller()->SetTopRecordIndex(3);
    GuiTest::ProcessEvents();
    EXPECT_TRUE(Name()->Editing()) << "scrolling keeps the editor";
    EXPECT_EQ(edit->Left(), TcxGridEditingController::ParkedLeft);
    Controller()->SetTopRecordIndex(0);
    GuiTest::ProcessEvents();
    Controller()->BeforePaint();
    EXPECT_EQ(edit->BoundsRect(), placed) << "back over its cell";
}

// ---- entry points

TEST_F(GridEditingTest, TheDataSetAsksForAnItemAndTheEditorPostsOnUpdateData)
{
    // Item index 1 is City. The view has only two items, so index 7 returns false.
    EXPECT_TRUE(View->StartItemEditing(1));
    EXPECT_TRUE(City()->Editing());
    EXPECT_FALSE(View->StartItemEditing(7));
    GuiTest::TypeText("X");
    // PostEditingData writes the open editor's "X" and clears ModifiedAfterEnter, yet the editor
    // stays open.
    ASSERT_TRUE(Editing()->Edit()->ModifiedAfterEnter());
    DC()->PostEditingData();
    EXPECT_EQ(Value(1, 1), "X") << "the open editor writes its value";
    EXPECT_TRUE(City()->Editing());
    EXPECT_FALSE(Editing()->Edit()->ModifiedAfterEnter());
}

TEST_F(GridEditingTest, PerRecordPropertiesComeFromOnGetProperties)
{
    // The test owns these properties; the handler returns them only for record index 2, and every
    // other record keeps the item's properties.
    std::unique_ptr<TcxTextEditProperties> readOnly(new TcxTextEditProperties());
    readOnly->SetReadOnly(true);
    Name()->OnGetProperties = [&](TcxCustomGridTableItem*, TcxCustomGridRecord* ARecord, TcxCustomEditProperties*& P) {
        if (ARecord && ARecord->Index() == 2) P = readOnly.get();
    };
    // LayoutChanged rebuilds the cells so that they take the per-record properties.
    View->LayoutChanged();
    GuiTest::ProcessEvents();
    EXPECT_EQ(Cell(2, Name())->Properties(), readOnly.get());
    EXPECT_EQ(Cell(1, Name())->Properties(), Name()->GetProperties());
    Controller()->FocusRecord(2, false);
    Name()->SetEditing(true);
    ASSERT_NE(Editing()->Edit(), nullptr);
    EXPECT_TRUE(Editing()->Edit()->ActiveProperties()->ReadOnly());
    Editing()->HideEdit(false);
    // The edit made for them goes before they do.
    Editing()->RemoveEdit(readOnly.get());
    // RemoveEdit, just above, removed the edit built on readOnly before the unique_ptr frees it.
    // Clearing the handler and recalculating the layout leaves no cell holding those properties.
    Name()->OnGetProperties = nullptr;
    View->LayoutChanged();
}

TEST_F(GridEditingTest, FreeingTheEditedItemEndsEditing)
{
    City()->SetEditing(true);
    ASSERT_TRUE(City()->Editing());
    TcxCustomEdit* edit = Editing()->Edit();
    // Freeing the item while it edits must end editing and clear the edit's parent.
    delete City();
    EXPECT_FALSE(Controller()->IsEditing());
    EXPECT_EQ(Editing()->Edit(), nullptr);
    EXPECT_EQ(edit->Parent(), nullptr);
}

}  // namespace
