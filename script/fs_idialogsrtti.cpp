/*
 * Registers the message and input routines, the enum and set types for the dialog options, and the
 * dialog classes with the global script, and removes them again. Initialize builds a single
 * TfsDialogFunctions instance and makes it the script's Registrar while it adds, so everything
 * added is tied to that instance. Finalize hands the same instance to RemoveRegistration. The
 * three routines share one handler that chooses by the routine's name, and the dialog classes
 * share one Execute handler that chooses by the object's class.
 */
#include "fs_idialogsrtti.h"

#include "Dialogs.h"
#include "HostServices.h"
#include "Printers.h"
#include "fs_iinterpreter.h"

QZ_CLASS_IMPL(TfsDialogFunctions, TObject)

using namespace fs_iinterpreter;

namespace fs_idialogsrtti {

namespace {
TfsDialogFunctions* GInstance = nullptr;
}

void Initialize()
{
    // Repeated calls do nothing while the instance exists. With no global script nothing is made,
    // so a later call can still register.
    if (GInstance) return;
    TfsScript* g = GetGlobalScript();
    if (!g) return;
    GInstance = new TfsDialogFunctions;
    // Cleared again at the end, so only the additions below are tied to this instance.
    g->Registrar = GInstance;
    g->AddEnum("TMsgDlgType", "mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");
    g->AddEnumSet("TMsgDlgButtons",
                  "mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp");
    // Names arrive in upper case, and p holds the arguments in their declared order.
    auto handler = [](TObject*, TClass, const std::string& name, TfsParams& p) -> Variant {
        if (name == "MESSAGEDLG") {
            int type = p[1].AsInteger();
            // A dialog type outside the enum's range is shown as mtCustom; a value of 9, for
            // example, becomes mtCustom.
            if (type < mtWarning || type > mtCustom) type = mtCustom;
            // The button set arrives as a bit mask in an integer and is rebuilt from it.
            TMsgDlgButtons buttons = TMsgDlgButtons::FromInt(uint64_t(p[2].AsInt64()));
            return Variant(int(MessageDlg(VarToStr(p[0]), TMsgDlgType(type), buttons, p[3].AsInteger())));
        }
        if (name == "INPUTBOX") return Variant(InputBox(VarToStr(p[0]), VarToStr(p[1]), VarToStr(p[2])));
        if (name == "INPUTQUERY") {
            // Value is a var parameter: the script's text goes in as the default, and the edited
            // text is written back into p[2] for the caller's variable.
            std::string value = VarToStr(p[2]);
            bool ok = InputQuery(VarToStr(p[0]), VarToStr(p[1]), value);
            p[2] = Variant(value);
            return Variant(ok);
        }
        // Any other name gives Null.
        return Null();
    };
    g->AddMethod("function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer",
                 handler, "ctOther");
    g->AddMethod("function InputBox(ACaption, APrompt, ADefault: string): string", handler, "ctOther");
    g->AddMethod("function InputQuery(ACaption, APrompt: string; var Value: string): Boolean", handler, "ctOther");
    g->AddEnumSet("TOpenOptions",
                  "ofReadOnly, ofOverwritePrompt, ofHideReadOnly,ofNoChangeDir, ofShowHelp, ofNoValidate, "
                  "ofAllowMultiSelect,ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,"
                  "ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,ofNoLongNames, "
                  "ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,ofEnableSizing");
    g->AddEnum("TFileEditStyle", "fsEdit, fsComboBox");
    g->AddEnumSet("TColorDialogOptions", "cdFullOpen, cdPreventFullOpen, cdShowHelp,cdSolidColor, cdAnyColor");
    g->AddEnumSet("TFontDialogOptions",
                  "fdAnsiOnly, fdTrueTypeOnly, fdEffects,fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel, "
                  "fdNoOEMFonts,fdNoSimulations, fdNoSizeSel, fdNoStyleSel,  fdNoVectorFonts,fdShowHelp, "
                  "fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton");
    g->AddEnum("TFontDialogDevice", "fdScreen, fdPrinter, fdBoth");
    g->AddEnum("TPrintRange", "prAllPages, prSelection, prPageNums");
    g->AddEnumSet("TPrintDialogOptions",
                  "poPrintToFile, poPageNums, poSelection,poWarning, poHelp, poDisablePrintToFile");

    auto execute = [](TObject* inst, TClass cls, const std::string& name, TfsParams&) -> Variant {
        // Any other method name gives 0, not a Boolean.
        if (name != "EXECUTE") return Variant(0);
        // The print dialogs are cast separately because the host does not make them common
        // dialogs. An object of any other class gives false.
        if (auto* d = DynamicCast<TCommonDialog>(inst)) return Variant(d->Execute());
        if (auto* d = DynamicCast<TPrintDialog>(inst)) return Variant(d->Execute());
        if (auto* d = DynamicCast<TPrinterSetupDialog>(inst)) return Variant(d->Execute());
        return Variant(false);
    };
    AddPlatformClass(g, TCommonDialog::StaticClass())->AddMethod("function Execute: Boolean", execute);
    AddPlatformClass(g, TOpenDialog::StaticClass());
    AddPlatformClass(g, TSaveDialog::StaticClass());
    AddPlatformClass(g, TColorDialog::StaticClass());
    AddPlatformClass(g, TFontDialog::StaticClass());
    // Scripts know the print dialogs as common dialogs, as they know the
    // others, though the printer unit makes them plain components: a script
    // holds any of them in a TCommonDialog and runs its Execute.
    g->AddClass(TPrintDialog::StaticClass(), "TCommonDialog");
    g->AddClass(TPrinterSetupDialog::StaticClass(), "TCommonDialog");
    g->Registrar = nullptr;
}

void Finalize()
{
    // Without an earlier Initialize this passes a null instance.
    fs_iinterpreter::RemoveRegistration(GInstance);
    GInstance = nullptr;
}

}  // namespace fs_idialogsrtti
