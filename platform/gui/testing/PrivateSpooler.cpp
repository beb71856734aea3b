// The daemon runs in the foreground as a child of the test, on a folder of
// its own under /tmp (the socket's path must stay short). Its queues use
// the PDF printer driver with a device name no driver configuration
// names, so the driver writes with its built-in settings into its own
// spool folder; the files of this daemon's jobs are removed at the end.
#include "PrivateSpooler.h"
#include "Waiting.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a private CUPS daemon for tests and points this process's CUPS client calls at its
// socket. The constructor does all the setup; when a step fails it records the reason in FWhy and
// returns without setting FPid. AddPdfQueue must come after a successful start; it makes a PDF
// queue, and StartQueue, StopQueue and RejectJobs change a queue's state through admin requests.
// PendingJobs and FinishedJobs read jobs back, and PrintedFile finds the PDF the driver wrote for
// a job. The destructor gathers the printed files of every queue, stops the daemon, restores
// CUPS_SERVER, and deletes those files and the scratch folder.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The driver's output folder, with one subfolder per user; PrintedFile searches it.
const char* const DriverSpool = "/var/spool/cups-pdf";
// The driver keeps one log per queue here, named cups-pdf-<queue>_log; the destructor removes the
// logs of this daemon's queues.
const char* const DriverLogs = "/var/log/cups";
// Tried in this order; AddPdfQueue uses the first one that can be read.
const char* const DriverModels[] = {"/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd",
                                    "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd"};

// Searches the sbin folders first, then each non-empty PATH entry. Returns the first executable
// path found, or an empty string when there is none.
std::string FindProgram(const char* name)
{
    for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/sbin"}) {
        std::string p = std::string(dir) + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    if (const char* path = getenv("PATH")) {
        std::stringstream s(path);
        std::string dir;
        while (std::getline(s, dir, ':')) {
            std::string p = dir + "/" + name;
            if (!dir.empty() && access(p.c_str(), X_OK) == 0) return p;
        }
    }
    return {};
}

// Reads the whole file but returns only its last bytes. A missing file gives an empty string, so
// log tails can always be added to FWhy.
std::string Tail(const std::string& file, size_t bytes)
{
    std::ifstream f(file, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return s.size() > bytes ? s.substr(s.size() - bytes) : s;
}

// True only when a connect to the Unix socket succeeds; the connection is closed at once. The
// zeroed address and the size minus one keep sun_path terminated even when the path is cut short.
bool Accepts(const std::string& socketPath)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, socketPath.c_str(), sizeof a.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// The letters and digits of text, in lower case: what of a job's title the
// driver keeps in its file name.
std::string Plain(const std::string& s)
{
    std::string r;
    for (unsigned char c : s)
        if (std::isalnum(c)) r += char(std::tolower(c));
    return r;
}

std::string PrinterUri(const std::string& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.c_str());
    return uri;
}

// cupsDoRequest and cupsDoFileRequest free the request they are given, so callers hand it straight
// to them.
ipp_t* NewRequest(ipp_op_t op, const std::string& queue)
{
    ipp_t* r = ippNewRequest(op);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
}

// Frees the answer first, since only cupsLastError is checked. Every status up to
// IPP_STATUS_OK_CONFLICTING counts as success; anything above that throws, naming what was asked.
void CheckAnswer(ipp_t* answer, const std::string& what)
{
    ippDelete(answer);
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        throw std::runtime_error(what + ": " + cupsLastErrorString());
}

}  // namespace

TPrivateSpooler::TPrivateSpooler()
{
    // The checks run cheapest first. Each early return leaves FWhy set and FPid unset.
    if (geteuid() != 0) {
        FWhy = "the PDF printer driver prints only for a spooler started as root, and this test runs as a "
               "normal user";
        return;
    }
    const std::string daemon = FindProgram("cupsd");
    if (daemon.empty()) {
        FWhy = "cupsd is not installed (tools/setup installs it)";
        return;
    }
    // mkdtemp fills in the X's in place; FDir and FSocket are then built from the result.
    char dirTemplate[] = "/tmp/qzspool-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        FWhy = std::string("no scratch folder: ") + std::strerror(errno);
        return;
    }
    FDir = dirTemplate;
    FSocket = FDir + "/socket";
    // The filters run as the spooler's own user: they pass through the
    // folder and write their scratch files in tmp.
    chmod(FDir.c_str(), 0755);
    fs::create_directories(FDir + "/log");
    fs::create_directories(FDir + "/tmp");
    // Sticky and writable by all, as /tmp is, so any user can make scratch files there but not
    // delete another user's.
    chmod((FDir + "/tmp").c_str(), 01777);
    {
        // The block closes both files, which flushes them, before the daemon is started and reads
        // them.
        std::ofstream conf(FDir + "/cupsd.conf");
        // The daemon listens only on the socket in FDir, not on any network port.
        conf << "Listen " << FSocket << "\n"
             << "LogLevel info\nBrowsing No\nWebInterface No\nDefaultShared No\n"
             // A job that fails is reported and the queue goes on.
             << "ErrorPolicy abort-job\n"
             // What a job sent stays for the test to read back.
             << "PreserveJobFiles Yes\n"
             << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
             << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::ofstream files(FDir + "/cups-files.conf");
        // Every folder and log the daemon writes lies under FDir, so remove_all in the destructor
        // clears them.
        files << "ServerRoot " << FDir << "\nRequestRoot " << FDir << "/spool\nTempDir " << FDir
              << "/tmp\nCacheDir " << FDir << "/cache\nStateDir " << FDir << "/state\nAccessLog " << FDir
              << "/log/access_log\nErrorLog " << FDir << "/log/error_log\nPageLog " << FDir
              << "/log/page_log\nPrintcap " << FDir << "/printcap\nFileDevice No\n";
    }
    const std::string conf = FDir + "/cupsd.conf", files = FDir + "/cups-files.conf", out = FDir + "/log/stdout";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin reads /dev/null. stdout and stderr both go to log/stdout, and Tail reads that file
    // back when the start fails.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // -f keeps the daemon in the foreground, so pid is the daemon itself and can be waited on and
    // killed. -c and -s name the two files written above.
    std::vector<std::string> args = {daemon, "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, so strerror is given rc.
    const int rc = posix_spawn(&pid, daemon.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        FWhy = "cupsd could not be started: " + std::string(std::strerror(rc));
        return;
    }
    // Ready once it answers on its socket; it may also end first.
    bool ready = false;
    // Two things end the wait: the daemon exits, or its socket takes a connection. When it exits,
    // waitpid reaps it and pid becomes 0, so it is not killed later; ready stays false.
    TestWait::Until([&] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            return true;
        }
        return ready = Accepts(FSocket);
    });
    // Still running but not answering: it is killed and reaped, so no child process is left
    // behind.
    if (!ready) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        FWhy = "cupsd did not start: " + Tail(out, 600) + Tail(FDir + "/log/error_log", 600);
        return;
    }
    FPid = pid;
    // Keeps the old value, or notes that there was none, so the destructor can put it back.
    if (const char* old = getenv("CUPS_SERVER")) {
        FHadServer = true;
        FOldServer = old;
    }
    // Sets both the environment variable, which spawned processes inherit, and the library's
    // server for this process.
    setenv("CUPS_SERVER", FSocket.c_str(), 1);
    cupsSetServer(FSocket.c_str());
}

TPrivateSpooler::~TPrivateSpooler()
{
    if (FPid > 0) {
        // Jobs are listed while the daemon still runs, because PrintedFile needs each job's title
        // and id from it.
        for (const std::string& q : FQueues) {
            cups_job_t* jobs = nullptr;
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.c_str(), 0, CUPS_WHICHJOBS_ALL);
            for (int i = 0; i < n; ++i) {
                std::string f = PrintedFile(jobs[i].title ? jobs[i].title : "", jobs[i].id);
                if (!f.empty()) FPrinted.push_back(f);
            }
            cupsFreeJobs(n, jobs);
            std::error_code ec;
            // The error_code overload means a missing log does not throw.
            fs::remove(std::string(DriverLogs) + "/cups-pdf-" + q + "_log", ec);
        }
        // Asks the daemon to stop, polls every 20 ms, and sends SIGKILL if it is still alive after
        // 10 s.
        kill(FPid, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(FPid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(FPid, SIGKILL);
                waitpid(FPid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (FHadServer)
            setenv("CUPS_SERVER", FOldServer.c_str(), 1);
        else
            unsetenv("CUPS_SERVER");
        // nullptr returns the library to its default server.
        cupsSetServer(nullptr);
    }
    std::error_code ec;
    // FPrinted may list a file twice, once from FinishedJobs and once from here. Removing with an
    // error_code ignores files already gone.
    for (const std::string& f : FPrinted) fs::remove(f, ec);
    if (!FDir.empty()) fs::remove_all(FDir, ec);
}

// Sends a request that carries only the printer URI and the user name to resource, and throws if
// the daemon refuses it.
void TPrivateSpooler::Request(int op, const std::string& queue, const char* resource)
{
    CheckAnswer(cupsDoRequest(CUPS_HTTP_DEFAULT, NewRequest(ipp_op_t(op), queue), resource),
                "the spooler refused " + std::string(ippOpString(ipp_op_t(op))) + " for " + queue);
}

std::string TPrivateSpooler::AddPdfQueue(const std::string& base)
{
    if (!Started()) throw std::runtime_error("the spooler does not run: " + FWhy);
    std::string model;
    for (const char* m : DriverModels)
        if (access(m, R_OK) == 0) {
            model = m;
            break;
        }
    if (model.empty()) throw std::runtime_error("the PDF printer driver is not installed (tools/setup installs it)");
    // The process id keeps queue names distinct between test programs; base "pdf" in process 4242
    // gives "pdf_4242". The same name is the device URI path.
    const std::string name = base + "_" + std::to_string(getpid());
    ipp_t* r = NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name);
    ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, ("cups-pdf:/" + name).c_str());
    ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, "PDF");
    // The driver model file is sent with the request as its PPD.
    CheckAnswer(cupsDoFileRequest(CUPS_HTTP_DEFAULT, r, "/admin/", model.c_str()), "the spooler refused the queue " + name);
    // The queue is recorded before StartQueue, so the destructor still cleans up after it if
    // starting throws.
    FQueues.push_back(name);
    StartQueue(name);
    return name;
}

void TPrivateSpooler::StartQueue(const std::string& queue)
{
    // Resumes the queue and then lets it accept jobs; AddPdfQueue needs both before jobs can be
    // printed.
    Request(IPP_OP_RESUME_PRINTER, queue, "/admin/");
    Request(IPP_OP_CUPS_ACCEPT_JOBS, queue, "/admin/");
}

// Jobs sent to a paused queue wait there, so PendingJobs stays above zero until StartQueue.
void TPrivateSpooler::StopQueue(const std::string& queue) { Request(IPP_OP_PAUSE_PRINTER, queue, "/admin/"); }

void TPrivateSpooler::RejectJobs(const std::string& queue) { Request(IPP_OP_CUPS_REJECT_JOBS, queue, "/admin/"); }

// cupsGetJobs2 returns -1 on error; std::max turns that into 0.
int TPrivateSpooler::PendingJobs(const std::string& queue)
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, jobs);
    return std::max(0, n);
}

std::vector<TPrivateSpooler::TJob> TPrivateSpooler::FinishedJobs(const std::string& queue, int timeoutMs)
{
    // Polls every 100 ms until no job is active or timeoutMs has passed. After a timeout it still
    // returns whatever jobs are finished.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (PendingJobs(queue) > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<TJob> r;
    cups_job_t* jobs = nullptr;
    // The completed list also holds cancelled and aborted jobs; Completed tells them apart.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
    for (int i = 0; i < n; ++i) {
        TJob j;
        j.Id = jobs[i].id;
        j.Title = jobs[i].title ? jobs[i].title : "";
        j.Completed = jobs[i].state == IPP_JSTATE_COMPLETED;
        char doc[64];
        // With PreserveJobFiles, the spooler keeps the first document of job 7 as
        // FDir/spool/d00007-001.
        std::snprintf(doc, sizeof doc, "/spool/d%05d-001", j.Id);
        j.Document = FDir + doc;
        j.Printed = PrintedFile(j.Title, j.Id);
        if (!j.Printed.empty()) FPrinted.push_back(j.Printed);
        r.push_back(std::move(j));
    }
    cupsFreeJobs(n, jobs);
    // Sorted by job id, from oldest to newest.
    std::sort(r.begin(), r.end(), [](const TJob& a, const TJob& b) { return a.Id < b.Id; });
    return r;
}

// The driver names a job's file after its title and number, in a folder
// per user.
std::string TPrivateSpooler::PrintedFile(const std::string& title, int id) const
{
    // Matches a file name ending "-job_<id>.pdf" whose letters and digits begin with Plain(title).
    // For title "Report 1" and id 3, the file "Report_1-job_3.pdf" matches, because Plain gives
    // "report1job3pdf", which starts with "report1". A title with no letters or digits never
    // matches. Folders that cannot be read are skipped, and the result is then "".
    const std::string start = Plain(title), end = "-job_" + std::to_string(id) + ".pdf";
    std::error_code ec;
    for (const auto& user : fs::directory_iterator(DriverSpool, ec)) {
        std::error_code inner;
        for (const auto& f : fs::directory_iterator(user.path(), inner)) {
            const std::string name = f.path().filename().string();
            if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0 &&
                !start.empty() && Plain(name).rfind(start, 0) == 0)
                return f.path().string();
        }
    }
    return {};
}
