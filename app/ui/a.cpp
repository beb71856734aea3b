/*
 * Provides the base form that the application's windows derive from, plus two fixed dialogs built
 * on it. The base form centres itself on the mouse pointer when shown and answers F1 by turning
 * its own name into a help page. A frameless form can be resized because the base form answers the
 * border hit test itself. Each dialog lays out its buttons along the bottom in its constructor and
 * again on every resize, and moves those buttons to the end of the tab order just before it shows.
 * UiKit holds small helpers that create parented controls in code.
 */
#include "a.h"

#include "HostServices.h"
#include "SysUtils.h"
#include "qzLib.h"
#include "qzProj.h"

QZ_CLASS_IMPL(TaFrm, TForm)
QZ_CLASS_IMPL(TADlgFrm, TaFrm)
QZ_CLASS_IMPL(TAInfoDlgFrm, TaFrm)

namespace {
constexpr TColor kWindowFont = clWindowText;
}

TaFrm::TaFrm(TComponent* owner) : TForm(owner)
{
    SetCaption("aFrm");
    // Key preview lets the form see F1 in KeyDown before the focused control handles it.
    SetKeyPreview(true);
    SetColor(clBtnFace);
    Font()->SetName("宋体");
    Font()->SetSize(9);
    Font()->SetColor(kWindowFont);
}

TPoint TaFrm::PlaceAtMouse(TPoint mouse, int screenWidth, int screenHeight, int width, int height)
{
    // Worked example: a 400 x 300 form with the mouse at (100, 900) on a 1280 x 1024 screen gives
    // top 900 - 150 = 750. Since 750 + 300 passes 1024 - 50, top becomes 1024 - 300 - 50 = 674.
    // Left is 100 - 200 = -100, so it becomes 20.
    int top = mouse.Y - height / 2;
    if (top < 0) top = 20;
    else if (top + height > screenHeight - 50) top = screenHeight - height - 50;
    int left = mouse.X - width / 2;
    if (left < 0) left = 20;
    else if (left > screenWidth - width - 20) left = screenWidth - width - 20;
    return Point(left, top);
}

int TaFrm::BorderHitTest(int x, int y, int width, int height)
{
    // Corners are tested before edges, so a point near a corner reports the corner. For a 200 x
    // 100 form, (195, 2) gives HTTOPRIGHT, (100, 2) gives HTTOP and (100, 50) gives 0, which
    // Dispatch passes on to the default handling.
    if (x <= 9 && y <= 9) return HTTOPLEFT;
    if (x > width - 10 && y < 10) return HTTOPRIGHT;
    if (x > width - 10 && y > height - 10) return HTBOTTOMRIGHT;
    if (x < 10 && y > height - 10) return HTBOTTOMLEFT;
    if (x <= 4) return HTLEFT;
    if (y <= 4) return HTTOP;
    if (x > width - 5) return HTRIGHT;
    if (y > height - 5) return HTBOTTOM;
    return 0;
}

std::string TaFrm::HelpTopic(const std::string& formName)
{
    // The last three characters are dropped whatever they are, so a name that does not end in the
    // usual suffix still loses them.
    return formName.size() < 3 ? std::string() : formName.substr(0, formName.size() - 3);
}

void TaFrm::ShowHelp(const std::string& topic)
{
    // An empty topic falls back to the form's Name(), and HelpPage falls back to the contents
    // page, so the call always ends at some file path.
    ShowHelpFile(HelpPage(topic.empty() ? HelpTopic(Name()) : topic));
}

std::string TaFrm::HelpPage(const std::string& topic)
{
    // The help pages are HTML files in the help folder beside the program,
    // one per topic, shown in the program's own help window. A window that
    // has no page of its own gets the contents page.
    const std::string page = qzProj::DataFolder() + "/help/" + topic + ".htm";
    return FileExists(page) ? page : ContentsPage();
}

std::string TaFrm::ContentsPage() { return qzProj::DataFolder() + "/help/main.htm"; }

bool TaFrm::ShowHelpFile(const std::string& file)
{
    // The operator sees a message only when the help command reports failure. The wording depends
    // on whether the file exists: present but not shown, or missing and needing a reinstall.
    if (HelpCommand(file, HELP_CONTEXT, 0)) return true;
    qzLib::ShowInfo(FileExists(file) ? "无法显示帮助文件 " + file : "找不到帮助文件 " + file +
                                                                    "，请重新安装本系统以恢复帮助文件");
    return false;
}

void TaFrm::DoShow()
{
    // Only a form that leaves its position to the designer follows the mouse;
    // the others are placed by their position setting, which comes after.
    if ((FormStyle() == fsNormal || FormStyle() == fsStayOnTop) && Position() == poDesigned && Screen) {
        // Top and left are set before the inherited DoShow, so the form appears already in place.
        TPoint mouse;
        GetCursorPos(&mouse);
        const TPoint p = PlaceAtMouse(mouse, Screen->Width(), Screen->Height(), Width(), Height());
        SetTop(p.Y);
        SetLeft(p.X);
    }
    TForm::DoShow();
}

void TaFrm::TabLast(std::initializer_list<TWinControl*> controls)
{
    // Null controls and controls with no parent are skipped. Each one gets a tab order equal to
    // its parent's control count, which puts it at the end, so the last control in the list ends
    // up last.
    for (TWinControl* c : controls)
        if (c && c->Parent()) c->SetTabOrder(c->Parent()->ControlCount());
}

void TaFrm::KeyDown(WORD& key, TShiftState shift)
{
    // The inherited handler runs first. Setting the key to 0 afterwards consumes F1 so nothing
    // else acts on it.
    TForm::KeyDown(key, shift);
    if (key == VK_F1) {
        ShowHelp("");
        key = 0;
    }
}

void TaFrm::Dispatch(TMessage& m)
{
    // Only frameless forms get this handling. The message carries screen coordinates, which are
    // turned into client coordinates for the test. A 0 answer falls through to the default
    // handling, so the interior stays an ordinary client area.
    if (m.Msg == WM_NCHITTEST && BorderStyle() == fbsNone) {
        const TPoint p = ScreenToClient(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
        if (int hit = BorderHitTest(p.X, p.Y, Width(), Height())) {
            m.Result = hit;
            return;
        }
    }
    TForm::Dispatch(m);
}

// ---- dialogs -------------------------------------------------------------------------------

TADlgFrm::TADlgFrm(TComponent* owner) : TaFrm(owner)
{
    SetBorderStyle(fbsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientSize(380, 200);
    Bevel1 = new TBevel(this);
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsTopLine);
    OkBtn1 = UiKit::MakeButton(this, this, "确定(&O)", 0, 0);
    OkBtn1->SetModalResult(mrOk);
    CancelBtn1 = UiKit::MakeButton(this, this, "取消", 0, 0);
    CancelBtn1->SetCancel(true);
    CancelBtn1->SetModalResult(mrCancel);
    HelpBtn1 = UiKit::MakeButton(this, this, "帮助", 0, 0);
    HelpBtn1->OnClick = [this](TObject*) { ShowHelp(""); };
    // This first layout suits the 380 x 200 client area set above; Resize handles later sizes.
    PlaceButtons();
}

void TADlgFrm::PlaceButtons()
{
    const int w = ClientWidth(), h = ClientHeight();
    // Worked example: for a 380 x 200 client area the bevel lies at y 159 and the buttons at y
    // 167. Help is at x 297, Cancel at 217 and OK at 137, each 80 pixels left of the one after it.
    Bevel1->SetBounds(8, h - 41, w - 16, 2);
    HelpBtn1->SetBounds(w - 83, h - 33, 75, 25);
    CancelBtn1->SetBounds(w - 163, h - 33, 75, 25);
    OkBtn1->SetBounds(w - 243, h - 33, 75, 25);
}

void TADlgFrm::DoShow()
{
    // Because this runs on each show, the buttons come after any fields a derived form added after
    // construction. OK, Cancel and Help keep that order.
    TabLast({OkBtn1, CancelBtn1, HelpBtn1});
    TaFrm::DoShow();
}

void TADlgFrm::Resize()
{
    TaFrm::Resize();
    // Checking the last button made keeps the layout from running before the constructor has made
    // the buttons.
    if (HelpBtn1) PlaceButtons();
}

TAInfoDlgFrm::TAInfoDlgFrm(TComponent* owner) : TaFrm(owner)
{
    SetBorderStyle(fbsDialog);
    // Centred on the main form, whereas the OK/Cancel dialog centres on its owner.
    SetPosition(poMainFormCenter);
    SetClientSize(380, 200);
    CloseBtn1 = UiKit::MakeButton(this, this, "关闭", 0, 0);
    CloseBtn1->SetCancel(true);
    CloseBtn1->SetModalResult(mrCancel);
    HelpBtn1 = UiKit::MakeButton(this, this, "帮助", 0, 0);
    HelpBtn1->OnClick = [this](TObject*) { ShowHelp(""); };
    // Calling Resize lays out both buttons for the first size by the same route later resizes
    // take.
    Resize();
}

void TAInfoDlgFrm::DoShow()
{
    TabLast({CloseBtn1, HelpBtn1});
    TaFrm::DoShow();
}

void TAInfoDlgFrm::Resize()
{
    TaFrm::Resize();
    // Skipped until the constructor has made the Help button, which is made after Close.
    if (!HelpBtn1) return;
    const int w = ClientWidth(), h = ClientHeight();
    // Help sits at the right edge and Close 80 pixels to its left, in the same places as Help and
    // Cancel in the OK/Cancel dialog.
    HelpBtn1->SetBounds(w - 83, h - 33, 75, 25);
    CloseBtn1->SetBounds(w - 163, h - 33, 75, 25);
}

namespace UiKit {

// The owner frees the label, while the parent shows it; the two may differ, for example a form and
// a panel on it.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const std::string& caption, int left, int top)
{
    auto* l = new TLabel(owner);
    l->SetParent(parent);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    return l;
}

void DrawBadge(TBitmap* bmp, TColor colour, bool person)
{
    // The bitmap is sized and cleared to white first. Brush and pen then both take the colour, so
    // every shape is filled and outlined alike.
    bmp->SetSize(32, 32);
    TCanvas* c = bmp->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 32, 32));
    c->Brush()->SetColor(colour);
    c->Pen()->SetColor(colour);
    if (person) {
        c->Ellipse(10, 3, 22, 15);
        c->RoundRect(5, 16, 27, 31, 8, 8);
    } else {
        // The key is a ring with its centre filled back in white, a shaft and one tooth.
        c->Ellipse(3, 8, 17, 22);
        c->Rectangle(15, 13, 30, 17);
        c->Rectangle(24, 17, 27, 22);
        c->Brush()->SetColor(clWhite);
        c->Ellipse(7, 12, 13, 18);
    }
}

TButton* MakeButton(TComponent* owner, TWinControl* parent, const std::string& caption, int left, int top,
                    int width, int height)
{
    auto* b = new TButton(owner);
    b->SetParent(parent);
    b->SetBounds(left, top, width, height);
    b->SetCaption(caption);
    return b;
}

}  // namespace UiKit
