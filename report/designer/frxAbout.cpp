/*
 * Builds and shows a borderless, screen-centred modal about box with a drawn emblem, text labels
 * and an OK button. ShowAbout creates the form on the stack and waits in ShowModal until it
 * closes. The constructor places controls at fixed pixel positions, sets default captions, lets
 * the resource localizer replace them, and then styles the tagged labels as links. LabelClick acts
 * on the tag: 1 opens the caption as is, 2 prefixes it with mailto:.
 */
#include "frxAbout.h"

#include "ExtCtrls.h"
#include "Graphics.h"
#include "HostServices.h"
#include "StdCtrls.h"
#include "frxCtrls.h"
#include "frxRes.h"

QZ_CLASS_IMPL(TfrxAboutForm, TForm)

using frxCtrls::MakeControl;

namespace frxAbout {
void ShowAbout(TComponent* owner)
{
    // The form lives on the stack and is destroyed when ShowAbout returns.
    TfrxAboutForm f(owner);
    f.ShowModal();
}
}  // namespace frxAbout

namespace {
// The program's picture: a sheet of a report with a title bar and rows.
void DrawEmblem(TBitmap* b)
{
    // Matches the 40x48 bounds given to Image1.
    b->SetSize(40, 48);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clWindow);
    c->FillRect(TRect{0, 0, 40, 48});
    c->Pen()->SetColor(clGray);
    c->Brush()->SetColor(clWhite);
    c->Rectangle(2, 2, 38, 46);
    c->Brush()->SetColor(clNavy);
    c->FillRect(TRect{6, 6, 34, 12});
    c->Pen()->SetColor(clTeal);
    // Draws six rows at y = 16, 21, 26, 31, 36 and 41.
    for (int y = 16; y < 42; y += 5) {
        c->MoveTo(6, y);
        c->LineTo(34, y);
    }
    // A vertical divider from the first row to the last, forming a column.
    c->MoveTo(16, 16);
    c->LineTo(16, 41);
}
}  // namespace

TfrxAboutForm::TfrxAboutForm(TComponent* owner) : TForm(owner)
{
    SetBorderStyle(fbsNone);
    TForm::SetPosition(poScreenCenter);
    SetClientSize(360, 230);
    SetColor(clWindow);
    Label1 = MakeControl<TLabel>(this, this, "Label1", 20, 16, 320, 30);
    Label1->Font()->SetSize(18);
    Label1->Font()->SetStyle({fsBold});
    Label2 = MakeControl<TLabel>(this, this, "Label2", 20, 52, 320, 16);
    Label5 = MakeControl<TLabel>(this, this, "Label5", 20, 74, 270, 32);
    Image1 = MakeControl<TImage>(this, this, "Image1", 300, 16, 40, 48);
    DrawEmblem(Image1->Picture()->Bitmap());
    // The heading of the link is Label4, the link below it Label3.
    Label4 = MakeControl<TLabel>(this, this, "Label4", 20, 112, 320, 16);
    Label3 = MakeControl<TLabel>(this, this, "Label3", 20, 130, 320, 16);
    // Tag 1 makes LabelClick open the caption directly.
    Label3->SetTag(1);
    Label6 = MakeControl<TLabel>(this, this, "Label6", 20, 154, 80, 16);
    Label7 = MakeControl<TLabel>(this, this, "Label7", 104, 154, 236, 16);
    // Tag 2 makes LabelClick open the caption as a mailto address.
    Label7->SetTag(2);
    Label8 = MakeControl<TLabel>(this, this, "Label8", 20, 174, 80, 16);
    Label9 = MakeControl<TLabel>(this, this, "Label9", 104, 174, 236, 16);
    Label9->SetTag(2);
    OKB = MakeControl<TButton>(this, this, "OKB", 265, 198, 75, 25);
    OKB->SetDefault(true);
    // As both default and cancel, Enter and Esc each close the form with mrOk.
    OKB->SetCancel(true);
    OKB->SetModalResult(mrOk);
    // The program's own texts; the block names the title and the link's heading.
    Label2->SetCaption("版本 1.0");
    Label5->SetCaption("设计、预览和打印驾校管理系统的报表。");
    Label3->SetCaption("https://www.example.com/");
    Label6->SetCaption("产品销售:");
    Label7->SetCaption("sales@example.com");
    Label8->SetCaption("技术支持:");
    Label9->SetCaption("support@example.com");
    OKB->SetCaption("确定");
    // Runs after the default captions so localized texts replace them.
    frxRes::Resources().LocalizeForm(this);
    for (TLabel* l : {Label3, Label7, Label9}) {
        l->Font()->SetColor(clBlue);
        l->Font()->SetStyle({fsUnderline});
        l->SetCursor(crHandPoint);
        // Captures l by value, so each label passes itself to LabelClick.
        l->OnClick = [this, l](TObject*) { LabelClick(l); };
    }
}

void TfrxAboutForm::LabelClick(TLabel* label)
{
    // A label with any other tag does nothing.
    if (label->Tag() == 1) ShellExecute("open", label->Caption(), "", "", 1);
    else if (label->Tag() == 2) ShellExecute("open", "mailto:" + label->Caption(), "", "", 1);
}
