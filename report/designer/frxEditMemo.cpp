/*
 * The memo editor dialog: a button bar over a text area where a memo view's text is edited
 * modally, plus helpers that build the text for inserted expressions and format tags. EditMemo
 * creates the form, shows it modally and, on OK, copies the lines back into the view. DoShow reads
 * word wrap and window placement from the report's settings store, picks the font and loads the
 * view's text; DoHide writes placement and word wrap back. Each insert button opens another dialog
 * and puts its result at the caret, replacing any selection.
 */
#include "frxEditMemo.h"

#include "ComCtrls.h"
#include "Graphics.h"
#include "IniFiles.h"
#include "StdCtrls.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxClass.h"
#include "frxCtrls.h"
#include "frxDock.h"
#include "frxEditFormat.h"
#include "frxEditSysMemo.h"
#include "frxCustomDesigner.h"
#include "frxEditUtils.h"
#include "frxRes.h"

#include <algorithm>

QZ_CLASS_IMPL(TfrxMemoEditorForm, TForm)

using frxCtrls::MakeControl;

namespace {
const char* const Section = "Form.TfrxMemoEditorForm";

std::unique_ptr<TCustomIniFile> SettingsStore(TfrxCustomDesigner* d)
{
    // Gives null when there is no designer or no report; callers then skip every settings read and
    // write.
    return d && d->Report() ? d->Report()->OpenSettingsStore() : nullptr;
}
}  // namespace

namespace frxEditMemo {

std::string ExpressionInsertText(const std::string& expression, const std::string& delimiters)
{
    // Delimiters are "open,close"; with no comma the whole string opens and nothing closes.
    const size_t comma = delimiters.find(',');
    const std::string open = comma == std::string::npos ? delimiters : delimiters.substr(0, comma);
    const std::string close = comma == std::string::npos ? std::string() : delimiters.substr(comma + 1);
    std::string e = expression;
    // Outer angle brackets are stripped only when the expression holds exactly one '<': "<Total>"
    // with "[,]" gives "[Total]", but "<A> + <B>" gives "[<A> + <B>]".
    if (e.size() >= 2 && e.front() == '<' && e.back() == '>' && std::count(e.begin(), e.end(), '<') == 1)
        e = e.substr(1, e.size() - 2);
    return open + e + close;
}

std::string LocalFormatTag(int kind, const std::string& formatStr, const std::string& separator)
{
    switch (kind) {
    case fkNumeric: {
        const std::string sep = frxEditFormat::SeparatorOf(separator);
        std::string out;
        for (char ch : formatStr) {
            // Each ',', '-' or '.' in the format string becomes the separator from SeparatorOf, so
            // "%2.2f" turns into " #n%2", that separator, then "2f".
            if (ch == ',' || ch == '-' || ch == '.') out += sep;
            else out += ch;
        }
        return " #n" + out;
    }
    case fkDateTime: return " #d" + formatStr;
    case fkBoolean: return " #b" + formatStr;
    // Other kinds give an empty tag, which InsertLocalFormat treats as nothing to insert.
    default: return std::string();
    }
}

bool EditMemo(TComponent* owner, TfrxCustomDesigner* designer, TfrxCustomMemoView* view)
{
    TfrxMemoEditorForm f(owner, designer);
    f.MemoView = view;
    // On cancel the view's memo is left untouched.
    if (f.ShowModal() != mrOk) return false;
    view->Memo()->Assign(f.Memo->Lines());
    return true;
}

}  // namespace frxEditMemo

TfrxMemoEditorForm::TfrxMemoEditorForm(TComponent* owner, TfrxCustomDesigner* designer)
    : TForm(owner), FDesigner(designer)
{
    TForm::SetPosition(poScreenCenter);
    SetClientSize(480, 320);
    ToolBar = MakeControl<TToolBar>(this, this, "ToolBar", 0, 0, 480, 26);
    ToolBar->SetAlign(alTop);
    ToolBar->SetShowCaptions(true);
    ToolBar->SetList(true);
    ToolBar->SetButtonWidth(76);
    using frxEditUtils::AddToolButton;
    ExprB = AddToolButton(this, ToolBar, "ExprB");
    AggregateB = AddToolButton(this, ToolBar, "AggregateB");
    LocalFormatB = AddToolButton(this, ToolBar, "LocalFormatB");
    WordWrapB = AddToolButton(this, ToolBar, "WordWrapB");
    WordWrapB->SetStyle(tbsCheck);
    CancelB = AddToolButton(this, ToolBar, "CancelB");
    OkB = AddToolButton(this, ToolBar, "OkB");
    Memo = MakeControl<TMemo>(this, this, "Memo", 0, 26, 480, 294);
    Memo->SetAlign(alClient);
    Memo->SetScrollBars(ssBoth);
    Memo->SetWordWrap(false);
    frxRes::Resources().LocalizeForm(this);
    // Captions come from hints only after localization, so the buttons' widths are known only from
    // here on.
    frxEditUtils::CaptionButtonsFromHints(ToolBar);
    // The buttons keep one row, 确定 on it: the window is as wide as they are.
    ToolBar->SetWrapable(false);
    FitToolBar();

    ExprB->OnClick = [this](TObject*) { InsertExpression(); };
    AggregateB->OnClick = [this](TObject*) { InsertAggregate(); };
    LocalFormatB->OnClick = [this](TObject*) { InsertLocalFormat(); };
    WordWrapB->OnClick = [this](TObject*) { SetWordWrap(WordWrapB->Down()); };
    OkB->OnClick = [this](TObject*) { SetModalResult(mrOk); };
    CancelB->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    // Ctrl+Enter accepts and Escape cancels; zeroing key stops the memo from also handling it.
    Memo->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
        if (key == VK_RETURN && shift.Contains(ssCtrl)) {
            key = 0;
            SetModalResult(mrOk);
        } else if (key == VK_ESCAPE) {
            key = 0;
            SetModalResult(mrCancel);
        }
    };
    // The character of the key that closed the dialog stays out of the text.
    Memo->OnKeyPress = [this](TObject*, char& key) {
        if (ModalResult() != mrNone) key = 0;
    };
}

void TfrxMemoEditorForm::FitToolBar()
{
    // Widens the window only, never narrows it, leaving 2 pixels past the right edge of the
    // rightmost visible button.
    int right = 0;
    for (int i = 0; i < ToolBar->ButtonCount(); ++i)
        if (TToolButton* b = ToolBar->Buttons(i); b->Visible()) right = std::max(right, b->Left() + b->Width());
    if (ClientWidth() < right + 2) SetClientWidth(right + 2);
}

void TfrxMemoEditorForm::SetWordWrap(bool wrap)
{
    WordWrapB->SetDown(wrap);
    Memo->SetWordWrap(wrap);
    // Wrapped lines never need a horizontal scroll bar.
    Memo->SetScrollBars(wrap ? ssVertical : ssBoth);
}

void TfrxMemoEditorForm::DoShow()
{
    TForm::DoShow();
    std::unique_ptr<TCustomIniFile> store = SettingsStore(FDesigner);
    bool wrap = false;
    if (store) {
        store->WriteBool(Section, "Visible", true);
        wrap = store->ReadBool(Section, "WordWrap", false);
        frxDock::RestoreFormPosition(store.get(), this);
        FitToolBar();   // a size kept from before may be narrower
    }
    SetWordWrap(wrap);
    if (MemoView) {
        // Takes the view's font name, height and style but always uses black text, whatever the
        // view's colour.
        if (FDesigner && FDesigner->UseObjectFont) {
            Memo->Font()->SetName(MemoView->Font()->Name());
            Memo->Font()->SetHeight(MemoView->Font()->Height());
            Memo->Font()->SetStyle(TFontStyles::FromInt(MemoView->Font()->Style()));
            Memo->Font()->SetColor(clBlack);
        } else if (FDesigner) {
            Memo->Font()->SetName(FDesigner->MemoFontName);
            Memo->Font()->SetSize(FDesigner->MemoFontSize);
        }
        Memo->Lines()->Assign(MemoView->Memo());
    }
    // Caret at the start with nothing selected, so the first keystroke does not replace the loaded
    // text.
    Memo->SetSelStart(0);
    Memo->SetSelLength(0);
}

void TfrxMemoEditorForm::DoHide()
{
    TForm::DoHide();
    std::unique_ptr<TCustomIniFile> store = SettingsStore(FDesigner);
    if (!store) return;
    frxDock::SaveFormPosition(store.get(), this);
    store->WriteBool(Section, "WordWrap", Memo->WordWrap());
}

void TfrxMemoEditorForm::InsertExpression()
{
    if (!FDesigner) return;
    const std::string e = FDesigner->InsertExpression("");
    if (e.empty()) return;
    // Without a view, square brackets are used.
    const std::string delimiters = MemoView ? MemoView->ExpressionDelimiters : std::string("[,]");
    Memo->SetSelText(frxEditMemo::ExpressionInsertText(e, delimiters));
}

void TfrxMemoEditorForm::InsertAggregate()
{
    std::string text;
    if (frxEditSysMemo::EditSysText(this, FDesigner, text, true)) Memo->SetSelText(text);
}

void TfrxMemoEditorForm::InsertLocalFormat()
{
    TfrxFormatEditorForm f(this);
    if (f.ShowModal() != mrOk) return;
    const std::string tag =
        frxEditMemo::LocalFormatTag(int(f.Format()->Kind), f.Format()->FormatStr, f.Format()->DecimalSeparator);
    if (tag.empty()) return;
    // A tag goes inside the expression's closing bracket.
    const int caret = Memo->SelStart();
    const std::string all = Memo->Text();
    if (caret > 0 && Memo->SelLength() == 0) {
        // The caret counts characters; the character before it is ASCII "]" or not.
        int chars = 0;
        size_t i = 0;
        size_t prev = 0;
        // Walks the UTF-8 text one character at a time, skipping continuation bytes (10xxxxxx);
        // prev ends at the byte offset of the character before the caret. For bytes C3 A9 5D
        // ("é]") and caret 2, prev ends at 2, which is ']'.
        for (; i < all.size() && chars < caret; ++chars) {
            prev = i;
            ++i;
            while (i < all.size() && (static_cast<unsigned char>(all[i]) & 0xC0) == 0x80) ++i;
        }
        // chars falls short of caret when the caret lies past the text, and then nothing moves.
        if (chars == caret && all[prev] == ']') Memo->SetSelStart(caret - 1);
    }
    Memo->SetSelText(tag);
}
