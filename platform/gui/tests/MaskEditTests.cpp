// Edit masks: how a value is laid into a mask and read back, and the masked
// edit typed into with the keyboard and the input method, pasted into and
// checked.
#include "Mask.h"

#include "Clipbrd.h"
#include "GuiTesting.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

namespace {

std::u32string U32(const std::string& s)
{
    std::u16string w = Utf8ToUtf16(s);
    return std::u32string(w.begin(), w.end());
}

TEST(EditMask, ValuesAreLaidIntoTheMaskAndReadBack)
{
    struct TCase {
        const char* Mask;
        const char* Value;
        const char* Shown;
        const char* Read;   // the value read back
    } cases[] = {
        {"000-0000-0000;0;_", "13812345678", "138-1234-5678", "13812345678"},
        {"000-0000-0000;1;_", "138-1234-5678", "138-1234-5678", "138-1234-5678"},
        {"000-0000-0000;0;_", "1381", "138-1___-____", "1381"},     // partly filled
        {"000-0000-0000;1;*", "", "***-****-****", ""},             // nothing entered: no value
        {"0000/00/00;1;_", "20260301", "2026-03-01", "2026-03-01"},  // / is the date separator
        {">LL<ll;0; ", "abCD", "ABcd", "ABcd"},                     // case follows > and <
        {"\\A\\00;1;_", "A07", "A07", "A07"},                        // escaped literals
        {"999;0;_", "1x23", "123", "123"},                           // a refused character is skipped
        {"999;0;_", "1x2", "1_2", "1 2"},                            // as long as the mask: place by place
        {"LLL;0;_", "张三", "张三_", "张三"},                          // Chinese goes where letters go
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mask);
        TEditMask m(c.Mask);
        std::u32string shown = m.Format(U32(c.Value));
        EXPECT_EQ(shown, U32(c.Shown));
        EXPECT_EQ(m.Value(shown), U32(c.Read));
        EXPECT_EQ(FormatMaskText(c.Mask, c.Value), c.Shown);
    }
    EXPECT_THROW(TEditMask(std::string(TEditMask::MaxMaskLength + 1, '0')), EDBEditError);
    EXPECT_TRUE(TEditMask("").Empty());
}

struct MaskEditTest : ::testing::Test {
    std::unique_ptr<TForm> Form;
    TCustomMaskEdit* E = nullptr;
    int Beeps = 0;
    void SetUp() override
    {
        GuiTest::Init();
        SetBeepSink([this](UINT) { ++Beeps; });
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        E = new TCustomMaskEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 200, 21);
        Form->Show();
        GuiTest::ProcessEvents();
        E->SetFocus();
        GuiTest::ProcessEvents();
    }
    void TearDown() override { SetBeepSink(nullptr); }
};

TEST_F(MaskEditTest, TypingFillsThePositionsAndSkipsTheLiterals)
{
    E->SetEditMask("000-0000-0000;0;_");
    EXPECT_EQ(E->EditText(), "___-____-____");
    E->SetSelStart(0);
    GuiTest::TypeText("138");
    EXPECT_EQ(E->EditText(), "138-____-____");
    EXPECT_EQ(E->SelStart(), 4) << "the caret steps over the dash";
    GuiTest::TypeText("a");
    EXPECT_EQ(Beeps, 1) << "a letter has no place in a phone number";
    E->SetSelStart(3);
    GuiTest::TypeText("-");   // a dash typed where one stands is stepped over
    EXPECT_EQ(E->SelStart(), 4);
    GuiTest::TypeText("1234");
    EXPECT_EQ(E->EditText(), "138-1234-____");
    GuiTest::TypeText("5678", true);
    EXPECT_EQ(E->EditText(), "138-1234-5678");
    EXPECT_EQ(E->Text(), "13812345678");
    EXPECT_TRUE(E->Modified());
    GuiTest::TypeText("9");
    EXPECT_EQ(E->EditText(), "138-1234-5678") << "no room left";
    // Backspace and Delete leave blanks and keep the literals.
    GuiTest::KeyPress(VK_BACK);
    GuiTest::KeyPress(VK_BACK);
    EXPECT_EQ(E->EditText(), "138-1234-56__");
    E->SetSelStart(4);
    GuiTest::KeyPress(VK_DELETE);
    EXPECT_EQ(E->EditText(), "138-_234-56__");
    E->SetSelStart(3);
    GuiTest::KeyPress(VK_BACK);
    EXPECT_EQ(E->EditText(), "13_-_234-56__") << "Backspace over a literal blanks the position before it";
}

TEST_F(MaskEditTest, PastedTextGoesThroughTheMaskAndTheCheckNamesWhatIsMissing)
{
    E->SetEditMask("0000/00/00;1;_");
    E->SetSelStart(0);
    Clipboard()->SetAsText("2026年03月1");
    E->Perform(WM_PASTE);
    EXPECT_EQ(E->EditText(), "2026-03-1_") << "the characters the mask refuses are dropped";
    EXPECT_GE(Beeps, 1);
    try {
        E->ValidateEdit();
        ADD_FAILURE() << "a day of one digit is refused";
    } catch (const EDBEditError& e) {
        EXPECT_STREQ(e.what(), "无效的输入值。按 Esc 键可放弃修改");
    }
    EXPECT_EQ(E->SelStart(), 9) << "the caret waits on the position to fill";
    GuiTest::TypeText("5");
    EXPECT_NO_THROW(E->ValidateEdit());
    EXPECT_EQ(E->Text(), "2026-03-15");
    // A text set from outside fills the mask; unmodified it is not checked.
    E->SetText("2026");
    E->SetModified(false);
    EXPECT_EQ(E->EditText(), "2026-__-__");
    EXPECT_NO_THROW(E->ValidateEdit());
    // A new mask keeps the value; none gives the plain edit back.
    E->SetEditMask("");
    EXPECT_FALSE(E->IsMasked());
    EXPECT_EQ(E->Text(), "2026-  -") << "blank positions read as spaces";
}

TEST_F(MaskEditTest, AReadOnlyMaskedEditRefusesEveryChange)
{
    E->SetEditMask("999;0;_");
    E->SetText("12");
    E->SetReadOnly(true);
    E->SetSelStart(0);
    GuiTest::TypeText("3");
    GuiTest::KeyPress(VK_DELETE);
    GuiTest::KeyPress(VK_BACK);
    EXPECT_EQ(E->EditText(), "12_");
    EXPECT_EQ(Beeps, 3);
}

}  // namespace
