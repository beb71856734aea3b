/*
 * Shows the report layouts of one group in a list and lets the operator preview, design, add,
 * rename or delete them. SetGroupId stores the group and fills the list through LoadTitles, which
 * keeps FIds in step with the list box, so item i stands for layout FIds[i]. Every action that
 * needs a layout first resolves the selection through GetSelected. Preview and design go to
 * FReper; add, rename and delete go to TRep and then read the list again. When the form is shown,
 * DoShow places it next to the mouse cursor through PlaceNearMouse.
 */
#include "Reporter.h"

#include "HostServices.h"
#include "Uis.h"
#include "qzRep.h"

#include <memory>

QZ_CLASS_IMPL(TReporterFrm, TaFrm)

namespace {

// The form owns the button and frees it; the bar is only its parent, which displays it.
TToolButton* MakeToolButton(TReporterFrm* form, TToolBar* bar, const std::string& name, const std::string& caption,
                            TNotifyEvent onClick)
{
    auto* b = new TToolButton(form);
    b->SetName(name);
    b->SetParent(bar);
    b->SetCaption(caption);
    b->OnClick = std::move(onClick);
    return b;
}

}  // namespace

TReporterFrm::TReporterFrm(TComponent* owner) : TaFrm(owner)
{
    SetName("ReporterFrm");
    SetCaption("打印");
    SetBorderStyle(fbsDialog);
    SetClientSize(330, 260);
    ToolBar1 = UiKit::Make<TToolBar>(this, this, 0, 0, 330, 24);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetList(true);
    ToolBar1->SetFlat(true);
    tbNew1 = MakeToolButton(this, ToolBar1, "tbNew1", "新建", [this](TObject* s) { tbNew1Click(s); });
    tbDelete1 = MakeToolButton(this, ToolBar1, "tbDelete1", "删除", [this](TObject* s) { tbDelete1Click(s); });
    tbRename1 = MakeToolButton(this, ToolBar1, "tbRename1", "重命名", [this](TObject* s) { tbRename1Click(s); });
    tbDesign1 = MakeToolButton(this, ToolBar1, "tbDesign1", "设计", [this](TObject* s) { tbDesign1Click(s); });
    ToolBar1->ArrangeButtons();
    Label1 = UiKit::MakeLabel(this, this, "请选择一种打印样式", 10, 34);
    ListBox1 = UiKit::Make<TListBox>(this, this, 10, 52, 220, 196);
    // Double-clicking an item does the same as the default preview button, including closing the
    // dialog with mrOk.
    ListBox1->OnDblClick = [this](TObject* s) { Button4Click(s); };
    Button4 = UiKit::MakeButton(this, this, "预览", 244, 52);
    Button4->SetDefault(true);
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
}

void TReporterFrm::SetGroupId(int v)
{
    // The list is read at once, so the group must be set before the dialog is used.
    FGroupId = v;
    LoadTitles();
}

void TReporterFrm::SetCanDesign(bool v)
{
    // Only the four toolbar buttons change; preview stays available whatever is passed.
    for (TToolButton* b : {tbNew1, tbDelete1, tbRename1, tbDesign1}) b->SetEnabled(v);
}

// If the form would run past the right or bottom edge, it is centred on the screen; otherwise it
// sits a quarter of its height above the cursor and is centred on it horizontally. Each coordinate
// is then clamped: below 0 becomes 10, and past the far edge is pulled back. On a 1024×768 screen
// with a 330×260 form, mouse (500,300) gives left 335 and top 235; mouse (900,300) overflows the
// width and gives left 347 and top 254.
TPoint TReporterFrm::PlaceNearMouse(TPoint mouse, int screenWidth, int screenHeight, int width, int height)
{
    int top, left;
    if (mouse.Y + height > screenHeight || mouse.X + width > screenWidth) {
        top = screenHeight / 2 - height / 2;
        left = screenWidth / 2 - width / 2;
    } else {
        top = mouse.Y - height / 4;
        left = mouse.X - width / 2;
    }
    if (top < 0) top = 10;
    else if (top > screenHeight - height) top = screenHeight - height;
    if (left < 0) left = 10;
    else if (left > screenWidth - width) left = screenWidth - width;
    return Point(left, top);
}

void TReporterFrm::DoShow()
{
    // The base show runs first, so Width and Height are those of the shown form.
    TaFrm::DoShow();
    // Without a screen object the form keeps the position it already has.
    if (!Screen) return;
    TPoint mouse;
    GetCursorPos(&mouse);
    const TPoint p = PlaceNearMouse(mouse, Screen->Width(), Screen->Height(), Width(), Height());
    SetTop(p.Y);
    SetLeft(p.X);
}

void TReporterFrm::LoadTitles()
{
    // The list and FIds are cleared together so that list index i still matches FIds[i].
    ListBox1->Items()->Clear();
    FIds.clear();
    auto set = std::make_unique<TRepSet>();
    set->OpenGroup(FGroupId);
    TDataSet* ds = set->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ListBox1->Items()->Add(set->TitleField->AsString());
        FIds.push_back(set->IdField->AsInteger());
    }
    // The set is freed before the first item is selected.
    set.reset();
    // The first layout is preselected when there is one; an empty group leaves no selection, and
    // GetSelected then refuses every action.
    if (!FIds.empty()) ListBox1->SetItemIndex(0);
}

bool TReporterFrm::GetSelected(std::string& title, int& id)
{
    const int i = ListBox1->ItemIndex();
    // A missing selection, or an index with no Id behind it, is reported to the operator and ends
    // the action.
    if (i < 0 || size_t(i) >= FIds.size()) {
        MessageBox("请先从左框列表中选中您要操作的项目.", "", MB_OK);
        return false;
    }
    title = ListBox1->Items()->Strings(i);
    id = FIds[size_t(i)];
    return true;
}

void TReporterFrm::Button4Click(TObject*)
{
    std::string title;
    int id;
    if (!GetSelected(title, id)) return;
    // After the preview the dialog closes with mrOk.
    FReper->Preview(id);
    SetModalResult(mrOk);
}

void TReporterFrm::tbDesign1Click(TObject*)
{
    std::string title;
    int id;
    if (!GetSelected(title, id)) return;
    FReper->Design(id);
}

void TReporterFrm::tbNew1Click(TObject*)
{
    std::string title;
    // Only a cancelled query stops here; the typed title is passed on as entered.
    if (!InputQuery("添加报表", "请输入报表名称:\t\t", title)) return;
    TRep::AddReport(title, FGroupId);
    LoadTitles();
}

void TReporterFrm::tbRename1Click(TObject*)
{
    std::string title;
    int id;
    if (!GetSelected(title, id)) return;
    // title already holds the current name, so InputQuery shows it as the text to edit.
    if (!InputQuery("修改报表标题", "请输入新的报表名称:\t\t", title)) return;
    // A layout another workstation deleted is not made again under the new
    // title; the list read again shows it gone.
    Uis::SavedOrTold(TRep::RenameReport(id, title));
    LoadTitles();
}

void TReporterFrm::tbDelete1Click(TObject*)
{
    std::string title;
    int id;
    if (!GetSelected(title, id)) return;
    // The confirmation names the layout; anything but OK leaves it in place.
    if (MessageBox("确定要删除" + title + "吗?", "", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
    TRep::DeleteReport(id);
    LoadTitles();
}
