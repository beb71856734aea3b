/*
 * Ties the report engine to the report table. TRep owns a report with its designer, four export
 * filters, a barcode object and a user data set named "u", and serves named text variables through
 * two look-up callbacks that index FValues by a field's position in that user data set. The
 * caller's data sets reach layouts through DB-dataset links; a closed set is replaced by an open,
 * empty copy of its fields kept in FStandIns. LoadReport reads a layout from the row's Fr3File
 * column and leaves the row Id in the report's Tag, which SaveToDatabase reads later, so Preview
 * and Design always load first. TProjRep adds the company and operator variables in its
 * constructor, and TRepSet lists a group's rows.
 */
#include "qzRep.h"

#include "Dialogs.h"
#include "Forms.h"
#include "Objs.h"
#include "Reporter.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxBarcode.h"
#include "frxClass.h"
#include "frxDBSet.h"
#include "frxDesgn.h"
#include "frxExportImage.h"
#include "frxExportPDF.h"
#include "frxExportRTF.h"
#include "frxExportXLS.h"
#include "qzLib.h"
#include "qzProj.h"

QZ_CLASS_IMPL(TRep, TObject)
QZ_CLASS_IMPL(TProjRep, TRep)
QZ_CLASS_IMPL(TRepSet, TRecordSet)

using Database::MakeParam;

namespace qzRep {
const char* const RowGoneText =
    "该报表已被删除, 无法保存到数据库.\r\n报表仍在设计器中, 可用\"另存为\"把它保存为文件.";
}

namespace {

// Pairs of description and pattern separated by '|'; both the designer's open dialog and its
// save-as dialog use it.
const char* const kFr3Filter = "Fr3文件|*.Fr3|所有文件|*.*";

// Windows that stay on top step back while the designer is open, so that
// it is not hidden under them, and return afterwards whatever happens; the
// window that was active (the list of printed forms) then comes back to
// the front, as the returning windows are shown anew over it.
class TTopMostsNormalized {
public:
    // With no Screen nothing is recorded, so the destructor has nothing to restore and brings
    // nothing to the front.
    TTopMostsNormalized()
    {
        if (!Screen) return;
        FActive = TWeakRef<TCustomForm>(Screen->ActiveForm());
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            // Only forms that were stay-on-top are recorded, so the destructor puts back exactly
            // those and leaves every other form's style alone.
            if (f->FormStyle() == fsStayOnTop) {
                FForms.emplace_back(f);
                f->SetFormStyle(fsNormal);
            }
        }
    }
    ~TTopMostsNormalized()
    {
        // A form freed while the designer ran gives a null weak reference and is skipped.
        for (auto& f : FForms)
            if (TCustomForm* form = f.Get()) form->SetFormStyle(fsStayOnTop);
        // When no form was demoted the z-order was never touched, so the active form is only
        // raised if at least one form stepped back and it is still visible.
        if (TCustomForm* a = FActive.Get(); a && a->Visible() && !FForms.empty()) a->BringToFront();
    }

private:
    std::vector<TWeakRef<TCustomForm>> FForms;
    TWeakRef<TCustomForm> FActive;
};

}  // namespace

// ---- TRep ---------------------------------------------------------------------------------

TRep::TRep()
{
    FReport = std::make_unique<TfrxReport>(nullptr);
    // Kept as a raw pointer because the report owns it; the destructor frees the report and then
    // only clears this pointer.
    FDesigner = new TfrxDesigner(FReport.get());
    // Both hooks route the designer's open and save commands back into this object, so a plain
    // save writes the row named by the report's Tag rather than a file.
    FDesigner->OnLoadReport = [this](TfrxReport* r) { return DesignerLoadReport(r); };
    FDesigner->OnSaveReport = [this](TfrxReport* r, bool saveAs) { return DesignerSaveReport(r, saveAs); };
    FDesigner->Restrictions = {drDontCreateReport};
    FReport->OnGetValue = [this](const std::string& name, Variant& value) { ReportGetValue(name, value); };
    // LoadReport removes the edit button again after loading, because a loaded layout can carry
    // its own preview options.
    FReport->PreviewOptions()->Buttons.Exclude(pbEdit);
    FXLSExport = std::make_unique<TfrxXLSExport>(nullptr);
    FJPEGExport = std::make_unique<TfrxJPEGExport>(nullptr);
    FRTFExport = std::make_unique<TfrxRTFExport>(nullptr);
    FPDFExport = std::make_unique<TfrxPDFExport>(nullptr);
    FUserDataSet = std::make_unique<TfrxUserDataSet>(nullptr);
    // Each name given to AddVariable becomes a field of this set, and that field's index is the
    // index of its value in FValues.
    FUserDataSet->SetUserName("u");
    FUserDataSet->OnGetValue = [this](const std::string& name, Variant& value) { UserDataGetValue(name, value); };
    FBarCodeObject = std::make_unique<TfrxBarCodeObject>(nullptr);
}

TRep::~TRep()
{
    FreeDataSets();
    // The report (with the designer settings it owns) goes before the data
    // sets and exports it may still name.
    FReport.reset();
    FDesigner = nullptr;
}

void TRep::AddVariable(const std::string& name, const std::string& value)
{
    // Every accepted call pushes exactly one value and one field, which keeps field index i and
    // FValues[i] aligned. For example, AddVariable("a","x") then AddVariable("b","") gives fields
    // a,b and values "x"," ", so b reads back one blank.
    if (name.empty()) return;
    FValues.push_back(value.empty() ? std::string(" ") : value);
    FUserDataSet->Fields()->Add(name);
}

namespace {
// An open, empty data set with the fields of one that is not open: names,
// types, sizes, captions, visibility, display widths and alignments, as the
// report and the designer read them. Null when the set has no fields to copy.
std::unique_ptr<TDataSet> EmptyLike(TDataSet* dataSet)
{
    TFields* fields = dataSet->Fields();
    if (fields->Count() == 0) return nullptr;
    auto empty = std::make_unique<TDataSet>();
    for (int i = 0; i < fields->Count(); ++i) {
        TField* f = fields->Fields(i);
        // A field whose type has no default field class cannot be created in the copy and is left
        // out.
        if (!DefaultFieldClass(f->DataType())) continue;
        empty->FieldDefs()->Add(f->FieldName(), f->DataType(), f->Size());
    }
    // When every field was left out, this returns null and the caller keeps the closed set.
    if (empty->FieldDefs()->Count() == 0) return nullptr;
    empty->CreateDataSet();
    // Display properties are copied in a second pass because the copy's fields exist only after
    // CreateDataSet. The lookup goes by name, so fields skipped above are skipped here too.
    for (int i = 0; i < fields->Count(); ++i) {
        TField* f = fields->Fields(i);
        TField* copy = empty->FindField(f->FieldName());
        if (!copy) continue;
        copy->SetDisplayLabel(f->DisplayLabel());
        copy->SetVisible(f->Visible());
        copy->SetDisplayWidth(f->DisplayWidth());
        copy->SetAlignment(f->Alignment());
    }
    return empty;
}
}  // namespace

void TRep::AddDataSet(const std::string& name, TDataSet* dataSet)
{
    // A null set and an open set are both passed to the link unchanged; only a closed set with
    // creatable fields is swapped.
    if (dataSet && !dataSet->Active()) {
        if (std::unique_ptr<TDataSet> empty = EmptyLike(dataSet)) {
            FStandIns.push_back(std::move(empty));
            dataSet = FStandIns.back().get();
        }
    }
    // Created without an owner; FreeDataSets deletes it.
    auto* link = new TfrxDBDataset(nullptr);
    link->SetName(name);
    link->SetDataSet(dataSet);
    FReport->DataSets()->Add(link);
    FDataSets.push_back(link);
}

void TRep::AddDataSets(const std::vector<TDataSet*>& dataSets)
{
    // The name comes from the position in the vector: index 0 gives "d0", index 2 gives "d2".
    for (size_t i = 0; i < dataSets.size(); ++i) AddDataSet(Format("d%d", {int(i)}), dataSets[i]);
}

void TRep::FreeDataSets()
{
    while (!FDataSets.empty()) {
        TfrxDBDataset* link = FDataSets.back();
        FDataSets.pop_back();
        delete link;
    }
    FStandIns.clear();
}

void TRep::ReportGetValue(const std::string& name, Variant& value)
{
    const int i = FUserDataSet->Fields()->IndexOf(name);
    // An unknown name, or an index past FValues, leaves value as the engine passed it.
    if (i >= 0 && size_t(i) < FValues.size()) value = Variant(FValues[size_t(i)]);
}

void TRep::UserDataGetValue(const std::string& name, Variant& value)
{
    const int i = FUserDataSet->Fields()->IndexOf(name);
    // Unlike ReportGetValue, an unknown name yields the name itself as the value. A known one,
    // e.g. u_Tel added second, yields FValues[1].
    value = i >= 0 && size_t(i) < FValues.size() ? Variant(FValues[size_t(i)]) : Variant(name);
}

void TRep::LoadReport(int id)
{
    // Clearing first means a missing row or an empty column leaves an empty report, not the
    // previous layout.
    FReport->Clear();
    // GRecordSet is shared. Design reads the Title from this same open result after LoadReport
    // returns, so nothing may reopen it in between.
    GRecordSet->Open("select * from report where Id=:Id", {MakeParam("Id", id)});
    TMemoryStream stream;
    TDataSet* ds = GRecordSet->DataSet();
    if (!ds->IsEmpty()) {
        // A blob column is copied byte for byte. Any other column type is written as its string,
        // and a null value writes nothing.
        if (auto* blob = DynamicCast<TBlobField>(ds->FieldByName("Fr3File")))
            blob->SaveToStream(&stream);
        else if (!ds->FieldByName("Fr3File")->IsNull())
            stream.WriteString(ds->FieldByName("Fr3File")->AsString());
    }
    // Rewound before loading, since writing left the position at the end; an empty stream skips
    // loading.
    if (stream.Size() > 0) {
        stream.SetPosition(0);
        FReport->LoadFromStream(&stream);
    }
    // A layout never says what the preview offers: no editing from it.
    FReport->PreviewOptions()->Buttons.Exclude(pbEdit);
    // Set even when the row was not found; a later SaveToDatabase then updates no row and reports
    // it.
    FReport->SetTag(id);
}

void TRep::Preview(int id)
{
    LoadReport(id);
    FReport->ShowReport(true);
}

void TRep::Design(int id)
{
    LoadReport(id);
    // The designer names the layout by its title in the report list: it
    // has no file of its own.
    TDataSet* ds = GRecordSet->DataSet();
    // Only valid while GRecordSet still holds the row opened by LoadReport just above.
    if (!ds->IsEmpty()) FReport->ReportOptions()->Name = ds->FieldByName("Title")->AsString();
    // A scoped object: its destructor restores the demoted windows when OpenDesigner returns or
    // throws.
    TTopMostsNormalized topMosts;
    FReport->OpenDesigner();
}

bool TRep::SaveToDatabase()
{
    TMemoryStream stream;
    FReport->SaveToStream(&stream, true, false);
    // Rewound so the Fr3File parameter is read from the first byte.
    stream.SetPosition(0);
    // The Id that LoadReport stored; DesignerLoadReport keeps it across loading a file.
    const int id = int(FReport->Tag());
    try {
        // Only the row the layout came from takes it: a row deleted
        // meanwhile is not made anew, as no group's list would show it.
        const int rows = GDatabase->ExecSQL("update report set Fr3File=:Fr3File where Id=:Id",
                                            {MakeParam("Id", id)}, {TxDBParameter{"Fr3File", &stream}});
        if (rows == 0) {
            qzLib::ShowInfo(qzRep::RowGoneText);
            return false;
        }
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        qzLib::ShowInfo(e.what());
        return false;
    }
    return true;
}

bool TRep::DesignerLoadReport(TfrxReport* report)
{
    // The Tag is saved before loading and put back on every path, so whatever the file sets there,
    // the next plain save still targets the row this layout was opened for.
    const intptr_t tag = report->Tag();
    TOpenDialog dialog(nullptr);
    dialog.Filter = kFr3Filter;
    // A cancelled dialog returns false and leaves the report as it was.
    if (!dialog.Execute()) return false;
    try {
        report->LoadFromFile(dialog.FileName, false);
    } catch (const EAbort&) {
        report->SetTag(tag);
        throw;
    } catch (const Exception& e) {
        report->SetTag(tag);
        qzLib::ShowInfo(e.what());
        return false;
    }
    // The file's layout goes to the row it was opened over on the next save.
    report->SetTag(tag);
    return true;
}

bool TRep::DesignerSaveReport(TfrxReport* report, bool saveAs)
{
    // Save-as only writes a file; the database row is not touched.
    if (saveAs) {
        TSaveDialog dialog(nullptr);
        dialog.Filter = kFr3Filter;
        dialog.DefaultExt = "fr3";
        if (!dialog.Execute()) return false;
        try {
            report->SaveToFile(dialog.FileName);
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            qzLib::ShowInfo(e.what());
            return false;
        }
        return true;
    }
    // A plain save for any report other than this object's own is refused with false.
    if (report != FReport.get()) return false;
    return SaveToDatabase();
}

int TRep::AddReport(const std::string& title, int group)
{
    // The largest Id of every group: ids are unique across the table.
    const std::string last = GDatabase->IsSqlServer() ? "select top 1 Id from report order by Id desc"
                                                      : "select Id from report order by Id desc limit 1";
    GRecordSet->Open(last);
    TDataSet* ds = GRecordSet->DataSet();
    const int id = (ds->IsEmpty() ? 0 : ds->Fields()->Fields(0)->AsInteger()) + 1;
    GDatabase->Execute("insert into report(Id,GrpId,Title)values(:Id,:GroupId,:Title)",
                       {MakeParam("Id", id), MakeParam("GroupId", group), MakeParam("Title", title)});
    return id;
}

bool TRep::RenameReport(int id, const std::string& title)
{
    // True only when exactly one row changed.
    return GDatabase->ExecSQL("update report set Title=:Title where Id=:Id",
                              {MakeParam("Title", title), MakeParam("Id", id)}) == 1;
}

// The number of affected rows is not checked, so deleting an Id that is already gone does nothing.
void TRep::DeleteReport(int id) { GDatabase->Execute("delete from report where Id=:Id", {MakeParam("Id", id)}); }

// ---- TProjRep -----------------------------------------------------------------------------

TProjRep::TProjRep()
{
    // Call order fixes the value positions: u_Company is FValues[0] and u_Operator is FValues[5].
    AddVariable("u_Company", GCompany->CompanyName);
    AddVariable("u_Tel", GCompany->Tel);
    AddVariable("u_Fax", GCompany->Fax);
    AddVariable("u_Address", GCompany->Address);
    AddVariable("u_Zip", GCompany->Zip);
    AddVariable("u_Operator", GOperator->LoginId);
}

void TProjRep::ShowReports(const std::vector<TDataSet*>& dataSets, int group)
{
    GOperator->CheckRight(Rights::Print, true);
    // The dialog is declared after the report glue, so it is destroyed first and never outlives
    // the pointer it gets from SetReper.
    auto rep = std::make_unique<TProjRep>();
    auto dialog = std::make_unique<TReporterFrm>(nullptr);
    dialog->SetCanDesign(GOperator->HasRight(Rights::ReportDesign));
    // The data sets are added before the dialog is shown, so every layout listed in it sees d0,
    // d1, ... from the start.
    rep->AddDataSets(dataSets);
    dialog->SetGroupId(group);
    dialog->SetReper(rep.get());
    dialog->ShowModal();
}

// ---- TRepSet ------------------------------------------------------------------------------

TRepSet::TRepSet(TComponent* owner) : TRecordSet(owner)
{
    IdField = AddField(TIntegerField::StaticClass(), "Id", "Id", true);
    TitleField = AddField(TWideStringField::StaticClass(), "Title", "标题", true);
}

void TRepSet::OpenGroup(int group)
{
    // Only Id and Title are selected, the two fields the constructor defines.
    Open("select Id,Title from report where GrpId=:GroupId order by Title", {MakeParam("GroupId", group)});
}
