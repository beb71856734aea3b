/*
 * Implements the host routines over one process-wide host and one process-wide clock, each kept in
 * a function-local shared_ptr behind its own mutex. The default-answer helpers pick what a message
 * box or dialog returns when nobody chooses, and the console host relies on them because it never
 * reads input. Setting either slot to null installs the console host or the system clock, so
 * neither slot is ever empty. The free routines and ClockNow copy the pointer under the lock and
 * make the call after releasing it. TSystemClock turns system time into a local TDateTime.
 */
#include "HostServices.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// ---- answers without a choice ------------------------------------------------

int MessageBoxDefaultAnswer(unsigned flags)
{
    // Rows are indexed by the MB_ type value 0 to 5, and columns list the buttons in order, with 0
    // marking a missing button.
    static const int kButtons[][3] = {
        {IDOK, 0, 0},                    // MB_OK
        {IDOK, IDCANCEL, 0},             // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
        {IDYES, IDNO, 0},                // MB_YESNO
        {IDRETRY, IDCANCEL, 0},          // MB_RETRYCANCEL
    };
    unsigned type = flags & MB_TYPEMASK;
    // The mask allows types up to 15, so any value past MB_RETRYCANCEL reads as MB_OK to keep the
    // row index in range.
    if (type > MB_RETRYCANCEL) type = MB_OK;
    const int* b = kButtons[type];
    for (int i = 0; i < 3; ++i)
        if (b[i] == IDCANCEL) return IDCANCEL;
    if (type == MB_OK) return IDOK;
    // No Cancel button: the default button answers.
    unsigned def = (flags & MB_DEFMASK) >> 8;
    // MB_DEFBUTTON2 (0x100) gives def 1. MB_YESNO | MB_DEFBUTTON2 answers IDNO, while MB_YESNO |
    // MB_DEFBUTTON3 hits an empty column and falls back to IDYES. MB_DEFBUTTON4 gives 3, which is
    // past the columns and also falls back.
    if (def > 2 || b[def] == 0) def = 0;
    return b[def];
}

// mbHelp, and any value outside the enum, gives mrNone.
TModalResult ModalResultOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
    }
    return mrNone;
}

TModalResult MessageDlgDefaultAnswer(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbCancel)) return mrCancel;
    if (buttons.Contains(mbNo)) return mrNo;
    if (buttons.Contains(mbOK)) return mrOk;
    // This is reached only without Cancel, No or OK, so the lowest button in enum order wins:
    // {mbYes, mbAll} gives mrYes. A set holding only mbHelp gives mrNone.
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons.Contains(TMsgDlgBtn(b))) return ModalResultOf(TMsgDlgBtn(b));
    // A dialog without buttons still closes; it reports cancel.
    return mrCancel;
}

// ---- console host ------------------------------------------------------------

namespace {
// An empty name tells MessageDlg to print no prefix.
const char* DlgTypeName(TMsgDlgType t)
{
    switch (t) {
    case mtWarning: return "警告";
    case mtError: return "错误";
    case mtInformation: return "信息";
    case mtConfirmation: return "确认";
    case mtCustom: break;
    }
    return "";
}
}   // namespace

int TConsoleHost::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    // The caption is followed by ": " only when it is not empty. The answer comes from the flags
    // alone.
    std::cerr << (caption.empty() ? "" : caption + ": ") << text << std::endl;
    return MessageBoxDefaultAnswer(flags);
}

TModalResult TConsoleHost::MessageDlg(const std::string& msg, TMsgDlgType type,
                                      TMsgDlgButtons buttons, int)
{
    const char* t = DlgTypeName(type);
    std::cerr << (*t ? std::string(t) + ": " : std::string()) << msg << std::endl;
    return MessageDlgDefaultAnswer(buttons);
}

void TConsoleHost::ShowMessage(const std::string& msg) { std::cerr << msg << std::endl; }

// Returning false leaves value, the file result and directory untouched.
bool TConsoleHost::InputQuery(const std::string&, const std::string&, std::string&) { return false; }
bool TConsoleHost::OpenFileDialog(const TFileDialogRequest&, TFileDialogResult&) { return false; }
bool TConsoleHost::SaveFileDialog(const TFileDialogRequest&, TFileDialogResult&) { return false; }
bool TConsoleHost::SelectDirectory(const std::string&, const std::string&, std::string&) { return false; }

int TConsoleHost::ShellExecute(const std::string& operation, const std::string& file,
                               const std::string&, const std::string&, int)
{
    // Every argument but file is ignored. Since 31 is not above 32, callers see a failure.
    std::cerr << "cannot open \"" << file << "\" without a desktop" << std::endl;
    return 31;   // no association: the shell's "no application" code
}

bool IHostServices::StartProgram(const std::string& program, const std::vector<std::string>& args)
{
    if (program.empty()) return false;
    // argv[0] is the program name and the arguments follow. The argv pointers point into words, so
    // words must outlive the spawn call.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH when the name has no slash, and the child gets this process's
    // environment.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The program lives on its own; a waiting thread collects its exit so it
    // leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        // The wait is retried when a signal interrupts it, and any other error ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool TConsoleHost::HelpCommand(const std::string&, unsigned, int64_t) { return false; }

// ---- current host ------------------------------------------------------------

namespace {
std::mutex gHostLock;
std::shared_ptr<IHostServices>& CurrentHost()
{
    static std::shared_ptr<IHostServices> host = std::make_shared<TConsoleHost>();
    return host;
}
}   // namespace

std::shared_ptr<IHostServices> SetHostServices(std::shared_ptr<IHostServices> host)
{
    std::lock_guard<std::mutex> g(gHostLock);
    // Replacing null with a fresh console host keeps the dereferences in HostServices and Host
    // valid.
    if (!host) host = std::make_shared<TConsoleHost>();
    std::shared_ptr<IHostServices> prev = CurrentHost();
    CurrentHost() = std::move(host);
    return prev;
}

// The lock covers only reading the pointer. The reference stays valid only while that host is
// still owned, by the slot or by a caller's shared_ptr.
IHostServices& HostServices()
{
    std::lock_guard<std::mutex> g(gHostLock);
    return *CurrentHost();
}

namespace {
// The routines below hold the host for the length of the call, so a host
// replaced while a dialog is open stays alive until the dialog returns.
std::shared_ptr<IHostServices> Host()
{
    std::lock_guard<std::mutex> g(gHostLock);
    return CurrentHost();
}
}   // namespace

// ---- routines ----------------------------------------------------------------

int MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return Host()->MessageBox(text, caption, flags);
}

TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    return Host()->MessageDlg(msg, type, buttons, helpCtx);
}

void ShowMessage(const std::string& msg) { Host()->ShowMessage(msg); }

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def)
{
    // v starts as def so the host sees the proposal. On cancel def is returned even if the host
    // changed v.
    std::string v = def;
    if (!Host()->InputQuery(caption, prompt, v)) return def;
    return v;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    // Working on a copy keeps value unchanged when the host returns false, even if the host wrote
    // to its argument.
    std::string v = value;
    if (!Host()->InputQuery(caption, prompt, v)) return false;
    value = v;
    return true;
}

bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory)
{
    // Uses the same copy-then-commit order as InputQuery.
    std::string d = directory;
    if (!Host()->SelectDirectory(caption, root, d)) return false;
    directory = d;
    return true;
}

int ShellExecute(const std::string& operation, const std::string& file, const std::string& params,
                 const std::string& dir, int showCmd)
{
    return Host()->ShellExecute(operation, file, params, dir, showCmd);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& args)
{
    return Host()->StartProgram(program, args);
}

bool HelpCommand(const std::string& helpFile, unsigned command, int64_t data)
{
    return Host()->HelpCommand(helpFile, command, data);
}

// ---- clock -------------------------------------------------------------------

TDateTime TSystemClock::Now()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = std::time_t(ms / 1000);
    std::tm local{};
    // localtime_r fills tm_gmtoff, the zone offset including daylight saving at that instant.
    localtime_r(&secs, &local);
    // Local wall-clock seconds since 1970-01-01, then days since 1899-12-30.
    int64_t localSecs = int64_t(secs) + local.tm_gmtoff;
    int64_t days = localSecs / 86400;
    int64_t rem = localSecs % 86400;
    // Floor division for moments before 1970: localSecs -3600 gives days -1 and rem 82800, so the
    // result is 25568 + 0.958 (1969-12-31 23:00).
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    double frac = (double(rem) + double(ms % 1000) / 1000.0) / 86400.0;
    // 25569 is the day count from 1899-12-30 to 1970-01-01. For example, localSecs 216000 gives
    // days 2 and rem 43200, which returns 25571.5 (1970-01-03 12:00).
    return double(days + 25569) + frac;
}

namespace {
std::mutex gClockLock;
std::shared_ptr<IClock>& CurrentClock()
{
    static std::shared_ptr<IClock> clock = std::make_shared<TSystemClock>();
    return clock;
}
}   // namespace

std::shared_ptr<IClock> SetClock(std::shared_ptr<IClock> clock)
{
    std::lock_guard<std::mutex> g(gClockLock);
    // A null clock becomes a system clock, so Clock and ClockNow always have one to use.
    if (!clock) clock = std::make_shared<TSystemClock>();
    std::shared_ptr<IClock> prev = CurrentClock();
    CurrentClock() = std::move(clock);
    return prev;
}

// The previous clock returned by SetClock is dropped.
void ResetClock() { SetClock(nullptr); }

IClock& Clock()
{
    std::lock_guard<std::mutex> g(gClockLock);
    return *CurrentClock();
}

TDateTime ClockNow()
{
    // Calling Now after the lock is released lets a clock's Now call SetClock without deadlocking
    // on the non-recursive mutex. It also keeps a replaced clock alive until Now returns.
    std::shared_ptr<IClock> c;
    {
        std::lock_guard<std::mutex> g(gClockLock);
        c = CurrentClock();
    }
    return c->Now();
}
