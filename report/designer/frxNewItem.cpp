/*
 * Shows every registered wizard as an icon and runs the one the operator picks. The form refills
 * its list each time it is shown, reading the wizard registry and keeping each wizard's class in
 * the list item's data. ChosenWizard reads that class back after the modal loop. Execute then
 * makes a fresh wizard of that class, owned by the designer, and runs it. Initialize and Finalize
 * hook Execute into and out of the designer window's dialog table.
 */
#include "frxNewItem.h"

#include "ComCtrls.h"
#include "Graphics.h"
#include "ImgList.h"
#include "StdCtrls.h"
#include "frxClass.h"
#include "frxCtrls.h"
#include "frxCustomDesigner.h"
#include "frxDesgnForm.h"
#include "frxDsgnIntf.h"
#include "frxRes.h"
#include "frxUtils.h"

#include <memory>

QZ_CLASS_IMPL(TfrxNewItemForm, TForm)

using frxCtrls::MakeControl;

TfrxNewItemForm::TfrxNewItemForm(TComponent* owner) : TForm(owner)
{
    SetBorderStyle(fbsDialog);
    TForm::SetPosition(poScreenCenter);
    SetClientSize(400, 290);
    Images = new TImageList(this);
    Images->SetName("Images");
    Images->SetSize(22, 22);
    Pages = MakeControl<TPageControl>(this, this, "Pages", 6, 6, 388, 242);
    ItemsTab = new TTabSheet(this);
    ItemsTab->SetName("ItemsTab");
    ItemsTab->SetPageControl(Pages);
    TemplatesTab = new TTabSheet(this);
    TemplatesTab->SetName("TemplatesTab");
    TemplatesTab->SetPageControl(Pages);
    ItemsTab->SetCaption("项目");
    TemplatesTab->SetCaption("模板");
    // No templates are kept: the page stays hidden.
    TemplatesTab->SetTabVisible(false);
    ItemsLV = MakeControl<TListView>(this, ItemsTab, "ItemsLV", 4, 4, 372, 206);
    ItemsLV->SetViewStyle(vsIcon);
    ItemsLV->SetReadOnly(true);
    ItemsLV->SetLargeImages(Images);
    OKB = MakeControl<TButton>(this, this, "OKB", 238, 258, 75, 25);
    CancelB = MakeControl<TButton>(this, this, "CancelB", 319, 258, 75, 25);
    OKB->SetDefault(true);
    OKB->SetModalResult(mrOk);
    CancelB->SetCancel(true);
    CancelB->SetModalResult(mrCancel);
    Pages->SetActivePage(ItemsTab);
    frxRes::Resources().LocalizeForm(this);
    // A double click on empty space selects nothing and leaves the dialog open.
    ItemsLV->OnDblClick = [this](TObject*) {
        if (ItemsLV->Selected()) SetModalResult(mrOk);
    };
}

void TfrxNewItemForm::DoShow()
{
    TForm::DoShow();
    ItemsLV->Items()->Clear();
    auto& registry = frxDsgnIntf::WizardRegistry();
    for (int i = 0; i < registry.Count(); ++i) {
        const TfrxWizardItem& entry = registry.GetItem(i);
        // Entries without a class or without a factory cannot be instantiated here and get no
        // icon.
        if (!entry.ClassRef || !entry.ClassRef->Factory) continue;
        // A throwaway instance, owned by no component, is made only to read its description; the
        // unique_ptr frees it at the end of each pass.
        std::unique_ptr<TObject, void (*)(TObject*)> made(entry.ClassRef->Create(nullptr), FreeObject);
        auto* wizard = DynamicCast<TfrxCustomWizard>(made.get());
        if (!wizard) continue;
        TListItem* item = ItemsLV->Items()->Add();
        item->SetCaption(wizard->GetDescription());
        if (auto* bitmap = static_cast<TBitmap*>(const_cast<void*>(entry.ButtonBitmap))) {
            frxUtils::SliceBitmapToImageList(bitmap, 22, 22, nullptr, Images);
            // The icon is the last image just sliced into the shared list, so each item's index
            // points at its own picture.
            item->SetImageIndex(Images->Count() - 1);
        }
        item->SetData(const_cast<TClassRec*>(entry.ClassRef));
    }
}

TClass TfrxNewItemForm::ChosenWizard() const
{
    if (ModalResult() != mrOk || Pages->ActivePage() != ItemsTab) return nullptr;
    TListItem* item = ItemsLV->Selected();
    // The item's data holds the class that DoShow stored for it.
    return item ? static_cast<TClass>(item->Data()) : nullptr;
}

namespace frxNewItem {

bool Execute(TfrxCustomDesigner* designer)
{
    TClass chosen = nullptr;
    {
        // The dialog lives in its own block so it is destroyed before the wizard runs.
        TfrxNewItemForm f(designer);
        f.ShowModal();
        chosen = f.ChosenWizard();
    }
    if (!chosen) return false;
    // The wizard is made with the designer as owner, so the standard wizards take their report
    // from it in their constructors.
    std::unique_ptr<TObject, void (*)(TObject*)> made(chosen->Create(designer), FreeObject);
    auto* wizard = DynamicCast<TfrxCustomWizard>(made.get());
    if (!wizard || !wizard->Execute()) return false;
    if (designer) designer->SetModified(true);
    return true;
}

void Initialize()
{
    // The result of Execute is dropped here; Execute itself marks the designer modified.
    frxDesgnForm::Dialogs().NewItem = [](TfrxDesignerForm* f) { Execute(f); };
}

void Finalize() { frxDesgnForm::Dialogs().NewItem = nullptr; }

}  // namespace frxNewItem
