/*
 * Drives a masked edit on a live form with typed keys, pastes and direct property calls, then
 * checks the shown text, the stored value, the caret and the number of error beeps. The fixture
 * builds a form holding two mask edits and routes every beep into a counter. Its helpers set a
 * mask, move focus and play a short key script, so most checks follow one pattern: set a mask,
 * enter the edit, run a script, compare. Further tests cover validation on Enter, how mask
 * settings affect one another, display values taken from a default-values provider, arrow keys
 * passed on to the host, and properties lent by repository items.
 */
#include "cxMaskEdit.h"

#include "Clipbrd.h"
#include "EditorsTestSupport.h"
#include "Forms.h"
#include "GuiTesting.h"
#include "Windows.h"
#include "cxLookAndFeelPainters.h"
#include "cxLookAndFeels.h"

#include <gtest/gtest.h>

namespace {

class MaskEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::Init();
        cxLookAndFeels::Initialize();
        cxLookAndFeelPainters::Initialize();
        // Each beep the editor raises adds to Beeps, so a case can count its refused keys;
        // TearDown removes the sink only after the form is gone.
        SetBeepSink([this](UINT) { ++Beeps; });
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 400, 300);
        Edit = new TcxMaskEdit(Form);
        Edit->SetParent(Form);
        Edit->SetLeft(10);
        Edit->SetTop(10);
        // Other is only a focus target, so that focusing Edit again enters it afresh.
        Other = new TcxMaskEdit(Form);
        Other->SetParent(Form);
        Other->SetTop(60);
        // Error beeps are switched on here, so refused input shows up in Beeps.
        Edit->Properties()->SetBeepOnError(true);
        Form->Show();
        GuiTest::ProcessEvents();
    }
    void TearDown() override
    {
        // The form owns both edits, so deleting it frees them too.
        delete Form;
        GuiTest::ProcessEvents();
        SetBeepSink(nullptr);
    }
    void Mask(TcxEditMaskKind AKind, const std::string& AMask)
    {
        // The kind is set before the mask because the mask is read under the kind in force;
        // MaskSettings shows that a later change of kind between template and expression empties
        // the mask.
        Edit->Properties()->SetMaskKind(AKind);
        Edit->Properties()->SetEditMask(AMask);
    }
    void Focus(TcxMaskEdit* e)
    {
        e->SetFocus();
        GuiTest::ProcessEvents();
    }
    // Runs a key script: plain characters are typed; {BS} {DEL} {LEFT}
    // {RIGHT} {HOME} {END} {ESC} {TAB} press keys; {PASTE:text} pastes.
    void Run(const std::string& AScript)
    {
        // Plain text up to the next brace is typed in one run. For example, "12{HOME}3" types
        // "12", presses Home, then types "3". Commands it does not recognise are skipped without
        // any effect.
        size_t i = 0;
        while (i < AScript.size()) {
            if (AScript[i] != '{') {
                size_t e = AScript.find('{', i);
                // With no brace left, the rest of the script is taken as text.
                std::string text = AScript.substr(i, e == std::string::npos ? std::string::npos : e - i);
                GuiTest::TypeText(text);
                i += text.size();
                continue;
            }
            size_t e = AScript.find('}', i);
            // cmd is the text between the braces, and i moves past the closing brace.
            std::string cmd = AScript.substr(i + 1, e - i - 1);
            i = e + 1;
            if (cmd == "BS") GuiTest::KeyPress(VK_BACK);
            else if (cmd == "DEL") GuiTest::KeyPress(VK_DELETE);
            else if (cmd == "LEFT") GuiTest::KeyPress(VK_LEFT);
            else if (cmd == "RIGHT") GuiTest::KeyPress(VK_RIGHT);
            else if (cmd == "HOME") GuiTest::KeyPress(VK_HOME);
            else if (cmd == "END") GuiTest::KeyPress(VK_END);
            else if (cmd == "ESC") GuiTest::KeyPress(VK_ESCAPE);
            else if (cmd.rfind("PASTE:", 0) == 0) {
                // Everything after the six-character prefix goes onto the clipboard, so {PASTE:34}
                // pastes "34" by sending WM_PASTE straight to the inner edit rather than by a key
                // press.
                Clipboard()->SetAsText(cmd.substr(6));
                Edit->InnerEdit()->Perform(WM_PASTE);
            }
        }
        // Queued messages are pumped once at the end, so the checks see the settled text.
        GuiTest::ProcessEvents();
    }
    // The display text shows blanks with the mask's blank character, for example "12_-____".
    std::string Text() { return Edit->GetDisplayText(); }
    std::string TextProperty()
    {
        std::string out;
        // This reads the Text property through WM_GETTEXT into out; the cases expect it to equal
        // the edit value, with blanks saved as spaces.
        Edit->Perform(WM_GETTEXT, 0, LPARAM(&out));
        return out;
    }
    int Caret() { return Edit->InnerEdit()->CaretIndex(); }

    TForm* Form = nullptr;
    TcxMaskEdit* Edit = nullptr;
    TcxMaskEdit* Other = nullptr;
    int Beeps = 0;
};

}  // namespace

TEST_F(MaskEditTest, KeyScripts)
{
    SeparatorsScope separators;
    struct Case {
        TcxEditMaskKind Kind;
        const char* Mask;
        const char* Script;
        const char* Shown;
        const char* Value;   // the edit value (and the Text)
        int Caret;           // -1: not checked
        int Beeps;
    };
    // In the third case the 'a' is refused by a digit slot, which costs one beep. In the
    // expression cases the space is refused, and after two digits the quoted colon is filled in,
    // leaving the caret at 3. A Backspace then leaves only "1". At Home, Delete cannot remove the
    // '+' literal. A third digit typed at End is refused with the caret kept at 2. A paste made
    // before the last digit inserts "34" in the middle.
    const Case cases[] = {
        {emkStandard, "000-0000;1;_", "1234567", "123-4567", "123-4567", -1, 0},
        {emkStandard, "000-0000;0;_", "1234567", "123-4567", "1234567", -1, 0},
        // Blanks are saved as spaces.
        {emkStandard, "000-0000;1;_", "12a", "12_-____", "12 -    ", -1, 1},
        {emkStandard, ">LL<ll", "aBcD", "ABcd", "ABcd", -1, 0},
        {emkRegExprEx, "\\d\\d':'\\d\\d", "1 2", "12:", "12:", 3, 1},
        {emkRegExprEx, "\\d\\d':'\\d\\d", "1 2{BS}", "1", "1", 1, 1},
        {emkRegExprEx, "'+'\\d+", "{HOME}{DEL}", "+", "+", -1, 1},
        {emkRegExpr, "\\d\\d", "12{END}3", "12", "12", 2, 1},
        {emkRegExpr, "\\d\\d", "12{HOME}3", "3", "3", 1, 0},
        {emkRegExpr, "(\\d)+", "125{LEFT}{PASTE:34}", "12345", "12345", 4, 0},
        // Characters beyond ASCII go through the mask whole.
        {emkRegExpr, "[甲乙]\\d", "丙甲1", "甲1", "甲1", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Mask) + " / " + c.Script);
        // The mask is emptied, the value nulled and then the new mask set, so every case starts
        // from an empty edit under its own mask.
        Edit->Properties()->SetEditMask("");
        Edit->SetEditValue(Null());
        Mask(c.Kind, c.Mask);
        Focus(Other);
        // Leaving for Other and coming back makes each case a fresh entry into Edit.
        Focus(Edit);
        // The counter is reset after the focus moves, so only beeps from the script count.
        Beeps = 0;
        Run(c.Script);
        EXPECT_EQ(Text(), c.Shown);
        // The edit value is compared only when the edit reports a change since entry.
        if (Edit->ModifiedAfterEnter()) EXPECT_EQ(VarToStr(Edit->EditValue()), c.Value);
        EXPECT_EQ(TextProperty(), c.Value);
        if (c.Caret >= 0) EXPECT_EQ(Caret(), c.Caret);
        EXPECT_EQ(Beeps, c.Beeps);
    }
    // Esc and Tab never reach the inner edit as characters.
    Mask(emkRegExpr, ".*");
    Edit->SetEditValue(Null());
    Run("a");
    // Escape (27) and Tab are sent as raw WM_CHAR messages, past the key handling.
    Edit->InnerEdit()->Perform(WM_CHAR, 27);
    Edit->InnerEdit()->Perform(WM_CHAR, '\t');
    EXPECT_EQ(Text(), "a");
}

TEST_F(MaskEditTest, EnterInAnIncompleteMaskIsRefused)
{
    Mask(emkStandard, "000-0000;1;_");
    Focus(Edit);
    Run("12");
    try {
        // Enter with only two of seven digits filled must raise a validation error instead of
        // posting.
        Edit->InnerEdit()->Perform(WM_KEYDOWN, VK_RETURN, 0);
        ADD_FAILURE() << "no validation error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "输入的值无效");
    }
    // The caret goes back after the two typed digits; the five digits that follow fill the rest,
    // and the dash literal is stepped over, giving 123-4567.
    Edit->SetSelStart(2);
    Run("34567");
    EXPECT_EQ(Text(), "123-4567");
    int posted = 0;
    Edit->OnPostEditValue = [&](TObject*) { ++posted; };
    // With the mask now complete, Enter posts the value exactly once.
    Edit->InnerEdit()->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(posted, 1);

    // IgnoreMaskBlank takes an edit with nothing typed.
    auto* p = Edit->Properties();
    EXPECT_FALSE(p->ModeProperties()->IgnoreMaskBlank());
    p->SetEditMask("00-00");
    p->SetIgnoreMaskBlank(true);
    // With IgnoreMaskBlank on, an all-blank text counts as full, but a partly typed one still
    // fails.
    EXPECT_TRUE(Edit->Mode()->IsFullValidText("__-__"));
    EXPECT_FALSE(Edit->Mode()->IsFullValidText("1_-__"));
}

TEST_F(MaskEditTest, MaskSettings)
{
    auto* p = Edit->Properties();
    // Both are expected to be on for freshly made properties.
    EXPECT_TRUE(p->ValidateOnEnter());
    EXPECT_TRUE(p->CaseInsensitive());
    // A mask the expression compiler refuses raises and stores nothing.
    p->SetMaskKind(emkRegExpr);
    p->SetEditMask("\\d+");
    try {
        // "(a" has no closing parenthesis, so setting it raises and the earlier "\\d+" stays.
        p->SetEditMask("(a");
        ADD_FAILURE() << "no error";
    } catch (const EcxMaskEditError& e) {
        EXPECT_EQ(e.Message(), "Regular expression errors:\r\nMissing ')'");
    }
    EXPECT_EQ(p->EditMask(), "\\d+");
    // Crossing between templates and expressions clears the mask...
    p->SetMaskKind(emkStandard);
    EXPECT_EQ(p->EditMask(), "");
    EXPECT_EQ(Edit->Mode()->GetMaskKind(), emkStandard);
    // ...but a kind and a mask assigned together stay.
    TcxMaskEditProperties source;
    source.SetMaskKind(emkRegExprEx);
    source.SetEditMask("\\d\\d':'\\d\\d");
    // Assign brings the kind and the mask across together, so the change of kind does not empty
    // the copied mask.
    p->Assign(&source);
    EXPECT_EQ(p->MaskKind(), emkRegExprEx);
    EXPECT_EQ(p->EditMask(), "\\d\\d':'\\d\\d");
    EXPECT_EQ(Edit->Mode()->Mask(), "\\d\\d':'\\d\\d");
    // Upper or lower case forces case-insensitive matching.
    p->SetCaseInsensitive(false);
    EXPECT_FALSE(p->CaseInsensitive());
    // Upper case turns CaseInsensitive back on, even though it was just set to false.
    p->SetCharCase(ecUpperCase);
    EXPECT_TRUE(p->CaseInsensitive());
    p->SetCharCase(ecNormal);

    // A blank mask is no mask: any text, and MaxLength applies again.
    p->SetMaskKind(emkStandard);
    // A mask of only spaces counts as no mask, so MaxLength reaches the inner edit and the fourth
    // typed character is dropped.
    p->SetEditMask("  ");
    EXPECT_FALSE(p->IsMasked());
    p->SetMaxLength(3);
    EXPECT_EQ(Edit->InnerEdit()->MaxLength(), 3);
    Focus(Edit);
    Run("abcd");
    EXPECT_EQ(Text(), "abc");
    // A mask sets the length itself.
    p->SetEditMask("000");
    // Once a real mask is set, MaxLength reads 0 because the mask fixes the length.
    EXPECT_EQ(p->MaxLength(), 0);

    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    // Initialize registers the properties class with its description, which is then looked up by
    // class.
    cxMaskEdit::Initialize();
    int i = r->IndexOfClass(TcxMaskEditProperties::StaticClass());
    ASSERT_GE(i, 0);
    EXPECT_EQ(r->GetDescription(i), "MaskEdit|Represents a generic masked edit control.");
    EXPECT_EQ(p->GetEditClass(), TcxMaskEdit::StaticClass());
}

namespace {
// Supplies a fixed default mask, the way a bound field would, through DefaultEditMask.
struct TMaskProvider : TcxCustomEditDefaultValuesProvider {
    std::string Mask;
    std::string DefaultEditMask() override { return Mask; }
};
}  // namespace

TEST_F(MaskEditTest, BoundFieldMaskAndDisplayForPainting)
{
    TMaskProvider provider;
    provider.Mask = "000-0000;1;_";
    TcxMaskEditProperties p;
    // With no mask of its own set, the properties report the provider's mask.
    p.SetDefaultValuesProvider(&provider);
    EXPECT_EQ(p.EditMask(), "000-0000;1;_");
    EXPECT_TRUE(p.IsMasked());
    // A standard mask shows blanks and literals while editing, the plain
    // value otherwise unless asked to always show them.
    Variant d;
    // The last argument selects editing: true shows "_" blanks and the dash, false gives spaces
    // until AlwaysShowBlanksAndLiterals is on.
    p.PrepareDisplayValue(Variant("12"), d, true);
    EXPECT_EQ(VarToStr(d), "12_-____");
    p.PrepareDisplayValue(Variant("12"), d, false);
    EXPECT_EQ(VarToStr(d), "12 -    ");
    p.SetAlwaysShowBlanksAndLiterals(true);
    p.PrepareDisplayValue(Variant("12"), d, false);
    EXPECT_EQ(VarToStr(d), "12_-____");
    // Its own mask wins over the field's.
    p.SetEditMask("00");
    EXPECT_EQ(p.EditMask(), "00");
    p.SetDefaultValuesProvider(nullptr);
    // Expressions show the value placed into the expression.
    p.SetMaskKind(emkRegExprEx);
    p.SetEditMask("'+'\\d+");
    // An empty value under "'+'\\d+" still shows the literal '+'.
    p.PrepareDisplayValue(Variant(""), d, false);
    EXPECT_EQ(VarToStr(d), "+");
}

TEST_F(MaskEditTest, ArrowsAtTheEdgesReachTheHost)
{
    Mask(emkStandard, "00-00;1;_");
    Edit->SetEditValue(Variant("12-34"));
    std::vector<WORD> after;
    Edit->OnAfterKeyDown = [&](TObject*, WORD& Key, TShiftState) { after.push_back(Key); };
    Focus(Edit);
    // Home is expected to move the caret to 0; it is not passed on because it moved the caret.
    Run("{HOME}");
    EXPECT_EQ(Edit->SelStart(), 0);
    Run("{LEFT}");
    Run("{RIGHT}");
    // Left at position 0 and Right at the end move nothing, so only those two keys reach
    // OnAfterKeyDown; the Right in between and End both move the caret.
    Run("{END}{RIGHT}");
    EXPECT_EQ(after, (std::vector<WORD>{VK_LEFT, VK_RIGHT}));
}

namespace {
// Repository items holding text and mask edit properties.
class TTextItem : public TcxEditRepositoryItem {
    QZ_CLASS(TTextItem, TcxEditRepositoryItem)
public:
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    // This item lends plain text edit properties, which a mask edit refuses.
    TClass GetPropertiesClass() const override { return TcxTextEditProperties::StaticClass(); }
};
QZ_CLASS_IMPL(TTextItem, TcxEditRepositoryItem)
class TMaskItem : public TcxEditRepositoryItem {
    QZ_CLASS(TMaskItem, TcxEditRepositoryItem)
public:
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    // This item lends mask edit properties, which a mask edit accepts.
    TClass GetPropertiesClass() const override { return TcxMaskEditProperties::StaticClass(); }
};
QZ_CLASS_IMPL(TMaskItem, TcxEditRepositoryItem)
}  // namespace

TEST_F(MaskEditTest, RepositoryItemsLendTheirProperties)
{
    TcxEditRepository repository;
    TcxEditRepositoryItem* text = repository.CreateItem(TTextItem::StaticClass());
    auto* mask = static_cast<TMaskItem*>(repository.CreateItem(TMaskItem::StaticClass()));
    // A mask edit takes no plain text edit settings.
    try {
        // The text item is refused with an exception, and the edit keeps no item.
        Edit->SetRepositoryItem(text);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "The repository item is not acceptable");
    }
    EXPECT_EQ(Edit->RepositoryItem(), nullptr);

    Edit->SetRepositoryItem(mask);
    EXPECT_EQ(Edit->ActiveProperties(), mask->Properties());
    auto* p = static_cast<TcxMaskEditProperties*>(mask->Properties());
    // The mask is set on the item's properties, not the edit's, yet the edit follows it.
    p->SetEditMask("00-00;1;_");   // heard through the item
    Focus(Edit);
    Run("1234");
    EXPECT_EQ(Text(), "12-34");
    // The item goes: the edit's own properties (no mask) take over.
    delete mask;
    EXPECT_EQ(Edit->RepositoryItem(), nullptr);
    EXPECT_EQ(Edit->ActiveProperties()->ClassType(), TcxMaskEditProperties::StaticClass());
    EXPECT_FALSE(Edit->Properties()->IsMasked());
    Edit->SetEditValue(Null());
    Run("abc");
    EXPECT_EQ(Text(), "abc");
}
