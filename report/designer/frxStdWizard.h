// The report wizards: the standard and the dot-matrix report wizard (a
// four-page form: data set and fields, groups, page orientation and layout,
// style set) and the two wizards that start an empty report. Each is
// registered with the report library's wizard list, which the designer's
// new-item dialog shows. A wizard replaces the report in the designer, so
// it first offers to save a report that has unsaved changes.
#pragma once

#include "Forms.h"
#include "frxClass.h"

#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TImage;
class TLabel;
class TListBox;
class TPageControl;
class TPaintBox;
class TRadioButton;
class TScrollBox;
class TTabSheet;
class TfrxCustomDesigner;

class TfrxStdWizard : public TfrxCustomWizard {
    QZ_CLASS(TfrxStdWizard, TfrxCustomWizard)
public:
    explicit TfrxStdWizard(TComponent* owner = nullptr);
    std::string GetDescription() override;
    bool Execute() override;
};

class TfrxDotMatrixWizard : public TfrxCustomWizard {
    QZ_CLASS(TfrxDotMatrixWizard, TfrxCustomWizard)
public:
    explicit TfrxDotMatrixWizard(TComponent* owner = nullptr);
    std::string GetDescription() override;
    bool Execute() override;
};

class TfrxStdEmptyWizard : public TfrxCustomWizard {
    QZ_CLASS(TfrxStdEmptyWizard, TfrxCustomWizard)
public:
    explicit TfrxStdEmptyWizard(TComponent* owner = nullptr);
    std::string GetDescription() override;
    bool Execute() override;
};

class TfrxDMPEmptyWizard : public TfrxCustomWizard {
    QZ_CLASS(TfrxDMPEmptyWizard, TfrxCustomWizard)
public:
    explicit TfrxDMPEmptyWizard(TComponent* owner = nullptr);
    std::string GetDescription() override;
    bool Execute() override;
};

namespace frxStdWizard {

// What the wizard's pages chose: the data set (null: none), the fields shown
// as columns, the fields grouped on (outermost first), the page and the
// layout, and the style set (null or ignored for dot-matrix reports).
struct TWizardChoice {
    TfrxDataSet* DataSet = nullptr;
    std::vector<std::string> Columns;
    std::vector<std::string> Groups;
    bool Portrait = true;
    bool Tabular = true;
    bool FitWidth = true;
    bool DotMatrix = false;
    TfrxStyles* Styles = nullptr;
};

// Replaces the report with one page laid out for the choice: a title, a
// page header with the column captions (tabular layout), a group header per
// group, the master data band bound to the data set with a text object per
// column, a group footer per group and a page footer.
void BuildReport(TfrxReport* report, const TWizardChoice& choice);
// Replaces the report with one empty page ("Page1"), a dot-matrix one when asked.
void BuildEmptyReport(TfrxReport* report, bool dotMatrix);
// Column widths of the fields in pixels, fitted into printableWidth when
// fitWidth asks for it; headerWidths and dataWidths get the widths of each
// caption and of its data.
std::vector<double> ColumnWidths(const TWizardChoice& choice, double printableWidth,
                                 std::vector<double>& headerWidths, std::vector<double>& dataWidths);

// Before a wizard replaces the report of a designer window with unsaved
// changes, the operator is asked whether to save them: false when he
// cancels or the save did not happen, so the report stays as it is.
bool ReadyToReplace(TComponent* designer);

// The form's sample layout and its style sheet, as the program keeps them.
extern const char* const SampleReportText;
extern const char* const StyleSheetText;

// The pictures of the wizards in the new-item dialog (22 x 22).
TBitmap* WizardBitmap();
TBitmap* EmptyWizardBitmap();

// Registers the four wizards (no tool buttons), in this order.
void Initialize();
void Finalize();

}  // namespace frxStdWizard

class TfrxStdWizardForm : public TForm {
    QZ_CLASS(TfrxStdWizardForm, TForm)
public:
    TfrxStdWizardForm(TComponent* owner, TfrxCustomDesigner* designer, TfrxReport* report, bool dotMatrix);
    ~TfrxStdWizardForm() override;

    // The page actions, as the buttons run them.
    void ResetFields();
    void SyncGroups();
    void AddFieldBClick();
    void AddAllFieldsBClick();
    void RemoveFieldBClick();
    void RemoveAllFieldsBClick();
    void FieldUpBClick();
    void FieldDownBClick();
    void AddGroupBClick();
    void RemoveGroupBClick();
    void GroupUpBClick();
    void GroupDownBClick();
    void NextBClick();
    void BackBClick();
    void PageChanged();
    void StyleLBClick();
    void OrientationClick();
    // Builds the report from the pages (the finish button before it closes the form).
    void FinishBClick();
    // What the pages chose now.
    frxStdWizard::TWizardChoice Choice() const;

    TfrxReport* SampleReport() const { return FSample.get(); }
    TfrxStyleSheet* StyleSheet() const { return FStyleSheet.get(); }
    bool DotMatrix() const { return FDotMatrix; }

    TPageControl* Pages;
    TTabSheet *DataTab, *GroupsTab, *LayoutTab, *StyleTab;
    TLabel *Step1L, *Step2L, *Step3L, *Step4L;
    TComboBox* DatasetsCB;
    TListBox *FieldsLB, *SelectedFieldsLB, *AvailableFieldsLB, *GroupsLB, *StyleLB;
    TLabel *SelectedFieldsL, *AvailableFieldsL, *GroupsL;
    TGroupBox *OrientationL, *LayoutL;
    TButton *AddFieldB, *AddAllFieldsB, *RemoveFieldB, *RemoveAllFieldsB, *FieldUpB, *FieldDownB;
    TButton *AddGroupB, *RemoveGroupB, *GroupUpB, *GroupDownB;
    TCheckBox* FitWidthCB;
    TRadioButton *PortraitRB, *LandscapeRB, *TabularRB, *ColumnarRB;
    TImage *PortraitImg, *LandscapeImg;
    TScrollBox* ScrollBox1;
    TPaintBox* PaintBox;
    TButton *BackB, *NextB, *CancelB, *FinishB;

protected:
    void DoShow() override;

private:
    void PaintSample();
    TfrxDataSet* ChosenDataSet() const;
    TfrxStyles* ChosenStyles() const;
    TfrxCustomDesigner* FDesigner;
    TfrxReport* FReport;
    bool FDotMatrix;
    std::unique_ptr<TfrxReport> FSample;
    std::unique_ptr<TfrxStyleSheet> FStyleSheet;
};
