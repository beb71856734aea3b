// The "new item" dialog: one icon per registered wizard, in the order they
// were registered. The wizard chosen with OK (or a double click) runs on the
// designer window; when it changed the report the window marks it modified.
#pragma once

#include "Forms.h"

class TButton;
class TImageList;
class TListView;
class TPageControl;
class TTabSheet;
class TfrxCustomDesigner;

class TfrxNewItemForm : public TForm {
    QZ_CLASS(TfrxNewItemForm, TForm)
public:
    explicit TfrxNewItemForm(TComponent* owner = nullptr);
    // The class of the wizard chosen: the selected item's, after OK on the
    // items page; null otherwise.
    TClass ChosenWizard() const;

    TPageControl* Pages;
    TTabSheet *ItemsTab, *TemplatesTab;
    TListView* ItemsLV;
    TImageList* Images;
    TButton *OKB, *CancelB;

protected:
    void DoShow() override;
};

namespace frxNewItem {
// Shows the dialog over the designer window and runs the wizard chosen;
// true when it changed the report.
bool Execute(TfrxCustomDesigner* designer);
// Installs the dialog as the designer window's "New..." command.
void Initialize();
void Finalize();
}  // namespace frxNewItem
