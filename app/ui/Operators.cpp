/*
 * Lists the operators in a dialog and lets them be added, edited and deleted. The constructor
 * opens a TOperatorSet and adds one icon item per record, captioned with the login id, all sharing
 * image 0 (a person badge). The list items and the data set are tied only by that caption: editing
 * and deleting first move the data set's current record to the selected item's login id and then
 * read its fields. One TOperatorEditorFrm is reused for adding and editing, and ShowModal hands it
 * the list of rights before the dialog opens.
 */
#include "Operators.h"

#include "Objs.h"
#include "SmallDlgs.h"
#include "Uis.h"
#include "qzLib.h"

QZ_CLASS_IMPL(TOperatorsFrm, TAInfoDlgFrm)

TOperatorsFrm::TOperatorsFrm(TComponent* owner)
    : TAInfoDlgFrm(owner), FOperators(std::make_unique<TOperatorSet>())
{
    SetName("OperatorsFrm");
    SetCaption("操作员及权限");
    SetClientSize(440, 300);
    Label1 = UiKit::MakeLabel(this, this, "用户列表", 12, 10);
    ListView1 = UiKit::Make<TListView>(this, this, 12, 30, 320, 220);
    ListView1->SetViewStyle(vsIcon);
    ImageList1 = new TImageList(this);
    ImageList1->SetWidth(32);
    ImageList1->SetHeight(32);
    {
        TBitmap person;
        UiKit::DrawBadge(&person, TColor(0xC08040), true);
        ImageList1->Add(&person, nullptr);
    }
    ListView1->SetLargeImages(ImageList1);
    ListView1->OnSelectItem = [this](TObject*, TListItem*, bool) { UpdateButtons(); };
    ListView1->OnDblClick = [this](TObject*) { EditSelected(); };
    btnProp1 = UiKit::MakeButton(this, this, "属性", 348, 30);
    btnProp1->OnClick = [this](TObject*) { EditSelected(); };
    Button2 = UiKit::MakeButton(this, this, "添加", 348, 62);
    Button2->OnClick = [this](TObject*) { AddOperator(); };
    btnDelete1 = UiKit::MakeButton(this, this, "删除", 348, 94);
    btnDelete1->OnClick = [this](TObject*) { DeleteSelected(); };
    FEditor = new TOperatorEditorFrm(this);
    FEditor->SetCaption("操作员属性");
    FOperators->Open();
    TDataSet* ds = FOperators->DataSet();
    // Walks every record from the first; the items keep the data set's order.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TListItem* item = ListView1->Items()->Add();
        item->SetCaption(FOperators->UserIdField->AsString());
        item->SetImageIndex(0);
    }
    UpdateButtons();
}

TOperatorsFrm::~TOperatorsFrm() = default;

TModalResult TOperatorsFrm::ShowModal()
{
    // Caption and right id pairs, passed to the editor in this order on each call to ShowModal.
    const std::pair<const char*, int> rights[] = {
        {"公司信息设置", Rights::CompanyInfo}, {"操作员及权限管理", Rights::Operators}, {"打印", Rights::Print},
        {"打印设计", Rights::ReportDesign},    {"数据导出", Rights::Export},             {"列选择", Rights::ChooseColumns},
        {"列样式保存", Rights::SaveLayout},    {"备份设置", Rights::Backup},             {"工具菜单设置", Rights::ToolMenu}};
    for (const auto& [caption, id] : rights) FEditor->AddRight(caption, id);
    return TAInfoDlgFrm::ShowModal();
}

void TOperatorsFrm::UpdateButtons()
{
    const bool sel = ListView1->Selected() != nullptr;
    btnProp1->SetEnabled(sel);
    btnDelete1->SetEnabled(sel);
}

// True only when an item is selected and the data set's current record became the one whose
// LoginId equals its caption; callers then read that current record.
bool TOperatorsFrm::LocateSelected()
{
    TListItem* item = ListView1->Selected();
    return item && FOperators->DataSet()->Locate("LoginId", Variant(item->Caption()), {});
}

void TOperatorsFrm::EditSelected()
{
    if (!LocateSelected()) return;
    FEditor->Reset();
    FEditor->SetUserId(FOperators->UserIdField->AsString());
    FEditor->SetPasswd(FOperators->PasswdField->AsString());
    FEditor->SetEmpName(FOperators->NameField->AsString());
    FEditor->SetEmpTel(FOperators->ContactField->AsString());
    FEditor->SetEmpNote(FOperators->NoteField->AsString());
    FEditor->SetRights(FOperators->RightsField->AsString());
    // The editor is shown again after any failed save, with what was typed still in it, until a
    // save succeeds or the editor is left without OK.
    while (FEditor->ShowModal() == mrOk) {
        try {
            // Shown again with what was typed when the operator is gone.
            if (Uis::SavedOrTold(FOperators->UpdateOperator(FEditor->UserId(), FEditor->Passwd(), FEditor->EmpName(),
                                                            FEditor->EmpTel(), FEditor->EmpNote(), FEditor->Rights())))
                break;
        } catch (const EAbort&) {
            // EAbort passes on untouched; any other Exception is only shown, and the loop goes on.
            throw;
        } catch (const Exception& e) {
            qzLib::ShowInfo(e.what());
        }
    }
}

void TOperatorsFrm::AddOperator()
{
    FEditor->Reset();
    while (FEditor->ShowModal() == mrOk) {
        try {
            // The list item is added only after AddOperator returned without throwing, so a
            // rejected operator never shows in the list.
            FOperators->AddOperator(FEditor->UserId(), FEditor->Passwd(), FEditor->EmpName(), FEditor->EmpTel(),
                                    FEditor->EmpNote(), FEditor->Rights());
            TListItem* item = ListView1->Items()->Add();
            item->SetCaption(FEditor->UserId());
            item->SetImageIndex(0);
            break;
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            qzLib::ShowInfo(e.what());
        }
    }
}

void TOperatorsFrm::DeleteSelected()
{
    if (!LocateSelected()) return;
    // Read before the confirmation, from the record LocateSelected made current.
    const std::string id = FOperators->UserIdField->AsString();
    if (!qzLib::ConfirmDelete(id)) return;
    FOperators->DeleteOperator(id);
    // Removes the item after the record is gone; UpdateButtons then disables the buttons, since no
    // item is selected anymore.
    ListView1->Selected()->Delete();
    UpdateButtons();
}
