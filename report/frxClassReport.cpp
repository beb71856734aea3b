// The report object: layout files, password, variables, script set-up,
// expression evaluation, and the expression cache.
#include "frxClass.h"
#include "frxDrawText.h"
#include "frxClassRTTI.h"
#include "frxEngine.h"

#include "frxObjectNames.h"
#include "frxPreviewPages.h"
#include "frxProgress.h"
#include "frxRes.h"
#include "frxUtils.h"
#include "frxVariables.h"
#include "frxXML.h"
#include "frxXMLSerializer.h"

#include "fs_iansi.h"
#include "fs_iinit.h"
#include "fs_iinterpreter.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "HostServices.h"
#include "IniFiles.h"
#include "Registry.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <cctype>

namespace frxClass {
// Hooks set by the engine, preview and designer modules; the constructor builds the engine and the
// preview pages through them only when they are set, and links the two only when both exist.
std::function<TfrxCustomEngine*(TfrxReport*)> EngineFactory;
std::function<TfrxCustomPreviewPages*(TfrxReport*)> PreviewPagesFactory;
// Runs the designer: the flag is true when it is opened from the preview, and the result tells
// whether the layout was modified.
std::function<bool(TfrxReport*, bool)> DesignerRunner;
// Message of the exception OpenDesigner throws when no DesignerRunner is installed.
const char* const NoDesignerText = "无法打开报表设计器: 本程序没有安装设计器窗口.";
}

namespace {

// Converts to 8-bit text, adds delta to each byte with wrap-around modulo 256, and converts back.
// Saving uses -10 and loading +10, so byte 0x41 is stored as 0x37 and read back as 0x41, while
// 0x05 is stored as 0xFB.
std::string ShiftPassword(const std::string& utf8, int delta)
{
    // The stored form lowers every byte of the 8-bit text by 10.
    if (utf8.empty()) return utf8;
    std::string bytes = frxXML::TextToGbk(utf8);
    for (char& c : bytes) c = char(uint8_t(uint8_t(c) + delta));
    return frxXML::GbkToText(bytes);
}

}  // namespace

// ---- expression cache ---------------------------------------------------------------------------

TfrxExpressionCache::TfrxExpressionCache() = default;

TfrxExpressionCache::~TfrxExpressionCache() { Clear(); }

void TfrxExpressionCache::Clear()
{
    // The map only points at functions inside the local scripts, so it is emptied before the
    // parent script is released.
    FItems.clear();
    FScript.reset();
}

// Stopping terminates the local script of every compiled function, so a running expression halts;
// clearing the flag only lets new Calc calls through again.
void TfrxExpressionCache::SetTerminated(bool v)
{
    FTerminated = v;
    if (!v) return;
    for (auto& [key, fn] : FItems)
        if (auto* proc = dynamic_cast<TfsProcVariable*>(fn)) proc->LocalScript->Terminate();
}

Variant TfrxExpressionCache::Calc(const std::string& expression, std::string& errorText,
                                  TfsScript* parentScript)
{
    errorText.clear();
    // While terminated, every evaluation yields Null with no error text.
    if (FTerminated) return Null();
    // The parent script is made lazily, on first use and again after Clear.
    if (!FScript) FScript = std::make_unique<TfsScript>(nullptr);
    // An expression evaluated from inside one of the cache's own functions
    // (an IIF branch, say) names that function's scope as its parent: making
    // it the cache's parent would close the chain of scopes into a ring that
    // every name lookup would follow for ever. Such an expression keeps the
    // scope the outer expression had.
    bool inside = false;
    for (const TfsScript* s = parentScript; s && !inside; s = s->Parent) inside = s == FScript.get();
    if (!inside) FScript->Parent = parentScript;
    // The key is upper-cased, so expressions that differ only in letter case share one compiled
    // function.
    const std::string key = AnsiUpperCase(expression);
    auto it = FItems.find(key);
    TfsCustomVariable* fn = nullptr;
    if (it != FItems.end()) {
        fn = it->second;
    } else {
        // Each expression becomes a function of its own local script, so a
        // failed compile never disturbs the functions compiled before.
        std::string name = "_f" + IntToStr(int(FItems.size()));
        auto* local = new TfsScript(FScript.get());
        local->Parent = FScript.get();
        local->SetSyntaxType("PascalScript");
        // Wraps the expression as the body of a parameterless function followed by an empty main
        // block: 1+2 becomes "function _f0: Variant; begin Result := 1+2 end; begin end.".
        local->SetText("function " + name + ": Variant; begin Result := " + expression + " end; begin end.");
        if (!local->Compile()) {
            // The error quotes the expression in single quotes; TfrxReport::Calc relies on that
            // form to put the operator's own text back.
            errorText = frxRes::Resources().Get("clExprError") + " '" + expression + "': " + local->ErrorMessage;
            FreeObject(local);
            return Null();
        }
        fn = local->FindLocal(name);
        if (!fn) {
            errorText = frxRes::Resources().Get("clExprError") + " '" + expression + "'";
            FreeObject(local);
            return Null();
        }
        // Only a function that compiled and was found is cached, so a failing expression is
        // recompiled, and fails again, on every call.
        FItems[key] = fn;
    }
    // A byte of the script's text that forms no character prints as '?'.
    return fs_iansi::ValueToHost(fn->GetValue());
}

// ---- report -------------------------------------------------------------------------------------

TfrxReport::TfrxReport(TComponent* owner)
    : TfrxComponent(owner), FObjectNames(std::make_unique<TfrxObjectNames>()),
      FEngineOptions(std::make_unique<TfrxEngineOptions>()),
      FPreviewOptions(std::make_unique<TfrxPreviewOptions>()),
      FPrintOptions(std::make_unique<TfrxPrintOptions>()),
      FReportOptions(std::make_unique<TfrxReportOptions>()),
      FScriptText(std::make_unique<TStringList>()),
      FDataSets(std::make_unique<TfrxReportDataSets>(this)),
      FEnabledDataSets(std::make_unique<TfrxReportDataSets>(this)),
      FVariables(std::make_unique<TfrxVariables>()), FStyles(std::make_unique<TfrxStyles>(this)),
      FErrors(std::make_unique<TStringList>()), FExpressionCache(std::make_unique<TfrxExpressionCache>()),
      FDrawText(std::make_unique<TfrxDrawText>())
{
    // RTTI registration comes after the script engine's initialisation, because it returns without
    // registering anything when no global script exists yet.
    frxClass::Initialize();
    frxEngine::Initialize();
    fs_iinit::InitializeScriptEngine();
    frxClassRTTI::Initialize();
    // Sorted with duplicates ignored: a message reported for every row is kept once, and errors
    // are listed in sorted order rather than in the order they arrived.
    FErrors->SetSorted(true);
    FErrors->SetDuplicates(dupIgnore);
    FScript.reset(new TfsScript(nullptr));
    // Through its parent, the report script sees the global routines, classes and constants.
    FScript->Parent = fs_iinterpreter::GetGlobalScript();
    if (frxClass::PreviewPagesFactory) FPreviewPages.reset(frxClass::PreviewPagesFactory(this));
    if (frxClass::EngineFactory) FEngine.reset(frxClass::EngineFactory(this));
    if (FEngine && FPreviewPages) {
        FEngine->PreviewPages = FPreviewPages.get();
        FPreviewPages->Engine = FEngine.get();
    }
    ShowProgress = true;
    // Clear puts the layout into its empty state: a blank script and the default system variable
    // names.
    Clear();
}

// Timer, preview link and progress window go first; the expression cache, whose parent link may
// point at the report's script, is released before that script.
TfrxReport::~TfrxReport()
{
    FPrepareTimer.reset();
    SetPreview(nullptr);
    FProgress.reset();
    // Children go first, while the report they may call back is whole.
    TfrxComponent::Clear();
    FExpressionCache.reset();
    FEngine.reset();
    FPreviewPages.reset();
    if (FScript) FreeObject(FScript.release());
}

// Resets the layout and settings but not the engine, the preview, IniFile or the progress flags;
// LoadFromStream relies on this when it saves and restores those around a load.
void TfrxReport::ClearReport()
{
    TfrxComponent::Clear();
    FDataSets->Clear();
    FVariables->Clear();
    FStyles->Clear();
    FEngineOptions->Clear();
    FPreviewOptions->Clear();
    FPrintOptions->Clear();
    FReportOptions->Clear();
    FDataSet = nullptr;
    FDataSetName.clear();
    DotMatrixReport = false;
    ScriptLanguage = "PascalScript";
    FScriptText->SetText("begin\r\n\r\nend.");
    // Names that GetNamedValue answers itself, compared without regard to case; Page and
    // TotalPages are relative to the base page, while the '#' forms are absolute.
    SysVariables = {"Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#"};
}

void TfrxReport::Clear() { ClearReport(); }

void TfrxReport::SetScriptText(TStringList* v) { FScriptText->Assign(v); }

void TfrxReport::SetStyles(TfrxStyles* v)
{
    FStyles->Clear();
    if (!v) return;
    // Styles are copied one by one into the report's own collection; a null argument just empties
    // it.
    for (int i = 0; i < v->Count(); ++i) FStyles->Add()->Assign(v->Items(i));
}

void TfrxReport::SetDataSet(TfrxDataSet* v)
{
    FDataSet = v;
    // The name is kept alongside, so DataSetName still has an answer when no dataset object is
    // set.
    FDataSetName = v ? v->UserName() : std::string();
}

std::string TfrxReport::DataSetName() const { return DataSet() ? DataSet()->UserName() : FDataSetName; }

void TfrxReport::SetDataSetName(const std::string& v)
{
    FDataSetName = v;
    // The dataset is found from the name, with the current dataset and the report passed as
    // context.
    FDataSet = frxClass::FindDataSet(DataSet(), v, this);
}

// Stops the running report script and every cached expression; clearing the flag re-enables the
// cache but leaves the script as it is.
void TfrxReport::SetTerminated(bool v)
{
    FTerminated = v;
    if (v && FScript) FScript->Terminate();
    if (FExpressionCache) FExpressionCache->SetTerminated(v);
}

namespace {

// With the progress window up, the window system's queue is run so that its
// cancel button can be pressed; otherwise whatever the preview installed.
void ProcessPendingMessages(bool window)
{
    if (window && Application)
        Application->ProcessMessages();
    else if (TfrxPreviewPages::ProcessMessages)
        TfrxPreviewPages::ProcessMessages();
}

}  // namespace

// The early return keeps a repeated assignment from detaching and re-attaching; the old preview is
// detached before the new one is attached.
void TfrxReport::SetPreview(TfrxCustomPreview* v)
{
    if (FPreview == v) return;
    TfrxCustomPreview* old = FPreview;
    FPreview = v;
    if (old) old->SetReport(nullptr);
    if (v) v->SetReport(this);
}

void TfrxReport::DoProgressStart(TfrxProgressType type)
{
    if (OnProgressStart) OnProgressStart(this, type, 0);
    // A build without the old-style window is shown by the preview.
    if (type == ptRunning && !OldStyleProgress) {
        if (FPreview) FPreview->BuildStarted();
    } else if (ShowProgress) {
        // Any earlier window is destroyed before the new one is made, so at most one is up.
        FProgress.reset();
        FProgress = std::make_unique<TfrxProgress>(nullptr);
        FProgress->Execute(0, "", false, true);
    }
    // The window system's queue is run when a window or preview is there; otherwise the preview
    // pages' hook is used.
    ProcessPendingMessages(FProgress != nullptr || FPreview != nullptr);
}

void TfrxReport::DoProgress(TfrxProgressType type, int progress)
{
    if (OnProgress) OnProgress(this, type, progress);
    if (type == ptRunning && !OldStyleProgress) {
        // The preview shows the page and runs the queue, so its cancel
        // button can stop the build.
        if (FPreview) {
            // The preview receives one less than the reported progress: 3 arrives as 2.
            FPreview->BuildProgress(progress - 1);
            return;
        }
    } else if (FProgress) {
        std::string key = "prExporting";
        if (type == ptPrinting) key = "prPrinting";
        if (type == ptRunning) {
            // Only a double-pass build that has not yet reached its final pass shows the
            // first-pass message.
            const bool firstPass = FEngine && FEngine->DoublePass() && !FEngine->FinalPass;
            key = firstPass ? "prRunningFirst" : "prRunning";
        }
        FProgress->SetMessage(Format(frxRes::Resources().Get(key), {progress}));
        ProcessPendingMessages(true);
        // A press of the window's cancel button becomes report termination; it is checked after
        // every update.
        if (FProgress->Terminated()) SetTerminated(true);
        return;
    }
    // Reached for running builds with no preview, and for any other progress when no window is
    // shown.
    ProcessPendingMessages(false);
}

void TfrxReport::DoProgressStop(TfrxProgressType type)
{
    if (OnProgressStop) OnProgressStop(this, type, 0);
    // A cancel pressed on the last update is still honoured before the window goes.
    if (FProgress && FProgress->Terminated()) SetTerminated(true);
    const bool shown = FProgress != nullptr;
    FProgress.reset();
    if (type == ptRunning && !OldStyleProgress && FPreview) FPreview->BuildFinished();
    ProcessPendingMessages(shown);
}

void TfrxReport::Notification(TComponent* component, TOperation operation)
{
    TfrxComponent::Notification(component, operation);
    // Only removals matter: a dataset component being removed is taken out of both the report's
    // list and the enabled list.
    if (operation != opRemove || !FDataSets || !component) return;
    // Walks backwards so that Delete does not shift entries that are still to be checked.
    for (TfrxReportDataSets* list : {FDataSets.get(), FEnabledDataSets.get()})
        for (int i = list->Count() - 1; i >= 0; --i)
            if (list->Items(i)->DataSet() == component) list->Delete(i);
}

void TfrxReport::DefineBinaryProperties(TfrxFiler& filer)
{
    // The Datasets, Variables and Style collections are stored as named properties, each pairing a
    // reader and a writer over the same collection object.
    filer.DefineProperty(
        "Datasets", [this](TfrxBinaryReader& r) { frxUtils::ReadCollection(FDataSets.get(), r, this); },
        [this](TfrxBinaryWriter& w) { frxUtils::WriteCollection(FDataSets.get(), w, this); }, true);
    filer.DefineProperty(
        "Variables", [this](TfrxBinaryReader& r) { frxUtils::ReadCollection(FVariables.get(), r, this); },
        [this](TfrxBinaryWriter& w) { frxUtils::WriteCollection(FVariables.get(), w, this); }, true);
    filer.DefineProperty(
        "Style", [this](TfrxBinaryReader& r) { frxUtils::ReadCollection(FStyles.get(), r, this); },
        [this](TfrxBinaryWriter& w) { frxUtils::WriteCollection(FStyles.get(), w, this); }, true);
}

// ---- files ----------------------------------------------------------------------------------------

void TfrxReport::SaveToStream(TStream* stream, bool saveChildren, bool saveDefaultValues)
{
    // The password is stored shifted down by 10 and put back afterwards, also when writing throws,
    // so the object always holds the plain form.
    std::string password = FReportOptions->Password;
    FReportOptions->Password = ShiftPassword(password, -10);
    try {
        TfrxComponent::SaveToStream(stream, saveChildren, saveDefaultValues);
    } catch (...) {
        FReportOptions->Password = password;
        throw;
    }
    FReportOptions->Password = password;
}

void TfrxReport::LoadTree(TStream* stream, TfrxXMLItem* root)
{
    // The report's name is cleared while its own tree is read and put back afterwards, also on
    // failure. The active serializer is saved and restored around the read, so loads can nest.
    std::string name = Name();
    TfrxComponent::Clear();
    TfrxXMLSerializer ser(stream);
    ser.Owner = this;
    TfrxXMLSerializer* was = FActiveSerializer;
    FActiveSerializer = &ser;
    try {
        RenameUnchecked("");
        ser.ReadRootComponent(this, root);
    } catch (...) {
        FActiveSerializer = was;
        RenameUnchecked(name);
        throw;
    }
    FActiveSerializer = was;
    RenameUnchecked(name);
    // Problems the serializer met are collected into the report's error list rather than thrown.
    for (int i = 0; i < ser.Errors()->Count(); ++i) FErrors->Add((*ser.Errors())[i]);
}

void TfrxReport::LoadSnapshot(TStream* stream)
{
    // Loads without the password check; the previous flag is restored even when loading throws.
    bool was = FSkipPassword;
    FSkipPassword = true;
    try {
        LoadFromStream(stream);
    } catch (...) {
        FSkipPassword = was;
        throw;
    }
    FSkipPassword = was;
}

void TfrxReport::LoadFromStream(TStream* stream)
{
    // The whole document is read first: a broken or cut-off file raises here
    // and the report keeps its layout.
    TfrxXMLDocument doc;
    doc.LoadFromStream(stream, false);

    // The password is asked before anything changes, so a wrong one leaves
    // the report (and a later save of it) as it was.
    if (!FSkipPassword) {
        // The attribute as reading applies it, however the file separates
        // it from the one before.
        std::string raw;
        for (const TfrxAttribute& a : frxXMLSerializer::SplitAttributes(doc.Root()->Text))
            if (a.Name == "reportoptions.password") raw = frxXML::DecodeXMLText(a.Value);
        std::string stored;
        // Shifted up by 10, undoing the shift applied at save.
        if (!raw.empty()) stored = ShiftPassword(raw, 10);
        if (!stored.empty()) {
            TfrxReportOptions probe;
            probe.Password = stored;
            // CheckPassword runs on a throwaway options object, so the report is untouched when
            // the answer is wrong.
            if (!probe.CheckPassword())
                throw EfrxWrongPassword(frxRes::Resources().Get("clWrongPassword"));
        }
    }

    // A snapshot of the present layout restores it when building the new
    // one fails half-way (a cut-off binary property, for instance).
    TMemoryStream snapshot;
    // Written through SaveToStream, so the snapshot's password is in stored form; the restore path
    // below shifts it back.
    SaveToStream(&snapshot, true, false);

    FErrors->Clear();
    TfrxEngineOptions engine;
    engine.Assign(FEngineOptions.get());
    TfrxPreviewOptions preview;
    preview.Assign(FPreviewOptions.get());
    // Options and flags that belong to this session rather than to the file are saved here and
    // re-applied after the load.
    std::string iniFile = IniFile;
    bool oldStyle = OldStyleProgress, showProgress = ShowProgress;

    try {
        ClearReport();
        LoadTree(nullptr, doc.Root());
    } catch (...) {
        FErrors->Clear();
        ClearReport();
        snapshot.SetPosition(0);
        TfrxXMLDocument back;
        back.LoadFromStream(&snapshot);
        try {
            // Restoring is best effort: a failure reading the snapshot is swallowed, so the caller
            // sees the original error.
            LoadTree(nullptr, back.Root());
        } catch (...) {
        }
        // Undoes the -10 that the snapshot was written with.
        FReportOptions->Password = ShiftPassword(FReportOptions->Password, 10);
        FEngineOptions->Assign(&engine);
        FPreviewOptions->Assign(&preview);
        IniFile = iniFile;
        OldStyleProgress = oldStyle;
        ShowProgress = showProgress;
        FErrors->Clear();
        throw;
    }

    // From the file, only ConvertNulls and DoublePass among the engine options and OutlineVisible
    // and OutlineWidth among the preview options are kept; every other engine and preview option
    // returns to its value from before the load.
    bool convertNulls = FEngineOptions->ConvertNulls, doublePass = FEngineOptions->DoublePass;
    FEngineOptions->Assign(&engine);
    FEngineOptions->ConvertNulls = convertNulls;
    FEngineOptions->DoublePass = doublePass;
    bool outlineVisible = FPreviewOptions->OutlineVisible;
    int outlineWidth = FPreviewOptions->OutlineWidth;
    FPreviewOptions->Assign(&preview);
    FPreviewOptions->OutlineVisible = outlineVisible;
    FPreviewOptions->OutlineWidth = outlineWidth;
    IniFile = iniFile;
    OldStyleProgress = oldStyle;
    ShowProgress = showProgress;

    // The password was loaded in stored form; shifted up it is plain again.
    FReportOptions->Password = ShiftPassword(FReportOptions->Password, 10);

    // Problems found while reading are shown at the end unless SilentMode is on; either way they
    // stay in FErrors.
    if (FErrors->Count() > 0 && !FEngineOptions->SilentMode) ShowErrors();
}

void TfrxReport::ShowErrors() const
{
    std::string text = frxRes::Resources().Get("clErrors") + "\n" + FErrors->Text();
    frxUtils::ShowErrorBox(text);
}

bool TfrxReport::LoadFromFile(const std::string& fileName, bool raiseIfMissing)
{
    // The report is cleared even when the file is missing, and FileName is set only after a load
    // that did not throw.
    Clear();
    FileName.clear();
    bool exists = FileExists(fileName);
    // A missing file returns false quietly unless raiseIfMissing is set; with it the open is
    // attempted anyway.
    if (!exists && !raiseIfMissing) return false;
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
    FileName = fileName;
    return exists;
}

void TfrxReport::SaveToFile(const std::string& fileName)
{
    TMemoryStream m;
    // Serialised to memory first: if SaveToStream throws, SaveToFileWhole is never called and the
    // file on disk is left as it was.
    SaveToStream(&m, true, false);
    frxUtils::SaveToFileWhole(&m, fileName);
}

TfrxReportPage* TfrxReport::Pages(int index) const
{
    // Null when the index is out of range or the page there is not a report page, such as a dialog
    // page.
    return DynamicCast<TfrxReportPage>(PageAt(index));
}

TfrxPage* TfrxReport::PageAt(int index) const
{
    if (index < 0 || index >= PagesCount()) return nullptr;
    return DynamicCast<TfrxPage>(Objects()[size_t(index)]);
}

TfrxDataSet* TfrxReport::GetDataset(const std::string& alias) const
{
    TfrxDataSetItem* item = FDataSets->Find(alias);
    return item ? item->DataSet() : nullptr;
}

std::string TfrxReport::DataSetDisplayName(TfrxDataSet* ds) const
{
    if (!ds) return std::string();
    // A dataset not listed in the report shows the clDSNotIncl text instead of its name; null
    // gives an empty string.
    return FDataSets->Find(ds) ? ds->UserName() : frxRes::Resources().Get("clDSNotIncl");
}

void TfrxReport::ListReportDataSets(TStrings* list, bool noUserDataSets) const
{
    list->Clear();
    for (int i = 0; i < FDataSets->Count(); ++i) {
        TfrxDataSet* ds = FDataSets->Items(i)->DataSet();
        // Entries without a dataset are skipped, as are user datasets when noUserDataSets is set;
        // each line carries its dataset as its object.
        if (!ds || (noUserDataSets && ds->Is<TfrxUserDataSet>())) continue;
        list->AddObject(ds->UserName(), ds);
    }
}

namespace {
// "alias."field"" and nothing else: the alias before the first ." and the
// field between the quotes, the closing quote ending the text. Anything
// after the field (an operator, a second field) makes the text an
// expression for the script, never the bare field.
bool SplitReferenceText(std::string_view text, std::string& alias, std::string& field)
{
    // Trace: d0."Fee" finds ." at 2 and the closing quote is the last byte, giving alias d0 and
    // field Fee; d0."Fee" - 50 fails because the quote is not last.
    const size_t p = text.find(".\"");
    if (p == std::string_view::npos) return false;
    const size_t start = p + 2;
    const size_t q = text.find('"', start);
    if (q == std::string_view::npos || q + 1 != text.size()) return false;
    alias.assign(text.substr(0, p));
    field.assign(text.substr(start, q - start));
    return true;
}
}  // namespace

void TfrxReport::SplitFieldReference(const std::string& text, TfrxDataSet*& ds, std::string& field) const
{
    ds = nullptr;
    field.clear();
    std::string alias;
    // ds stays null when the text is not a bare reference or when the alias names no dataset in
    // the report.
    if (SplitReferenceText(text, alias, field)) ds = GetDataset(alias);
}

std::unique_ptr<TCustomIniFile> TfrxReport::OpenSettingsStore() const
{
    // Ten characters is the length of "\Software\": a path starting with it goes to the registry,
    // and anything else to an INI file of that name.
    if (IniFile.compare(0, 10, "\\Software\\") == 0)
        return std::make_unique<TRegistryIniFile>(IniFile);
    return std::make_unique<TIniFile>(IniFile);
}

namespace {
// Bytes of 0x80 and above count as name bytes, so aliases spelled in multi-byte text are taken
// whole.
bool IsNameByte(unsigned char c) { return c >= 0x80 || c == '_' || std::isalnum(c); }
}  // namespace

// An expression that does more than name a field (d0."Fee" - 50,
// d0."Name" + '同学') computes with its fields, never drops what follows
// the first one.
std::string frxClass::ScriptFormOf(const std::string& e)
{
    std::string out;
    bool changed = false;
    size_t i = 0;
    while (i < e.size()) {
        const char c = e[i];
        // Single-quoted literals are copied untouched, so a ." inside them is never rewritten; an
        // unclosed literal runs to the end.
        if (c == '\'') {
            const size_t end = e.find('\'', i + 1);
            const size_t stop = end == std::string::npos ? e.size() : end + 1;
            out.append(e, i, stop - i);
            i = stop;
            continue;
        }
        // At ." the alias is found by walking back over name bytes, and the reference is wrapped
        // in angle brackets unless it has no alias, starts with a digit or is already bracketed.
        // Trace: for d0."Fee" - 50, j goes back to 0 while out holds d0; '<' goes in before it and
        // ."Fee"> follows, giving <d0."Fee"> - 50.
        if (c == '.' && i + 1 < e.size() && e[i + 1] == '"') {
            const size_t q = e.find('"', i + 2);
            // An unclosed field quote stops the scan; the rest of the text is appended below only
            // when something was already rewritten.
            if (q == std::string::npos) break;
            size_t j = i;
            while (j > 0 && IsNameByte(static_cast<unsigned char>(e[j - 1]))) --j;
            const bool named = j < i && !std::isdigit(static_cast<unsigned char>(e[j]));
            const bool inBrackets = j > 0 && e[j - 1] == '<' && q + 1 < e.size() && e[q + 1] == '>';
            if (named && !inBrackets) {
                // out.size() - (i - j) is where the alias starts in out, because the alias bytes
                // were just copied through one by one.
                out.insert(out.size() - (i - j), 1, '<');
                out.append(e, i, q + 1 - i);
                out += '>';
                changed = true;
            } else {
                out.append(e, i, q + 1 - i);
            }
            i = q + 1;
            continue;
        }
        out += c;
        ++i;
    }
    // With nothing rewritten, the original text is returned as it stands; callers compare against
    // it to tell whether a rewrite happened.
    if (!changed) return e;
    if (i < e.size()) out.append(e, i, std::string::npos);
    return out;
}

// ---- evaluation -----------------------------------------------------------------------------------

bool TfrxReport::ReadFieldReference(bool split, const std::string& alias, const std::string& field,
                                    Variant& value)
{
    // Answers false and leaves value as it is when the text was not a bare reference, the alias
    // has no dataset or the field is empty.
    if (!split) return false;
    TfrxDataSet* ds = GetDataset(alias);
    if (!ds || field.empty()) return false;
    value = ds->GetValue(field);
    // With ConvertNulls set, a null becomes the empty value of the field's type: 0, an empty
    // string or false.
    if (FEngineOptions->ConvertNulls && VarIsNull(value)) {
        switch (ds->GetFieldType(field)) {
        case fftNumeric: value = Variant(0); break;
        case fftString: value = Variant(std::string()); break;
        case fftBoolean: value = Variant(false); break;
        }
    }
    return true;
}

bool TfrxReport::GetFieldValue(const std::string& name, Variant& value)
{
    std::string alias, field;
    const bool split = SplitReferenceText(name, alias, field);
    return ReadFieldReference(split, alias, field, value);
}

// Looks the name up in a fixed order, and the first match wins: system variables, the OnGetValue
// handler, report variables, then names local to the report script.
bool TfrxReport::GetNamedValue(const std::string& name, Variant& value, TFieldReference* ref)
{
    for (const std::string& sv : SysVariables) {
        if (!SameText(sv, name)) continue;
        TfrxCustomEngine* e = FEngine.get();
        TfrxCustomPreviewPages* pp = FPreviewPages.get();
        std::string u = UpperCase(name);
        // Page is relative to the base page, so PageIndex 4 with BasePage 2 gives 3 while Page#
        // gives 5; without an engine or preview pages, the defaults on each line apply.
        if (u == "DATE") value = Variant::FromDate(e ? e->StartDate : Date());
        else if (u == "TIME") value = Variant::FromDate(e ? e->StartTime : Time());
        else if (u == "PAGE") value = Variant(pp ? pp->PageIndex - pp->BasePage + 1 : 1);
        else if (u == "PAGE#") value = Variant(pp ? pp->PageIndex + 1 : 1);
        else if (u == "TOTALPAGES") value = Variant(e ? e->TotalPages - (pp ? pp->BasePage : 0) : 0);
        else if (u == "TOTALPAGES#") value = Variant(e ? e->TotalPages : 0);
        else if (u == "LINE") value = Variant(e ? e->CurLine : 0);
        else if (u == "LINE#") value = Variant(e ? e->CurLineThrough : 0);
        return true;
    }
    if (OnGetValue) {
        Variant v;
        OnGetValue(name, v);
        // The handler declines by leaving the value empty.
        if (!VarIsEmpty(v)) {
            value = v;
            return true;
        }
    }
    int idx = FVariables->IndexOf(name);
    if (idx >= 0) {
        Variant v = FVariables->Items(idx)->Value;
        // A string-valued variable holds an expression and is computed: a variable holding 2*3
        // yields 6, not the text.
        value = VarIsStr(v) ? Calc(VarToStr(v)) : v;
        return true;
    }
    // ref records that this script had no such local at this items version; while the version is
    // unchanged, the script lookup is skipped.
    const uint64_t version = TfsScript::ItemsVersion();
    if (ref && ref->NotLocalIn == FScript.get() && ref->NotLocalAt == version) return false;
    if (TfsCustomVariable* item = FScript->FindLocal(name)) {
        value = fs_iansi::ValueToHost(item->GetValue());
        return true;
    }
    if (ref) {
        ref->NotLocalIn = FScript.get();
        ref->NotLocalAt = version;
    }
    return false;
}

// Tells whether the name Get, looked up from the report script, still finds the report's own Get
// method. The answer is reused while the items version, FGetMethod and the whole parent chain of
// FScript are unchanged; the loop also requires the chain to be the same length, since s must
// reach null exactly where the recorded chain ends.
bool TfrxReport::GetIsReports()
{
    const uint64_t version = TfsScript::ItemsVersion();
    bool same = version == FGetCheckedAt && FGetMethod == FGetCheckedFor;
    const TfsScript* s = FScript.get();
    for (size_t i = 0; same && i < FGetCheckedChain.size(); ++i, s = s ? s->Parent : nullptr)
        same = s == FGetCheckedChain[i];
    if (same && !s) return FGetIsReports;
    static const std::string getName = "Get";
    FGetIsReports = FScript->Find(getName) == FGetMethod;
    FGetCheckedAt = version;
    FGetCheckedFor = FGetMethod;
    FGetCheckedChain.clear();
    for (const TfsScript* p = FScript.get(); p; p = p->Parent) FGetCheckedChain.push_back(p);
    return FGetIsReports;
}

bool TfrxReport::DoGetValue(const std::string& name, Variant& value)
{
    // Value starts as Null, so a failed lookup leaves Null rather than a stale value.
    value = Null();
    if (GetFieldValue(name, value)) return true;
    return GetNamedValue(name, value);
}

namespace {
// "<ds."field">" and nothing else: the text the script's grammar takes whole
// between the brackets and hands to Get as a string.
bool IsBracketedReference(const std::string& e)
{
    // Trace: <d0."Fee"> passes with two quotes, while <a> + <b> fails on the inner '>'; an odd
    // number of quotes also fails.
    if (e.size() < 3 || e.front() != '<' || e.back() != '>') return false;
    int quotes = 0;
    for (size_t i = 1; i + 1 < e.size(); ++i) {
        switch (e[i]) {
        case '<': case '>': case '\'': case '\r': case '\n': return false;
        case '"': ++quotes; break;
        default: break;
        }
    }
    return quotes % 2 == 0;
}

// Texts kept apart at most: beyond them an expression's parts are worked
// out afresh each time (a script may make a new text every row).
constexpr size_t kMaxFieldReferences = 4096;
}  // namespace

// Parses the expression once into a map entry keyed by its exact text; once kMaxFieldReferences
// entries exist, the parse goes into the caller's scratch and is thrown away with it.
TfrxReport::TFieldReference& TfrxReport::FieldReferenceOf(const std::string& expression,
                                                          std::optional<TFieldReference>& scratch)
{
    auto it = FFieldReferences.find(expression);
    if (it != FFieldReferences.end()) return it->second;
    TFieldReference& r = scratch.emplace();
    r.Split = SplitReferenceText(expression, r.Alias, r.Field);
    r.Bracketed = IsBracketedReference(expression);
    // For a bracketed text, the inner text without its brackets is split too, which Calc uses to
    // read the field without running the compiled Get.
    if (r.Bracketed)
        r.InnerSplit = SplitReferenceText(std::string_view(expression).substr(1, expression.size() - 2),
                                          r.InnerAlias, r.InnerField);
    if (!r.Split) {
        std::string text = frxClass::ScriptFormOf(expression);
        // Only a text that ScriptFormOf actually changed keeps a script form; an empty ScriptText
        // means the expression itself is used.
        if (text != expression) r.ScriptText = std::move(text);
    }
    if (FFieldReferences.size() >= kMaxFieldReferences) return r;
    return FFieldReferences.emplace(expression, std::move(r)).first->second;
}

// A bare field reference or a named value is answered directly, and a bracketed field may be read
// straight from its dataset. Anything else is compiled and run by the expression cache, with the
// given script, or else the report's, as its parent scope.
Variant TfrxReport::Calc(const std::string& expression, TfsScript* script)
{
    // The map's entries stay where they are while it grows, so the parts
    // outlive a nested Calc of another text (a variable's, the event's).
    std::optional<TFieldReference> scratch;
    TFieldReference& ref = FieldReferenceOf(expression, scratch);
    Variant v = Null();
    // ref is passed so GetNamedValue can record that the name is not a script local and skip that
    // lookup next time.
    if (ReadFieldReference(ref.Split, ref.Alias, ref.Field, v) || GetNamedValue(expression, v, &ref)) return v;
    // A field in angle brackets (an aggregate's argument, row after row)
    // compiles to a call of the report's Get, which reads the field: it is
    // read here without running the compiled expression, while Get is ours.
    if ((!script || script == FScript.get()) && FGetMethod && !FExpressionCache->Terminated() && ref.Bracketed &&
        GetIsReports() && ReadFieldReference(ref.InnerSplit, ref.InnerAlias, ref.InnerField, v))
        return v;
    std::string err;
    // The rewritten form is used when there is one: d0."Fee" - 50 runs as <d0."Fee"> - 50.
    const std::string& text = ref.ScriptText.empty() ? expression : ref.ScriptText;
    v = FExpressionCache->Calc(text, err, script ? script : FScript.get());
    if (!err.empty()) {
        // The operator reads the expression as it was written.
        if (&text != &expression) {
            // The cache quotes the text it compiled, and that quoted span is replaced by the
            // original, so the error shows d0."Fee" - 50 rather than its rewritten form.
            const size_t at = err.find("'" + text + "'");
            if (at != std::string::npos) err.replace(at + 1, text.size(), expression);
        }
        // Prefixed with the current object's name, the error is recorded and then thrown, so
        // evaluation stops at the first failing expression.
        if (!CurObject.empty()) err = CurObject + ": " + err;
        FErrors->Add(err);
        throw Exception(err);
    }
    return v;
}

void TfrxReport::SetCurrentValue(const Variant& value)
{
    // Sets the script's Value variable; before SetupScript has created it, nothing happens.
    if (FValueVar) FValueVar->SetValue(value);
}

void TfrxReport::DoNotifyEvent(TObject* sender, const std::string& handler, bool force)
{
    if (handler.empty()) return;
    // Outside a running, unterminated build, only forced calls reach the script.
    if (!force && !(FEngine && FEngine->Running && !FTerminated)) return;
    // The handler's parameters go as an array: its Sender is the object.
    FScript->CallFunction(handler, VarArrayOf({fs_iinterpreter::ObjectToVar(sender)}));
}

void TfrxReport::DoParamEvent(const std::string& handler, Variant& params, bool force)
{
    if (handler.empty()) return;
    if (!force && !(FEngine && FEngine->Running && !FTerminated)) return;
    FScript->CallFunctionVar(handler, params);
}

void TfrxReport::DoBeforePrint(TfrxReportComponent* obj)
{
    if (OnBeforePrint) OnBeforePrint(obj);
    DoNotifyEvent(obj, obj->OnBeforePrint);
}

void TfrxReport::DoAfterPrint(TfrxReportComponent* obj)
{
    if (OnAfterPrint) OnAfterPrint(obj);
    DoNotifyEvent(obj, obj->OnAfterPrint);
}

void TfrxReport::DoPreviewClick(TfrxView* view, int button, TShiftState shift, bool& modified)
{
    // The script handler gets Sender, Button, Shift and Modified as an array, and element 3 is
    // read back so the handler can change Modified. The application's OnClickObject runs
    // afterwards with the possibly changed flag.
    if (!view->OnPreviewClick.empty()) {
        Variant params = VarArrayOf({fs_iinterpreter::ObjectToVar(view), Variant(button),
                                     Variant(int(shift.ToInt())), Variant(modified)});
        DoParamEvent(view->OnPreviewClick, params, true);
        modified = params[3].AsBoolean();
    }
    if (OnClickObject) OnClickObject(view, button, shift, modified);
}

Variant TfrxReport::DoGet(const std::string& name)
{
    Variant v;
    if (DoGetValue(name, v)) return v;
    // A name the lookups do not know is computed when its text before any '(' is an aggregate
    // name: sum(<d0."Fee">) has the head SUM. Anything else is logged as unknown and reads Null.
    std::string head = UpperCase(Trim(name.substr(0, name.find('('))));
    if (head == "SUM" || head == "MIN" || head == "MAX" || head == "AVG" || head == "COUNT") return Calc(name);
    FErrors->Add(frxRes::Resources().Get("clUnknownVar") + " " + name);
    return Null();
}

// Rebuilds the report script for a run. It drops compiled expressions, engine listeners and every
// item this report registered, registers the report's own names and routines, then each named
// layout object, and then compiles the script text. It returns false on a compile error, which is
// also added to FErrors.
bool TfrxReport::SetupScript()
{
    FExpressionCache->Clear();
    if (FEngine) FEngine->Listeners().clear();
    FScript->ClearItems(this);
    // Tagged with this report, so the next ClearItems(this) removes exactly these items.
    FScript->Registrar = this;
    // A name the script already knows (a routine such as Date or Sum, a type,
    // the report's own Report, Engine, Outline, Value, Get and Set, or a second
    // object of the same name) adds nothing and keeps its first meaning: the
    // report's names go in before the layout's objects, and an object whose
    // name is taken is still built and printed, only not reachable by name.
    auto own = [this](TfsCustomVariable* item) {
        if (item) item->Registrar = this;
        return item;
    };
    own(FScript->AddObject("Report", this));
    own(FScript->AddObject("Engine", FEngine.get()));
    own(FScript->AddObject("Outline", FPreviewPages ? FPreviewPages->Outline() : nullptr));
    // The variable that SetCurrentValue writes to.
    FValueVar = own(FScript->AddVariable("Value", "Variant", Null()));

    auto mark = [this](TfsMethodHelper* m) {
        m->Registrar = this;
        // A macro routine gets its arguments as source texts: they must reach
        // the handler unconverted, whatever type the declaration names.
        if (m->IsMacro)
            for (int i = 0; i < m->Count(); ++i) m->Params(i)->Kind = stVariant;
    };
    TfsMethodHelper* get = FScript->AddMethod("function Get(Name: String): Variant",
                                              [this](TObject*, TClass, const std::string&, TfsParams& a) {
                                                  return DoGet(VarToStr(a.at(0)));
                                              });
    mark(get);
    // Kept so that Calc and GetIsReports can tell whether Get still resolves to the report's own
    // method.
    FGetMethod = get;
    mark(FScript->AddMethod("procedure Set(Name: String; Value: Variant)",
                            [this](TObject*, TClass, const std::string&, TfsParams& a) {
                                // Set writes straight into the report variables, so a later Get or
                                // Calc of the name sees the value.
                                FVariables->SetVariables(VarToStr(a.at(0)), a.at(1));
                                return Variant();
                            }));
    mark(FScript->AddMethod(
        "macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant",
        [this](TObject*, TClass, const std::string&, TfsParams& a) {
            // The condition and the chosen branch are computed in the scope of the script running
            // at the call, so they see its locals; only the chosen branch is computed.
            TfsScript* s = FScript->RunningScript ? FScript->RunningScript : FScript.get();
            Variant cond = Calc(VarToStr(a.at(0)), s);
            bool yes = false;
            try {
                // A non-Boolean condition counts as true only when it compares equal to true; a
                // comparison that throws counts as false.
                yes = VarIsType(cond, varBoolean) ? cond.AsBoolean() : VarCmpOp(cond, Variant(true), opCmpEQ);
            } catch (const std::exception&) {
                yes = false;
            }
            return Calc(VarToStr(a.at(yes ? 1 : 2)), s);
        }));
    auto aggregate = [this](const std::string& fn, bool hasExpr) {
        return [this, fn, hasExpr](TObject*, TClass, const std::string&, TfsParams& a) -> Variant {
            size_t i = 0;
            std::string expr = hasExpr ? VarToStr(a.at(i++)) : std::string();
            // Band and Flags arrive as source texts: an omitted or blank one is 0, and anything
            // else is computed.
            auto arg = [&](size_t k) -> Variant {
                std::string t = k < a.size() ? Trim(VarToStr(a[k])) : std::string();
                return t.empty() ? Variant(0) : Calc(t);
            };
            Variant band = arg(i), flags = arg(i + 1);
            // Without an engine, every aggregate reads Null.
            if (!FEngine) return Null();
            TfrxBand* b = nullptr;
            // A string band names an object found in the layout, and a non-zero, non-null value is
            // taken as an object reference; 0 means no band. A name or object that is not a band
            // gives null.
            if (VarIsStr(band)) b = DynamicCast<TfrxBand>(FindObject(VarToStr(band)));
            else if (!VarIsNull(band) && band.AsInt64() != 0)
                b = DynamicCast<TfrxBand>(fs_iinterpreter::VarToObject(band));
            return FEngine->GetAggregateValue(fn, expr, b, flags.AsInteger());
        };
    };
    for (const char* fn : {"SUM", "AVG", "MIN", "MAX"})
        mark(FScript->AddMethod(std::string("macrofunction ") + fn +
                                    "(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                                aggregate(fn, true)));
    mark(FScript->AddMethod("macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant",
                            aggregate("COUNT", false)));

    // Every object is switched out of design mode and told the run is starting before the script
    // compiles, and each picture's changed flag is reset.
    for (TfrxComponent* c : AllObjects()) {
        c->SetIsDesigning(false);
        c->RunStarting();
        if (auto* pv = DynamicCast<TfrxPictureView>(c)) pv->PictureChanged = false;
        // Unnamed objects are built and printed but not registered by name.
        if (!c->Name().empty()) own(FScript->AddObject(c->Name(), c));
    }
    FScript->Lines()->Assign(FScriptText.get());
    FScript->SetSyntaxType(ScriptLanguage);
    bool ok = FScript->Compile();
    // A compile error is recorded with its position and message.
    if (!ok)
        FErrors->Add(Format(frxRes::Resources().Get("clScrError"),
                            {FScript->ErrorPosition, FScript->ErrorMessage}));
    return ok;
}

// ---- designer -----------------------------------------------------------------------------------

void TfrxReport::OpenDesigner()
{
    // Re-entry is refused while the designer is open.
    if (FDesignerOpen) return;
    // Without the designer window there is nothing to open: say so, rather
    // than leave the operator's "设计" without an answer.
    if (!frxClass::DesignerRunner) throw Exception(frxClass::NoDesignerText);
    // An empty report gets a first page: a dot-matrix page when DotMatrixReport is set and that
    // class is registered, else a report page, so the designer always has a page to show.
    if (PagesCount() == 0) {
        TClass pageClass = DotMatrixReport ? GetClass("TfrxDMPPage") : nullptr;
        if (!pageClass) pageClass = TfrxReportPage::StaticClass();
        auto* page = static_cast<TfrxReportPage*>(pageClass->Create(this));
        page->SetDefaults();
        page->SetName("Page1");
    }
    // The run's script items are removed and FGetMethod is cleared with them; Calc's shortcut past
    // the compiled Get stays off until the next SetupScript.
    FScript->ClearItems(this);
    FGetMethod = nullptr;
    Modified = false;
    FDesignerOpen = true;
    // The open flag is reset even when the designer throws.
    try {
        frxClass::DesignerRunner(this, false);
    } catch (...) {
        FDesignerOpen = false;
        throw;
    }
    FDesignerOpen = false;
}

bool TfrxReport::OpenPreviewDesigner()
{
    // Returns false without opening when the designer is already open or no runner is installed;
    // otherwise it returns what the runner reports.
    if (FDesignerOpen || !frxClass::DesignerRunner) return false;
    FDesignerOpen = true;
    bool modified = false;
    try {
        modified = frxClass::DesignerRunner(this, true);
    } catch (...) {
        FDesignerOpen = false;
        throw;
    }
    FDesignerOpen = false;
    return modified;
}
