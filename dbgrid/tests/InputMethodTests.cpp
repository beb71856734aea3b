// Text from an input method: committed Chinese reaches the grid's
// incremental search and its cell editor as whole characters, and a
// composition started over the grid opens the cell editor to take it.
#include "DBGridEh.h"
#include "DBGridTesting.h"
#include "GuiTesting.h"
#include "Imm.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace DBGridTest;

class GridInputMethod : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ds = MakeStudents({{1, "王小明", true, 1}, {2, "李华", false, 2}, {3, "李明亮", true, 3},
                           {4, "张伟", true, 4}, {5, "王芳", false, 5}});
        Host = std::make_unique<TGridHost>(Ds.get(), 600, 300);
        G = Host->Grid;
        G->SetFocus();
        GuiTest::ProcessEvents();
    }
    int Id() const { return Ds->FieldByName("Id")->AsInteger(); }
    TInplaceEdit* Editor() const { return G->EditorMode() ? G->InplaceEditor() : nullptr; }
    std::unique_ptr<TDataSet> Ds;
    std::unique_ptr<TGridHost> Host;
    TDBGridEh* G = nullptr;
};

TEST_F(GridInputMethod, CommittedTextSearchesByWholeCharacters)
{
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghIncSearch});
    G->Columns()->Items(1)->SetReadOnly(true);
    G->SetSelectedIndex(1);
    GuiTest::TManualTime time;
    struct TStep {
        const char* Committed;
        int ExpectId;
        const char* ExpectText;
    } steps[] = {
        {"李", 2, "李"},
        {"明", 3, "李明"},
        {"张", 3, "李明"},   // nothing starts with 李明张: dropped whole
        {"亮", 3, "李明亮"},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Committed);
        GuiTest::TypeText(s.Committed, true);
        EXPECT_TRUE(G->IncSearching());
        EXPECT_EQ(Id(), s.ExpectId);
        EXPECT_EQ(G->IncSearchText(), s.ExpectText);
        EXPECT_FALSE(G->EditorMode());
    }
    // Several characters committed at once search as one text.
    G->StopIncrementalSearch();
    Ds->First();
    GuiTest::TypeText("王芳", true);
    EXPECT_EQ(Id(), 5);
    EXPECT_EQ(G->IncSearchText(), "王芳");
}

TEST_F(GridInputMethod, CommittedTextOpensTheEditorWithIt)
{
    G->SetSelectedIndex(1);
    ASSERT_FALSE(G->EditorMode());
    GuiTest::TypeText("赵六", true);
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Editor()->Text(), "赵六");
    GuiTest::TypeText("一", true);
    EXPECT_EQ(Editor()->Text(), "赵六一");
    GuiTest::KeyPress(VK_DOWN);   // leaving the record posts it
    EXPECT_EQ(Ds->State(), dsBrowse);
    Ds->First();
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "赵六一");
}

TEST_F(GridInputMethod, ACompositionOverTheGridOpensTheEditor)
{
    G->SetSelectedIndex(1);
    ASSERT_FALSE(G->EditorMode());
    GuiTest::ComposeText("zhao");
    ASSERT_TRUE(Editor()) << "the composition goes to the cell editor";
    EXPECT_TRUE(Editor()->Focused());
    GuiTest::TypeText("赵", true);
    EXPECT_EQ(Editor()->Text(), "赵");
    GuiTest::KeyPress(VK_DOWN);
    Ds->First();
    EXPECT_EQ(Ds->FieldByName("Name")->AsString(), "赵");

    // Over a column where typing searches, the composition is left to the search.
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghIncSearch});
    G->Columns()->Items(1)->SetReadOnly(true);
    G->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::ComposeText("li");
    EXPECT_FALSE(G->EditorMode());
    GuiTest::TypeText("李", true);
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(G->IncSearchText(), "李");
}

// Typed as keys (each character reaching the grid as its two GBK bytes) or
// committed by an input method, 张 finds 张伟 and the mark covers that one
// character, measured as the text is laid out.
TEST_F(GridInputMethod, AChineseCharacterFindsItsNameAndMarksOneCharacter)
{
    G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghIncSearch});
    G->Columns()->Items(1)->SetReadOnly(true);
    G->SetSelectedIndex(1);
    GuiTest::TManualTime time;
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->Assign(G->Columns()->Items(1)->Font());
    const int one = probe.Canvas()->TextWidth("张");
    const TColor mark = TColor(ColorToRGB(DBGridEh::IncSearchColor));
    for (bool inputMethod : {false, true}) {
        SCOPED_TRACE(inputMethod ? "input method" : "keys");
        G->StopIncrementalSearch();
        Ds->First();
        GuiTest::TypeText("张", inputMethod);
        ASSERT_TRUE(G->IncSearching());
        EXPECT_EQ(Id(), 4);
        EXPECT_EQ(G->IncSearchText(), "张");
        EXPECT_FALSE(G->EditorMode());
        GuiTest::ProcessEvents();
        std::unique_ptr<TBitmap> shot(GuiTest::Grab(G));
        GuiTest::SavePng(shot.get(), inputMethod ? "dbgrid-search-chinese-ime.png" : "dbgrid-search-chinese-keys.png");
        const TRect cell = G->CellRect(2, G->Row());
        int first = -1, last = -1;
        for (int x = cell.Left; x < cell.Right; ++x)
            for (int y = cell.Top; y < cell.Bottom; ++y)
                if (shot->Canvas()->Pixels(x, y) == mark) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        ASSERT_GE(first, 0) << "the mark shows";
        EXPECT_LE(std::abs(last - first + 1 - one), 1) << "one character marked, not the bytes of one";
    }
}

// A column of numbers switches the input method off: the grid and its cell
// editor take none while that column is current, and take it again in a
// column of names; a column without a setting of its own has the grid's.
TEST_F(GridInputMethod, AColumnSwitchesTheInputMethodOffForItsCells)
{
    TColumnEh* id = G->Columns()->Items(0);
    TColumnEh* name = G->Columns()->Items(1);
    id->SetImeMode(imClose);
    EXPECT_EQ(name->ImeMode(), imDontCare) << "the grid's";
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetSelectedIndex(0);
    G->ShowEditor();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(Editor());
    EXPECT_FALSE(ImeEnabledFor(G));
    EXPECT_FALSE(ImeEnabledFor(Editor()));
    G->SetSelectedIndex(1);
    GuiTest::ProcessEvents();
    EXPECT_TRUE(ImeEnabledFor(G));
    ASSERT_TRUE(G->InplaceEditor());
    EXPECT_TRUE(ImeEnabledFor(G->InplaceEditor()));
    G->SetSelectedIndex(0);
    EXPECT_FALSE(ImeEnabledFor(G)) << "back in the column of numbers";
}

} // namespace
