// Entry point of 恒岳驾校管理系统: the main block, in its fixed order of steps.
#include "Database.h"
#include "DBConfig.h"
#include "ExtCtrls.h"
#include "Facade.h"
#include "Forms.h"
#include "Graphics.h"
#include "main.h"
#include "qzProj.h"
#include "qzStartup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// PEMTAL_STARTUP_PROBE=1 makes the program report and end once the login
// dialog shows, PEMTAL_STARTUP_PROBE=main once the main window is up with
// its students listed and painted: the start-up benchmarks measure the time
// to those points, and the test of the installed program sees it log in.
void InstallStartupProbe()
{
    const char* v = std::getenv("PEMTAL_STARTUP_PROBE");
    if (!v) return;
    const std::string what = v;
    if (what != "1" && what != "main") return;
    auto* t = new TTimer(Application);
    t->SetInterval(1);
    t->OnTimer = [what](TObject*) {
        if (what == "1") {
            TCustomForm* f = Screen->ActiveForm();
            if (!f || !f->Visible() || f->ClassName() != "TLoginFrm") return;
            // Drawn once, as the peer draws its dialog: the texts are shaped
            // and their fonts loaded before the clock stops.
            TBitmap shot(f->Width(), f->Height());
            f->PaintTo(shot.Canvas(), 0, 0);
            std::fputs("login dialog shown\n", stdout);
        } else {
            // The main window may be up before it becomes the main form:
            // the first start asks for the school's name over it.
            TmainFrm* f = nullptr;
            for (int i = 0; !f && i < Screen->FormCount(); ++i) f = dynamic_cast<TmainFrm*>(Screen->Forms(i));
            if (!f || !f->Visible()) return;
            f->Repaint();
            std::fprintf(stdout, "main window shown with %d students\n", f->StudentList()->DataSet()->RecordCount());
        }
        std::fflush(stdout);
        _exit(0);
    };
}

}  // namespace

int main(int argc, char** argv)
{
    // 1. The application object.
    InitGui();
    Application->Initialize();
    Application->SetTitle("恒岳驾校管理系统");
    // The help's contents page, where the help window's contents button leads.
    Application->SetHelpFile(TaFrm::ContentsPage());
    Application->ProcessMessages();

    // 2. Product globals.
    qzProj::ProductTitle = "恒岳驾校管理系统";
    qzProj::ProductEdition = "网络版 1.0.0.1";
    qzProj::ProductCode = "QZPEM100";
    qzProj::ProductBuild = "Build261210";
    qzProj::ProjectName = "pemtal";

    // The libraries (the editors' registries, the grids' dialogs and
    // exchange formats, the script bindings and the report engine with its
    // password form) start once an operator has logged in, before the main
    // window and the application's own units that use them
    // (Login::LoginStep): the splash, the connection dialog and the login
    // need none of them.

    // The data objects of the application core, made in their order. (A
    // statement waiting for another workstation asks the window system's
    // host, which keeps the windows painted and lets the operator give up.)
    Database::Initialize();
    qzProj::Initialize();
    InstallStartupProbe();

    int exitCode = 0;
    try {
        // 3 to 10: the facade, the splash, the connection, the shared
        // objects and the login, then the libraries, the shared pictures
        // and the main window; then the message loop until the main window
        // closes through its exit road.
        std::vector<std::string> args(argv + 1, argv + argc);
        if (TmainFrm* f = MainUnit::StartProgram(args)) {
            Application->SetMainForm(f);
            Application->Run();
        }
    } catch (const std::exception& e) {
        Application->ShowException(e);
        exitCode = 1;
    }
    // 12. The end: the data objects go in reverse order, then the
    // libraries in the reverse order of their start-up. Each step runs
    // whatever the one before met; an error is shown and the program ends.
    for (void (*step)() : {+[] {
                               delete GSplash;
                               GSplash = nullptr;
                           },
                           &qzProj::Finalize, &Database::Finalize, &qzStartup::ShutDownLibraries}) {
        try {
            step();
        } catch (const std::exception& e) {
            Application->ShowException(e);
            exitCode = 1;
        }
    }
    return exitCode;
}
