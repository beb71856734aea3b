// Scripts that draw and build windows: the graphics, forms and dialogs
// bindings, their event adapters and the checks on freed objects, run
// without a screen.
#include "Dialogs.h"
#include "Forms.h"
#include "GuiTesting.h"
#include "Metafile.h"
#include "Printers.h"
#include "StdCtrls.h"
#include "fs_itools.h"
#include "script_test_util.h"

#include <fstream>
#include <functional>

namespace {

// Walks Screen's forms in index order and returns the first whose caption matches exactly, or
// nullptr when none does. Callers read nullptr as "not shown yet" (RunStages) or "already freed"
// (the self-freeing test).
TCustomForm* FindForm(const std::string& caption)
{
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Caption() == caption) return Screen->Forms(i);
    return nullptr;
}

// With a null form it returns null without calling FindComponent, so a stage can pass FindForm's
// result straight in. The named component is then cast to T.
template <class T> T* Part(TCustomForm* f, const char* name)
{
    return f ? DynamicCast<T>(f->FindComponent(name)) : nullptr;
}

// Runs the script while the modal loop it starts is driven by the stages,
// each run once the loop has handled what the one before did. Should they
// fail to end the loop, the form is cancelled, so a broken test fails rather
// than hangs.
using Stage = std::function<void(TCustomForm*)>;
// next indexes the stage to run and tries counts the waits for the first one. With two stages the
// chain runs stage 0 and queues next=1, then runs stage 1 and queues next=2. If the form is still
// up at that point, next equals the stage count and the form is aborted.
void RunStages(std::string caption, std::vector<Stage> stages, size_t next, int tries)
{
    TCustomForm* f = FindForm(caption);
    // Only the first stage waits, and only until the form exists, is visible and a modal loop is
    // running. Each wait re-queues itself with tries+1, up to 10000 times.
    if (next == 0 && (!f || !f->Visible() || !Application->ModalLevel())) {
        // The loop may run before the script reaches ShowModal.
        if (tries < 10000) GuiTest::Later([=] { RunStages(caption, stages, 0, tries + 1); });
        else ADD_FAILURE() << "no modal form " << caption;
        return;
    }
    // Once a stage has run, a missing or hidden form means ShowModal has returned, so the chain
    // stops without a failure. This is the normal way a test ends.
    if (!f || !f->Visible()) return;   // ended
    // All stages ran and the form is still up. mrAbort makes ShowModal return, so RunScript comes
    // back and the test fails on its checks instead of blocking forever.
    if (next == stages.size()) {
        ADD_FAILURE() << "the modal loop did not end";
        f->SetModalResult(mrAbort);
        return;
    }
    // A throwing stage is reported and the chain still goes on to the next one. An ASSERT inside a
    // stage only returns from that lambda, so later stages still run.
    try {
        stages[next](f);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "driving the form raised " << e.what();
    }
    // tries restarts at 0, but it only matters in the waiting branch, which is taken only when
    // next is 0.
    GuiTest::Later([=] { RunStages(caption, stages, next + 1, 0); });
}

// Runs a program of one language, which must compile and run through, and
// compares what it showed.
void ExpectShown(const char* language, const char* text, const std::string& expected,
                 std::shared_ptr<TRecordingHost> host = nullptr)
{
    // Tags every failure below with the language, since callers loop over the same program in
    // several languages.
    SCOPED_TRACE(language);
    ScriptRun r = RunScript(language, text, std::move(host));
    // On a compile error the ASSERT returns from this helper only, so the caller's loop goes on
    // with the next language.
    ASSERT_TRUE(r.Compiled) << r.Error << " at " << r.ErrorPos;
    EXPECT_FALSE(r.RunError) << r.Error;
    // Joined is compared against strings that end each shown message with a newline, as every
    // expectation in this document does.
    EXPECT_EQ(r.Joined(), expected);
}

// The driver is queued before the script starts, because RunScript does not return until the
// script's ShowModal has ended. The stages therefore run from inside that modal loop.
ScriptRun RunModal(const std::string& language, const std::string& text, const std::string& caption,
                   std::vector<Stage> stages)
{
    GuiTest::Init();
    GuiTest::Later([=] { RunStages(caption, stages, 0, 0); });
    return RunScript(language, text);
}

// Editing rules: a key press turns 'a' into 'b' and drops 'q', and F2 on key down adds a line and
// zeroes Key. Closing is vetoed, with a 'vetoed' line, until the list holds at least three lines.
// OnClose adds 'closing' and hides the form. After ShowModal the script shows the modal result and
// the list as comma text. The combo starts on its second item.
const char* const PascalForm = R"(
var F: TForm; E: TEdit; C: TComboBox; B, BOk: TButton; L: TListBox; R: Integer;
procedure AddClick(Sender: TObject);
begin
  L.Items.Add(E.Text + '/' + C.Text);
end;
procedure EditKeyDown(Sender: TObject; var Key: Word; Shift: Integer);
begin
  if Key = VK_F2 then begin L.Items.Add('F2'); Key := 0; end;
end;
procedure EditKeyPress(Sender: TObject; var Key: Char);
begin
  if Key = 'a' then Key := 'b';
  if Key = 'q' then Key := '';
end;
procedure FormCloseQuery(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := L.Items.Count >= 3;
  if not CanClose then L.Items.Add('vetoed');
end;
procedure FormClose(Sender: TObject; var Action: TCloseAction);
begin
  L.Items.Add('closing');
  Action := caHide;
end;
begin
  F := TForm.Create(nil);
  F.Caption := 'Pascal form';
  F.SetBounds(10, 10, 300, 240);
  E := TEdit.Create(F); E.Name := 'Ed'; E.Parent := F; E.SetBounds(8, 8, 120, 24);
  C := TComboBox.Create(F); C.Name := 'Combo'; C.Parent := F; C.SetBounds(8, 40, 120, 24);
  C.Style := csDropDownList;
  C.Items.Add('一'); C.Items.Add('二');
  C.ItemIndex := 1;
  B := TButton.Create(F); B.Name := 'Add'; B.Parent := F; B.Caption := 'Add'; B.SetBounds(140, 8, 75, 25);
  BOk := TButton.Create(F); BOk.Name := 'Ok'; BOk.Parent := F; BOk.Caption := 'OK';
  BOk.ModalResult := mrOk; BOk.SetBounds(140, 40, 75, 25);
  L := TListBox.Create(F); L.Name := 'List'; L.Parent := F; L.SetBounds(8, 72, 200, 100);
  B.OnClick := 'AddClick';
  E.OnKeyDown := 'EditKeyDown';
  E.OnKeyPress := 'EditKeyPress';
  F.OnCloseQuery := 'FormCloseQuery';
  F.OnClose := 'FormClose';
  R := F.ShowModal;
  ShowMessage(IntToStr(R));
  ShowMessage(L.Items.CommaText);
  F.Free;
end.
)";

// Unlike the Pascal program, OK sets ModalResult itself to mrYes and there is no OnClose. The
// close query passes once the list has any line. Key press turns 'a' into 'z', F3 adds a line, and
// a mouse press on the form logs the button ordinal and X.
const char* const JSForm = R"(
var f = new TForm(nil);
f.Caption = "JS form";
f.SetBounds(10, 10, 300, 240);
var e = new TEdit(f); e.Name = "Ed"; e.Parent = f; e.SetBounds(8, 8, 120, 24);
var c = new TComboBox(f); c.Name = "Combo"; c.Parent = f; c.SetBounds(8, 40, 120, 24);
c.Items.Add("x"); c.Items.Add("y"); c.ItemIndex = 0;
var b = new TButton(f); b.Name = "Add"; b.Parent = f; b.SetBounds(140, 8, 75, 25);
var ok = new TButton(f); ok.Name = "Ok"; ok.Parent = f; ok.SetBounds(140, 40, 75, 25);
var l = new TListBox(f); l.Name = "List"; l.Parent = f; l.SetBounds(8, 72, 200, 100);
function AddClick(Sender) { l.Items.Add(e.Text + "/" + c.Text); }
function OkClick(Sender) { f.ModalResult = mrYes; }
function EditKeyPress(Sender, Key) { if (Key == "a") Key = "z"; }
function EditKeyDown(Sender, Key, Shift) { if (Key == VK_F3) { l.Items.Add("F3"); Key = 0; } }
function FormCloseQuery(Sender, CanClose) { CanClose = l.Items.Count > 0; }
function FormDown(Sender, Button, Shift, X, Y) { l.Items.Add("m" + IntToStr(Button) + ":" + IntToStr(X)); }
f.OnMouseDown = "FormDown";
b.OnClick = "AddClick";
ok.OnClick = "OkClick";
e.OnKeyPress = "EditKeyPress";
e.OnKeyDown = "EditKeyDown";
f.OnCloseQuery = "FormCloseQuery";
ShowMessage(f.ShowModal);
ShowMessage(l.Items.CommaText);
f.Free;
)";

TEST(ScriptForms, PascalScriptFormRunsModallyWithItsEvents)
{
    // Captured by reference in the second stage. The stages run inside RunModal, which returns
    // before the flag is read, so the reference stays valid.
    bool vetoed = false;
    ScriptRun r = RunModal(
        "PascalScript", PascalForm, "Pascal form",
        {[](TCustomForm* f) {
             // Stage one types, presses F2 and clicks Add, leaving two lines (F2 and xby/ with the
             // combo text). It then clicks OK, and the close query vetoes because there are fewer
             // than three lines.
             auto* edit = Part<TEdit>(f, "Ed");
             auto* add = Part<TButton>(f, "Add");
             ASSERT_TRUE(edit && add);
             edit->SetFocus();
             GuiTest::TypeText("xaqy");   // a becomes b, q is swallowed
             GuiTest::KeyDown(VK_F2);     // taken by the script
             GuiTest::Click(add, {5, 5});
             // "xaqy" reaches the edit as "xby": the press handler rewrote the a and swallowed the
             // q.
             EXPECT_EQ(edit->Text(), "xby");
             GuiTest::Click(Part<TButton>(f, "Ok"), {5, 5});   // two lines: the script vetoes
         },
         [&](TCustomForm* f) {
             // A veto keeps the form visible and leaves ModalResult at mrNone. The veto also added
             // the third line, so the next OK click closes the form.
             vetoed = f->Visible() && f->ModalResult() == mrNone;
             GuiTest::Click(Part<TButton>(f, "Ok"), {5, 5});
         }});
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    EXPECT_TRUE(vetoed);
    // "1" is the OK button's mrOk as an integer. The list then holds F2, the Add line, the veto
    // and 'closing'.
    EXPECT_EQ(r.Joined(), "1\nF2,xby/二,vetoed,closing\n");
}

TEST(ScriptForms, JScriptFormRunsModallyWithItsEvents)
{
    bool vetoed = false;
    ScriptRun r = RunModal(
        "JScript", JSForm, "JS form",
        {[](TCustomForm* f) {
             // The close query sees an empty list and keeps the form; nothing is added to the
             // list.
             GuiTest::Click(Part<TButton>(f, "Ok"), {5, 5});   // no lines yet: the script keeps the form open
         },
         [&](TCustomForm* f) {
             vetoed = f->Visible() && f->ModalResult() == mrNone;
             auto* edit = Part<TEdit>(f, "Ed");
             ASSERT_TRUE(edit);
             edit->SetFocus();
             // "ab" becomes "zb" through the press handler. F3 adds a line. The click at 250,120
             // hits the form itself and logs button 0 at X 250. Add then appends "zb/x", and OK
             // closes the form now that the list is not empty.
             GuiTest::TypeText("ab");
             GuiTest::KeyDown(VK_F3);
             GuiTest::Click(f, {250, 120});
             GuiTest::Click(Part<TButton>(f, "Add"), {5, 5});
             GuiTest::Click(Part<TButton>(f, "Ok"), {5, 5});
         }});
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    EXPECT_TRUE(vetoed);
    // 6 is mrYes as set by OkClick, not the button's own ModalResult.
    EXPECT_EQ(r.Joined(), "6\nF3,m0:250,zb/x\n");
}

TEST(ScriptForms, AFreedControlIsAScriptErrorAndLosesItsAdapters)
{
    GuiTest::Init();
    // Counted before the script runs, so the adapters the script attaches for OnClick and
    // OnKeyDown must all be removed again when the form and its owned button are freed.
    int before = fs_iinterpreter::GlobalEventList().Count();
    ScriptRun r = RunScript("PascalScript", R"(
procedure H(Sender: TObject); begin end;
var F: TForm; B: TButton;
begin
  F := TForm.Create(nil);
  B := TButton.Create(F); B.Parent := F; B.OnClick := 'H'; B.OnKeyDown := 'H';
  F.OnClick := 'H';
  F.Free;
  ShowMessage('freed');
  B.Caption := 'x';
  ShowMessage('not reached');
end.)");
    // Setting Caption on the freed button stops the run: the error names the member and nothing
    // after 'freed' is shown.
    EXPECT_TRUE(r.RunError);
    EXPECT_NE(r.Error.find("Caption"), std::string::npos) << r.Error;
    EXPECT_EQ(r.Joined(), "freed\n");
    // The form's adapters and those of the button it owned are gone.
    EXPECT_EQ(fs_iinterpreter::GlobalEventList().Count(), before);

    // The same check in JScript: calling Show on a freed form is a run error naming Show.
    r = RunScript("JScript", "var f = new TForm(nil);\nf.Free;\nf.Show;");
    EXPECT_TRUE(r.RunError);
    EXPECT_NE(r.Error.find("Show"), std::string::npos) << r.Error;

    // What an object hands out belongs to it: a bitmap's canvas, a control's
    // font, a list box's items; what a script made, the script may free.
    r = RunScript("PascalScript", R"(
var B: TBitmap; F: TForm; L: TListBox; Fn: TFont;
procedure Attempt(O: TObject);
begin
  try O.Free; except ShowMessage(O.ClassName + ' kept'); end;
end;
begin
  B := TBitmap.Create; B.Width := 4; B.Height := 4;
  F := TForm.Create(nil); L := TListBox.Create(F);
  Attempt(B.Canvas); Attempt(F.Font); Attempt(L.Items); Attempt(F.Canvas);
  B.Canvas.Rectangle(0, 0, 2, 2); L.Items.Add('x');
  Fn := TFont.Create; Fn.Free;
  Attempt(L);
  F.Free; B.Free;
end.)");
    // Attempt frees its argument and prints the class name if that raises. The four owned objects
    // are kept, and the script then still draws on B.Canvas and adds to L.Items. The script-made
    // TFont and L free without a message. F.Free afterwards does not trip over the already freed
    // L.
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    EXPECT_EQ(r.Joined(), "TCanvas kept\nTFont kept\nTListBoxStrings kept\nTControlCanvas kept\n");

    // The application outlives every script.
    r = RunScript("PascalScript", "begin Application.Free; end.");
    // Freeing Application is a run error whose text is compared exactly. Application stays set and
    // still answers ExeName afterwards.
    EXPECT_TRUE(r.RunError);
    EXPECT_EQ(r.Error, "不能释放 TApplication");
    ASSERT_NE(Application, nullptr);
    EXPECT_FALSE(Application->ExeName().empty());
}

TEST(ScriptForms, AScriptMayFreeItsFormFromItsOwnEvent)
{
    // Quit frees the form from its own button's click. The caption write that follows raises and
    // is caught inside the script, and ShowModal still returns, with the result the test expects
    // as 2.
    ScriptRun r = RunModal("PascalScript", R"(
var F: TForm; B: TButton; R: Integer;
procedure Quit(Sender: TObject);
begin
  F.Free;
  ShowMessage('freed in the event');
  try
    F.Caption := 'gone';
  except
    ShowMessage('caught');
  end;
end;
begin
  F := TForm.Create(nil);
  F.Caption := 'Self freeing';
  B := TButton.Create(F); B.Name := 'Quit'; B.Parent := F; B.SetBounds(4, 4, 60, 24);
  B.OnClick := 'Quit';
  R := F.ShowModal;
  ShowMessage('after ' + IntToStr(R));
end.)",
                           "Self freeing", {[](TCustomForm* f) { GuiTest::Click(Part<TButton>(f, "Quit"), {5, 5}); }});
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    EXPECT_EQ(r.Joined(), "freed in the event\ncaught\nafter 2\n");
    // The form is only gone from Screen after pending events are processed, so FindForm is checked
    // after ProcessEvents, not straight after the script.
    GuiTest::ProcessEvents();
    EXPECT_EQ(FindForm("Self freeing"), nullptr) << "freed once the loop was idle";
}

TEST(ScriptForms, ProcessMessagesAndTheApplicationFromARunningScript)
{
    GuiTest::Init();
    // The first SetBounds asks for width 500, and the handler cuts it to 400. The second asks for
    // 300 by 123, and the handler refuses any height of 123, so the width stays 400.
    // ProcessMessages runs while the script is still executing and must leave the check box's
    // state and the label's caption unchanged.
    ScriptRun r = RunScript("PascalScript", R"(
var F: TForm; C: TCheckBox; L: TLabel;
procedure Resized(Sender: TObject; var NewWidth, NewHeight: Integer; var Resize: Boolean);
begin
  if NewWidth > 400 then NewWidth := 400;
  Resize := NewHeight <> 123;
end;
begin
  F := TForm.Create(nil);
  F.OnCanResize := 'Resized';
  F.SetBounds(0, 0, 500, 200);
  ShowMessage(IntToStr(F.Width));
  F.SetBounds(0, 0, 300, 123);
  ShowMessage(IntToStr(F.Width));
  C := TCheckBox.Create(F); C.Parent := F; C.Checked := True;
  L := TLabel.Create(F); L.Parent := F; L.Caption := '标签';
  F.Show;
  Application.ProcessMessages;
  if C.Checked and (Application.ExeName <> '') then ShowMessage('checked ' + L.Caption);
  ShowMessage(C.ClassName + ' ' + L.Parent.ClassName);
  F.Free;
end.)");
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    EXPECT_EQ(r.Joined(), "400\n400\nchecked 标签\nTCheckBox TForm\n");
}

TEST(ScriptForms, ListAndComboStateAndMouseEvents)
{
    GuiTest::Init();
    // With MultiSelect, items 0 and 2 are chosen, giving "2FT". The combo is set to its second
    // line and shows index 1, text y and not dropped down. Selected[3] is past the three items and
    // raises, which the script catches.
    ScriptRun r = RunScript("PascalScript", R"(
var F: TForm; L: TListBox; C: TComboBox;
function B(v: Boolean): String; begin if v then Result := 'T' else Result := 'F'; end;
begin
  F := TForm.Create(nil);
  L := TListBox.Create(F); L.Parent := F; L.Name := 'List'; L.SetBounds(0, 0, 100, 100);
  L.MultiSelect := True;
  L.Items.CommaText := 'a,b,c';
  F.Show;
  L.Selected[0] := True; L.Selected[2] := True;
  ShowMessage(IntToStr(L.SelCount) + B(L.Selected[1]) + B(L.Selected[2]));
  C := TComboBox.Create(F); C.Parent := F;
  C.Items.Text := 'x' + #13#10 + 'y';
  C.ItemIndex := 1;
  Application.ProcessMessages;
  ShowMessage(IntToStr(C.ItemIndex) + C.Text + B(C.DroppedDown));
  try
    L.Selected[3] := True;
  except
    ShowMessage('out of range');
  end;
  F.Free;
end.)");
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    EXPECT_EQ(r.Joined(), "2FT\n1yF\nout of range\n");
}

// Choices a script makes before its form is shown are there when it shows:
// a multi-select list with two items chosen, a single-select one with one.
TEST(ScriptForms, ListChoicesMadeBeforeTheFormShowsAreKept)
{
    GuiTest::Init();
    // Each language builds the same two lists before Show and reports them again after Show. The
    // multi-select list keeps items 0 and 2, and the single-select one keeps item 1 as its
    // ItemIndex.
    const std::pair<const char*, const char*> programs[] = {
        {"PascalScript", R"(
var F: TForm; M, S: TListBox;
function B(v: Boolean): String; begin if v then Result := '1' else Result := '0'; end;
procedure Report(L: TListBox);
begin
  ShowMessage(IntToStr(L.SelCount) + ' ' + B(L.Selected[0]) +
    B(L.Selected[1]) + B(L.Selected[2]));
end;
begin
  F := TForm.Create(nil);
  M := TListBox.Create(F); M.Parent := F; M.MultiSelect := True;
  M.Items.CommaText := 'a,b,c';
  M.Selected[0] := True; M.Selected[2] := True;
  S := TListBox.Create(F); S.Parent := F; S.SetBounds(120, 0, 100, 100);
  S.Items.CommaText := 'x,y,z';
  S.Selected[1] := True;
  Report(M); Report(S); ShowMessage(IntToStr(S.ItemIndex));
  F.Show;
  Report(M); Report(S); ShowMessage(IntToStr(S.ItemIndex));
  F.Free;
end.)"},
        {"C++Script", R"(
TForm f; TListBox m, s;
string B(bool v) { if (v) return "1"; return "0"; }
void Report(TListBox l)
{
  ShowMessage(IntToStr(l.SelCount) + " " + B(l.Selected[0]) +
    B(l.Selected[1]) + B(l.Selected[2]));
}
{
  f = new TForm(nil);
  m = new TListBox(f); m.Parent = f; m.MultiSelect = true;
  m.Items.CommaText = "a,b,c";
  m.Selected[0] = true; m.Selected[2] = true;
  s = new TListBox(f); s.Parent = f; s.SetBounds(120, 0, 100, 100);
  s.Items.CommaText = "x,y,z";
  s.Selected[1] = true;
  Report(m); Report(s); ShowMessage(IntToStr(s.ItemIndex));
  f.Show;
  Report(m); Report(s); ShowMessage(IntToStr(s.ItemIndex));
  f.Free;
})"},
        {"BasicScript", R"(
Dim f As TForm
Dim m As TListBox
Dim s As TListBox
Function B(v)
  If v Then Return "1"
  Return "0"
End Function
Sub Report(l)
  ShowMessage(IntToStr(l.SelCount) & " " & B(l.Selected[0]) & _
    B(l.Selected[1]) & B(l.Selected[2]))
End Sub
f = New TForm(nil)
m = New TListBox(f)
m.Parent = f
m.MultiSelect = True
m.Items.CommaText = "a,b,c"
m.Selected[0] = True
m.Selected[2] = True
s = New TListBox(f)
s.Parent = f
s.SetBounds(120, 0, 100, 100)
s.Items.CommaText = "x,y,z"
s.Selected[1] = True
Report(m)
Report(s)
ShowMessage(IntToStr(s.ItemIndex))
f.Show
Report(m)
Report(s)
ShowMessage(IntToStr(s.ItemIndex))
f.Free
)"},
        {"JScript", R"(
function B(v) { if (v) return "1"; return "0"; }
function Report(l)
{
  ShowMessage(IntToStr(l.SelCount) + " " + B(l.Selected[0]) +
    B(l.Selected[1]) + B(l.Selected[2]));
}
var f = new TForm(nil);
var m = new TListBox(f); m.Parent = f; m.MultiSelect = true;
m.Items.CommaText = "a,b,c";
m.Selected[0] = true; m.Selected[2] = true;
var s = new TListBox(f); s.Parent = f; s.SetBounds(120, 0, 100, 100);
s.Items.CommaText = "x,y,z";
s.Selected[1] = true;
Report(m); Report(s); ShowMessage(IntToStr(s.ItemIndex));
f.Show;
Report(m); Report(s); ShowMessage(IntToStr(s.ItemIndex));
f.Free;
)"},
    };
    // A single-select list counts no selection (-1).
    for (const auto& [language, text] : programs)
        ExpectShown(language, text, "2 101\n-1 010\n1\n2 101\n-1 010\n1\n");
}

// A form the script leaves up: its events run the script's procedures after
// Execute, as long as the script lives.
TEST(ScriptForms, EachAdapterPassesItsArgumentsAndSkipsARunningHandler)
{
    // The engine and a recording host are set up by hand rather than through RunScript. The script
    // object must outlive Execute for the form's events to reach its procedures.
    GuiTest::Init();
    EnsureEngine();
    auto host = std::make_shared<TRecordingHost>();
    // For as long as the scope lives, ShowMessage from the script goes to host, which the final
    // comparison reads.
    THostScope scope(host);
    TfsScript s(nullptr);
    s.SetSyntaxType("PascalScript");
    s.SetText(R"(
var F: TForm; E, E2: TEdit; C: TComboBox; Box: TCheckBox; Clicks: Integer;
procedure Moved(Sender: TObject; Shift: Integer; X, Y: Integer);
begin ShowMessage(Format('move %d,%d %d', [X, Y, Shift])); end;
procedure Up(Sender: TObject; Button: TMouseButton; Shift: Integer; X, Y: Integer);
begin ShowMessage(Format('up %d %d,%d %d', [Button, X, Y, Shift])); end;
procedure Dbl(Sender: TObject); begin ShowMessage('double'); end;
procedure Released(Sender: TObject; var Key: Word; Shift: Integer);
begin ShowMessage(Format('key up %d %d', [Key, Shift])); end;
procedure Entered(Sender: TObject); begin ShowMessage('enter ' + TComponent(Sender).Name); end;
procedure Left(Sender: TObject); begin ShowMessage('exit ' + TComponent(Sender).Name); end;
procedure Locked(Sender: TObject);
begin
  Clicks := Clicks + 1;
  Box.Checked := True;   { clicks the box again while this runs: not run twice }
  ShowMessage('locked ' + IntToStr(Clicks));
end;
procedure Pressed(Sender: TObject; var Key: Char); begin ShowMessage('press ' + Key); end;
procedure Picked(Sender: TObject); begin ShowMessage('picked ' + C.Text); end;
begin
  F := TForm.Create(nil); F.Caption := 'Adapters'; F.SetBounds(0, 0, 300, 200);
  E := TEdit.Create(F); E.Name := 'E'; E.Parent := F; E.SetBounds(8, 8, 100, 24);
  E2 := TEdit.Create(F); E2.Name := 'E2'; E2.Parent := F; E2.SetBounds(8, 40, 100, 24);
  C := TComboBox.Create(F); C.Name := 'C'; C.Parent := F; C.SetBounds(8, 72, 100, 24);
  C.Style := csDropDownList; C.Items.CommaText := 'x,y,z'; C.ItemIndex := 0;
  E2.OnMouseMove := 'Moved'; E2.OnMouseUp := 'Up'; F.OnDblClick := 'Dbl';
  E.OnKeyUp := 'Released'; E.OnEnter := 'Entered'; E.OnExit := 'Left'; E.OnKeyPress := 'Pressed';
  C.OnChange := 'Picked';
  Box := TCheckBox.Create(F); Box.Name := 'Box'; Box.Parent := F; Box.SetBounds(8, 104, 100, 24);
  Box.Checked := True; Box.OnClick := 'Locked';
  F.Show;
end.)");
    // Execute returns once F.Show has run. Everything below drives the left-open form, with s
    // still alive to run the handlers.
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage;
    s.Execute();
    TCustomForm* f = FindForm("Adapters");
    ASSERT_NE(f, nullptr);
    // Lets the form finish showing and give E its first focus, which produces "enter E".
    GuiTest::ProcessEvents();
    GuiTest::MouseMove(Part<TEdit>(f, "E2"), {20, 10});
    // The press arrives as a move to 30,12 with Shift reported as 1, and then moves focus off E.
    // The release then logs button 0 (mbLeft) with the same position and shift.
    GuiTest::MouseDown(Part<TEdit>(f, "E2"), mbLeft, {30, 12}, {ssShift});
    GuiTest::MouseUp(Part<TEdit>(f, "E2"), mbLeft, {30, 12}, {ssShift});
    GuiTest::DoubleClick(f, {220, 170});
    // Focus returns to E ("enter E"). VK_F5's key up is logged as 116 with no shift, and typing
    // "a" logs the press.
    Part<TEdit>(f, "E")->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::KeyUp(VK_F5);
    GuiTest::TypeText("a");
    // Focus moving to the combo logs "exit E". The down arrow moves the drop-down list from x to
    // y, which fires OnChange with the new text.
    Part<TComboBox>(f, "C")->SetFocus();
    GuiTest::ProcessEvents();
    GuiTest::KeyDown(VK_DOWN);
    GuiTest::ProcessEvents();
    // The click flips the box, which was checked before OnClick was set, and runs Locked. Locked
    // re-checks the box, and that second click is not run while the first is still running, so
    // only "locked 1" appears.
    GuiTest::Click(Part<TCheckBox>(f, "Box"), {5, 5});
    GuiTest::ProcessEvents();
    // The form opens on E, its first control; pressing on E2 takes the focus
    // from it. Pressing moves the pointer there first, with the shift state held.
    EXPECT_EQ(host->Messages(), (std::vector<std::string>{"enter E", "move 20,10 0", "move 30,12 1", "exit E",
                                                          "up 0 30,12 1", "double", "enter E", "key up 116 0",
                                                          "press a", "exit E", "picked y", "locked 1"}));
    // The box ends checked because the handler set it back during the click.
    EXPECT_TRUE(Part<TCheckBox>(f, "Box")->Checked());
    // The form is freed here, before s goes out of scope.
    FreeObject(f);
}

// A size a script gives by mistake takes no gigabytes: a form, whose whole
// surface is kept in memory once shown, and a bitmap stop at 8192 a side.
TEST(ScriptForms, SizesAScriptGivesAreBounded)
{
    GuiTest::Init();
    // Both sides of the form are held to 8192, and so is a single Width assignment. A later Width
    // of 640 is taken as given, so nothing sticks after the clamp. The bitmap is held to the same
    // limit on each side.
    ScriptRun r = RunScript("PascalScript", R"(
var F: TForm; B: TBitmap;
begin
  F := TForm.Create(nil);
  F.SetBounds(0, 0, 30000, 100000);
  ShowMessage(IntToStr(F.Width) + 'x' + IntToStr(F.Height));
  F.Width := 50000;
  ShowMessage(IntToStr(F.Width));
  F.Width := 640;
  ShowMessage(IntToStr(F.Width));
  F.Free;
  B := TBitmap.Create; B.Width := 100000; B.Height := 40000;
  ShowMessage(IntToStr(B.Width) + 'x' + IntToStr(B.Height));
  B.Free;
end.)");
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    EXPECT_EQ(r.Joined(), "8192x8192\n8192\n640\n8192x8192\n");
}

// The script's enumerations name the platform's values.
TEST(ScriptForms, EnumerationOrdinalsAreThePlatforms)
{
    EnsureEngine();
    TfsScript* g = fs_iinterpreter::GetGlobalScript();
    struct Case {
        const char* Name;
        int64_t Value;
    };
    // Set members such as font styles, shift states and dialog options are compared as 1 shifted
    // by the platform ordinal, because the script exposes them as bit masks. Plain enumerations,
    // colours, cursors and virtual keys compare as the value itself.
    const Case cases[] = {
        {"fsBold", 1 << fsBold}, {"fsStrikeout", 1 << fsStrikeOut}, {"fpFixed", fpFixed},
        {"psInsideFrame", psInsideFrame}, {"pmCopy", pmCopy}, {"pmNotXor", pmNotXor},
        {"bsDiagCross", bsDiagCross}, {"bsClear", bsClear},
        {"ssShift", 1 << ssShift}, {"ssDouble", 1 << ssDouble}, {"taCenter", taCenter}, {"alClient", alClient},
        {"mbMiddle", mbMiddle}, {"akBottom", 1 << akBottom}, {"bvSpace", bvSpace}, {"tlBottom", tlBottom},
        {"ecLowerCase", ecLowerCase}, {"ssBoth", ssBoth}, {"csOwnerDrawVariable", csOwnerDrawVariable},
        {"cbGrayed", cbGrayed}, {"lbOwnerDrawVariable", lbOwnerDrawVariable}, {"wsMaximized", wsMaximized},
        {"fsStayOnTop", fsStayOnTop}, {"biHelp", 1 << biHelp}, {"poDesktopCenter", poDesktopCenter},
        {"caMinimize", caMinimize}, {"caFree", caFree}, {"bsSizeToolWin", bsSizeToolWin}, {"bsDialog", bsDialog},
        {"mrYesToAll", mrYesToAll}, {"mrNo", mrNo}, {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll},
        {"crHourGlass", crHourGlass}, {"crIBeam", crIBeam},
        {"VK_F1", VK_F1}, {"VK_F12", VK_F12}, {"VK_NUMPAD9", VK_NUMPAD0 + 9}, {"VK_ESCAPE", VK_ESCAPE},
        {"VK_DELETE", VK_DELETE}, {"VK_SCROLL", VK_SCROLL},
        {"ofEnableSizing", 1 << ofEnableSizing}, {"ofAllowMultiSelect", 1 << ofAllowMultiSelect},
        {"fdApplyButton", 1 << fdApplyButton}, {"fdNoVectorFonts", 1 << fdNoVectorFonts},
        {"prPageNums", prPageNums}, {"poDisablePrintToFile", 1 << poDisablePrintToFile},
        {"mtConfirmation", mtConfirmation}, {"mbHelp", 1 << mbHelp},
        {"clBtnFace", clBtnFace}, {"clNone", clNone}, {"clDefault", clDefault}, {"clSkyBlue", clSkyBlue},
        {"clWindowText", clWindowText}, {"clMoneyGreen", clMoneyGreen}};
    for (const Case& c : cases) {
        TfsCustomVariable* v = g->Find(c.Name);
        ASSERT_NE(v, nullptr) << c.Name;
        // Every name must exist in the global script and hold exactly the platform's value.
        EXPECT_EQ(v->Value.AsInt64(), c.Value) << c.Name;
    }
    int colours = 0;
    // Counts the colour names from GetColorValues that the global script can find; the test
    // expects 52.
    GetColorValues([&](const std::string& n) { colours += g->Find(n) ? 1 : 0; });
    EXPECT_EQ(colours, 52);
}

// Every class the script knows has for ancestor the nearest of its platform
// ancestors that the script knows, so a member of an ancestor always applies;
// the print dialogs, plain components of the printer unit, are common dialogs.
TEST(ScriptForms, ClassAncestryIsThePlatforms)
{
    EnsureEngine();
    TfsScript* g = fs_iinterpreter::GetGlobalScript();
    int classes = 0;
    for (int i = 0; i < g->Count(); ++i) {
        auto* c = DynamicCast<TfsClassVariable>(g->Items(i));
        if (!c) continue;
        ++classes;
        // The expected ancestor is the script class registered for the host parent type. A host
        // class with no parent expects an empty ancestor name.
        TfsClassVariable* expected = c->HostClass->Parent ? g->FindClassByType(c->HostClass->Parent) : nullptr;
        // These two print dialogs are the one exception; their expected ancestor is set to
        // TCommonDialog.
        if (c->Name == "TPrintDialog" || c->Name == "TPrinterSetupDialog") expected = g->FindClass("TCommonDialog");
        EXPECT_EQ(c->AncestorName, expected ? expected->Name : "") << c->Name;
    }
    // Keeps the loop from passing with too few classes checked.
    EXPECT_GT(classes, 50);
    // Spot checks by name, so a class the loop skipped or registered under another name still
    // fails here.
    const std::pair<const char*, const char*> spot[] = {
        {"TFont", "TPersistent"}, {"TBitmap", "TGraphic"}, {"TMetafileCanvas", "TCanvas"},
        {"TButton", "TWinControl"}, {"TLabel", "TGraphicControl"}, {"TForm", "TCustomForm"},
        {"TCustomForm", "TWinControl"}, {"TComboBox", "TCustomComboBox"}, {"TMemo", "TWinControl"},
        {"TGroupBox", "TCustomControl"}, {"TSaveDialog", "TOpenDialog"}, {"TDataModule", "TComponent"}};
    for (auto& [cls, ancestor] : spot) {
        ASSERT_NE(g->FindClass(cls), nullptr) << cls;
        EXPECT_EQ(g->FindClass(cls)->AncestorName, ancestor) << cls;
    }
}

// Measures "W" with the same size and styles the drawing script sets on a native bitmap, so the
// expected height follows the fonts on the machine instead of being fixed.
int TextHeightOf20PtBold()
{
    TBitmap b;
    b.SetSize(4, 4);
    b.Canvas()->Font()->SetSize(20);
    b.Canvas()->Font()->SetStyle({fsBold, fsItalic});
    return b.Canvas()->TextHeight("W");
}

TEST(ScriptGraphics, DrawingOnABitmapAndReadingItsPixels)
{
    // Pixels print in TColor hex. The red square at 8,8 gives FF, the blue line at y=20 gives
    // FF0000, the lime pixel FF00 and the white corner FFFFFF. A pixel outside the 40x30 bitmap
    // reads -1. Style 3 is bold plus italic as a bit mask.
    ScriptRun r = RunScript("PascalScript", R"(
var B: TBitmap; C: TCanvas; M: TMetafile; MC: TMetafileCanvas; F: TFont;
begin
  B := TBitmap.Create;
  B.Width := 40; B.Height := 30;
  C := B.Canvas;
  C.Brush.Color := clWhite;
  C.Pen.Color := clWhite;
  C.Rectangle(0, 0, 40, 30);
  C.Brush.Color := clRed;
  C.Pen.Style := psClear;
  C.Rectangle(5, 5, 15, 15);
  C.Pen.Style := psSolid;
  C.Pen.Color := clBlue;
  C.MoveTo(0, 20); C.LineTo(40, 20);
  C.Pixels[30, 5] := clLime;
  ShowMessage(Format('%x %x %x %x %d', [C.Pixels[8, 8], C.Pixels[20, 20], C.Pixels[30, 5], C.Pixels[1, 1],
                                         C.Pixels[99, 99]]));
  F := TFont.Create;
  F.Size := 20; F.Style := fsBold + fsItalic;
  C.Font := F;
  if C.TextWidth('WW') > C.TextWidth('W') then
    ShowMessage(IntToStr(C.Font.Size) + ' ' + IntToStr(C.Font.Style) + ' ' + IntToStr(C.TextHeight('W')));
  F.Free;
  M := TMetafile.Create;
  M.Width := 100; M.Height := 50;
  MC := TMetafileCanvas.Create(M, 0);
  MC.Draw(0, 0, B);
  MC.StretchDraw(40, 0, 100, 50, B);
  MC.Free;
  ShowMessage(IntToStr(B.Width) + 'x' + IntToStr(B.Height) + ' ' + IntToStr(M.Width));
  M.Free;
  B.Free;
end.)");
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    // The text line is shown only if two W's measure wider than one, so a canvas that ignores the
    // font leaves that line out and the comparison fails.
    EXPECT_EQ(r.Joined(), "FF FF0000 FF00 FFFFFF -1\n20 3 " + std::to_string(TextHeightOf20PtBold()) + "\n40x30 100\n");
}

// Pictures and graphics read and write files; a file they cannot read is a
// script error and leaves the picture as it was.
TEST(ScriptGraphics, PicturesAndGraphicsGoThroughFiles)
{
    // The temporary directory name is joined straight onto file names, both here and inside the
    // script.
    const std::string dir = ::testing::TempDir();
    {
        std::ofstream bad(dir + "fs_broken.bmp", std::ios::binary);
        // Starts like a bitmap file but is not one, which is the file the picture must fail to
        // load.
        bad << "BM not a bitmap";
    }
    // The directory is spliced into the script as a Pascal constant, so every script path shares
    // it.
    ScriptRun r = RunScript("PascalScript", "const Dir = '" + dir + R"(';
var B: TBitmap; P: TPicture; G: TGraphic;
begin
  B := TBitmap.Create; B.Width := 30; B.Height := 20;
  B.Canvas.Brush.Color := clRed; B.Canvas.Rectangle(0, 0, 30, 20);
  B.Canvas.Pixels[3, 4] := clBlue;
  B.SaveToFile(Dir + 'fs_drawn.bmp');
  P := TPicture.Create;
  P.LoadFromFile(Dir + 'fs_drawn.bmp');
  P.SaveToFile(Dir + 'fs_again.bmp');
  G := TBitmap.Create;
  G.LoadFromFile(Dir + 'fs_again.bmp');
  ShowMessage(Format('%dx%d %s %dx%d %x %x', [P.Width, P.Height, G.ClassName, G.Width, G.Height,
    TBitmap(G).Canvas.Pixels[3, 4], TBitmap(G).Canvas.Pixels[10, 10]]));
  try
    P.LoadFromFile(Dir + 'fs_broken.bmp');
  except
    ShowMessage(Format('kept %dx%d', [P.Width, P.Height]));
  end;
  P.Free; G.Free; B.Free;
end.)");
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    // The bitmap saved by the script and read back through TPicture and then TBitmap keeps its
    // size and its blue pixel at 3,4. The failed load leaves P at 30x20.
    EXPECT_EQ(r.Joined(), "30x20 TBitmap 30x20 FF0000 FF\nkept 30x20\n");

    // The broken bitmap and an unknown extension each stop the run with an error text compared
    // exactly. ShowMessage('read') is never reached, so nothing is shown.
    const std::pair<const char*, const char*> failures[] = {
        {"fs_broken.bmp", "位图图像无效"},
        {"fs_picture.xyz", "未知的图片文件扩展名 (.xyz)"}};
    for (auto& [file, error] : failures) {
        r = RunScript("PascalScript", "var P: TPicture; begin P := TPicture.Create; P.LoadFromFile('" + dir + file +
                                          "'); ShowMessage('read'); end.");
        EXPECT_TRUE(r.RunError) << file;
        EXPECT_EQ(r.Error, error);
        EXPECT_EQ(r.Joined(), "");
    }
}

TEST(ScriptDialogs, CommonDialogsAnswerThroughTheHost)
{
    // The host answers each dialog kind from its own queue in order. The open dialog has one
    // answer, so its second Execute returns false and the script shows 'cancelled'.
    auto host = std::make_shared<TRecordingHost>();
    host->QueueOpenFile({"/tmp/a.txt"});
    host->QueueSaveFile({"/tmp/b.csv"});
    host->QueueColorDialog([](TColorDialogData& d) {
        d.Color = 0x336699;
        return true;
    });
    host->QueueFontDialog([](TFontDialogData& d) {
        d.Size = 14;
        d.Bold = true;
        return true;
    });
    host->QueuePrintDialog([](TPrintDialogData& d) {
        d.Copies = 3;
        return true;
    });
    // S, C, F and P are created with D as owner, so D.Free at the end frees them all. The save
    // dialog runs through a TCommonDialog variable to show that Execute is reached through the
    // ancestor.
    ScriptRun r = RunScript("PascalScript", R"(
var D: TOpenDialog; S: TSaveDialog; C: TColorDialog; F: TFontDialog; P: TPrintDialog; Cd: TCommonDialog;
begin
  D := TOpenDialog.Create(nil);
  D.Filter := 'Text|*.txt';
  D.Options := ofFileMustExist + ofHideReadOnly;
  if D.Execute then ShowMessage(D.FileName) else ShowMessage('cancelled');
  if D.Execute then ShowMessage(D.FileName) else ShowMessage('cancelled');
  S := TSaveDialog.Create(D);
  Cd := S;
  if Cd.Execute then ShowMessage(S.FileName);
  C := TColorDialog.Create(D);
  if C.Execute then ShowMessage(Format('%x', [C.Color]));
  F := TFontDialog.Create(D);
  if F.Execute then ShowMessage(IntToStr(F.Font.Size) + ' ' + IntToStr(F.Font.Style));
  P := TPrintDialog.Create(D);
  if P.Execute then ShowMessage(IntToStr(P.Copies));
  D.Free;
end.)", host);
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_FALSE(r.RunError) << r.Error;
    // The colour prints as 336699, and size 14 with bold gives style 1.
    EXPECT_EQ(r.Joined(), "/tmp/a.txt\ncancelled\n/tmp/b.csv\n336699\n14 1\n3\n");
}

// The print dialogs are common dialogs to scripts in every language: held in
// a TCommonDialog where the language declares types, run through its
// Execute, recognised by "is", and their own members still reached.
TEST(ScriptDialogs, ThePrintDialogsAreCommonDialogs)
{
    const std::pair<const char*, const char*> programs[] = {
        {"PascalScript", R"(
var D: TCommonDialog; P: TPrintDialog;
begin
  D := TPrintDialog.Create(nil);
  if D.Execute then ShowMessage('print ' + IntToStr(TPrintDialog(D).Copies));
  if D is TCommonDialog then ShowMessage('common');
  D.Free;
  D := TPrinterSetupDialog.Create(nil);
  if D.Execute then ShowMessage('setup');
  D.Free;
  P := TPrintDialog.Create(nil);
  if P.Execute then ShowMessage('print ' + IntToStr(P.Copies));
  P.Free;
end.)"},
        {"C++Script", R"(
TCommonDialog d; TPrintDialog p;
{
  d = new TPrintDialog(nil);
  if (d.Execute) ShowMessage("print");
  if (d is TCommonDialog) ShowMessage("common");
  d.Free;
  d = new TPrinterSetupDialog(nil);
  if (d.Execute) ShowMessage("setup");
  d.Free;
  p = new TPrintDialog(nil);
  if (p.Execute) ShowMessage("print " + IntToStr(p.Copies));
  p.Free;
})"},
        {"BasicScript", R"(
Dim d As TCommonDialog
Dim p As TPrintDialog
d = New TPrintDialog(nil)
If d.Execute Then ShowMessage("print")
If d Is TCommonDialog Then ShowMessage("common")
d.Free
d = New TPrinterSetupDialog(nil)
If d.Execute Then ShowMessage("setup")
d.Free
p = New TPrintDialog(nil)
If p.Execute Then ShowMessage("print " & IntToStr(p.Copies))
p.Free
)"},
        {"JScript", R"(
var d = new TPrintDialog(nil);
if (d.Execute) ShowMessage("print");
if (d is TCommonDialog) ShowMessage("common");
d.Free;
d = new TPrinterSetupDialog(nil);
if (d.Execute) ShowMessage("setup");
d.Free;
var p = new TPrintDialog(nil);
if (p.Execute) ShowMessage("print " + IntToStr(p.Copies));
p.Free;
)"},
    };
    // Each language gets a fresh host, since every Execute uses up one queued answer. The queue
    // order is print, setup, then print again, matching the order the programs run the dialogs.
    for (const auto& [language, text] : programs) {
        auto host = std::make_shared<TRecordingHost>();
        host->QueuePrintDialog([](TPrintDialogData& d) {
            d.Copies = 2;
            return true;
        });
        host->QueuePrinterSetup([](TPrintDialogData&) { return true; });
        host->QueuePrintDialog([](TPrintDialogData& d) {
            d.Copies = 4;
            return true;
        });
        // Only the Pascal program reads Copies through the held TCommonDialog, by casting it. The
        // other languages show just "print" for the first dialog.
        const std::string first = std::string(language) == "PascalScript" ? "print 2" : "print";
        ExpectShown(language, text, first + "\ncommon\nsetup\nprint 4\n", host);
    }
}

}  // namespace
