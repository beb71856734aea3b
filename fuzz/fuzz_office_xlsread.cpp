// Any bytes as a workbook file opened for an import (fuzz_office_xlsread.h).
//
// The reader parses a workbook in a child of its own, and a fork of a
// fuzzer (its sanitizers' memory, its corpus) cost over ten times the
// parse. Here a worker parses workbook after workbook as the reader's child
// would (XlsReader::WriteAnswer), and the reader takes its answer. A worker
// the library breaks on a damaged workbook ends quietly, the workbook counts
// as damaged, and the next worker comes from a small process forked once.
// The reader's own child, for every input, is driven by
// fuzz_office_xlsread_window.
#include "fuzz_office_xlsread.h"

#include <sanitizer/common_interface_defs.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The library overruns a buffer of its own on many damaged workbooks: the
// worker that parses one stops with the sanitizers' report, unseen, and
// naming the report's frames (a symbolizer started for each) cost far more
// than the parse. Frames stay addresses here; to name them, run the input
// again with ASAN_OPTIONS=symbolize=1, which overrides this.
extern "C" const char* __asan_default_options() { return "symbolize=0"; }

namespace {

// As long as the reader waits for its child, and as long an answer as it takes.
constexpr int kWorkerMilliseconds = 120 * 1000;
constexpr off_t kMaxAnswer = off_t(1) << 30;
// A worker ends after this many workbooks and the next one is forked, so
// that what the library leaks or damages without ending it stays bounded.
constexpr int kWorkbooksPerWorker = 1000;
// What the worker's side says after an ask: the answer is in the memory
// file, or the worker ended on the workbook.
constexpr char kAnswered = 'A', kEnded = 'E';

// The workers are forked by a small process forked once, before the fuzzer
// grows (its sanitizers' memory, its corpus): a fork copies the page tables
// of the whole address space, and the fuzzer's pages are copied again as
// either side writes them.
class TWorkers {
public:
    explicit TWorkers(const std::string& file) : FFile(file) { Start(); }

    // The answer for the file (false: the worker ended on it or hung,
    // which the reader takes for a damaged file).
    bool Answer(std::string& answer)
    {
        const char ask = 1;
        char said = 0;
        if (::write(FAsk, &ask, 1) != 1 || !Wait() || ::read(FSaid, &said, 1) != 1) {
            Restart();
            return false;
        }
        if (said != kAnswered) return false;
        struct stat st {};
        if (::fstat(FAnswer, &st) != 0 || st.st_size > kMaxAnswer) return false;
        answer.resize(size_t(st.st_size));
        return ::pread(FAnswer, answer.data(), answer.size(), 0) == st.st_size;
    }

private:
    bool Wait() const
    {
        pollfd p{FSaid, POLLIN, 0};
        int ready;
        while ((ready = ::poll(&p, 1, kWorkerMilliseconds)) < 0 && errno == EINTR) {
        }
        return ready > 0;
    }
    void Start()
    {
        // A server that ended leaves its pipe without a reader: the write
        // that finds it so fails rather than ending the fuzzer.
        std::signal(SIGPIPE, SIG_IGN);
        FAnswer = ::memfd_create("answer", MFD_CLOEXEC);
        int ask[2], said[2];
        if (FAnswer < 0 || ::pipe2(ask, O_CLOEXEC) != 0 || ::pipe2(said, O_CLOEXEC) != 0) {
            std::perror("the workbook workers' pipes");
            std::abort();
        }
        const pid_t parent = ::getpid();
        FServer = ::fork();
        if (FServer < 0) {
            std::perror("the workbook workers");
            std::abort();
        }
        if (FServer == 0) {
            ::close(ask[1]);
            ::close(said[0]);
            Serve(parent, ask[0], said[1]);
        }
        ::setpgid(FServer, FServer);
        ::close(ask[0]);
        ::close(said[1]);
        FAsk = ask[1];
        FSaid = said[0];
    }
    // A hung worker: the server and its worker go, and new ones come.
    void Restart()
    {
        ::kill(-FServer, SIGKILL);
        while (::waitpid(FServer, nullptr, 0) < 0 && errno == EINTR) {
        }
        ::close(FAsk);
        ::close(FSaid);
        ::close(FAnswer);
        Start();
    }
    // The server: one worker at a time, a new one when it ends; says so
    // when it ended on a workbook. It goes with the fuzzer.
    [[noreturn]] void Serve(pid_t parent, int ask, int said)
    {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) _exit(0);
        // As the reader's child: a fault in the library ends the worker
        // quietly, with no handler of the fuzzer's taking it for its own.
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
        for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(sig, SIG_DFL);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, 2);
        // The report of a worker's fault names each frame's module: the list
        // of modules, read from the process's memory map (some six hundred
        // lines), is read here once for every worker.
        char module[2];
        void* offset = nullptr;
        __sanitizer_get_module_and_offset_for_pc(reinterpret_cast<void*>(&LLVMFuzzerTestOneInput), module,
                                                 sizeof module, &offset);
        for (;;) {
            const pid_t worker = ::fork();
            if (worker < 0) _exit(2);
            if (worker == 0) Work(ask, said);
            int status = 0;
            while (::waitpid(worker, &status, 0) < 0 && errno == EINTR) {
            }
            if (WIFEXITED(status) && WEXITSTATUS(status) == kNoMoreAsks) _exit(0);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
            if (::write(said, &kEnded, 1) != 1) _exit(2);
        }
    }
    static constexpr int kNoMoreAsks = 5;
    [[noreturn]] void Work(int ask, int said)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (int served = 0; served < kWorkbooksPerWorker; ++served) {
            char c;
            if (::read(ask, &c, 1) != 1) _exit(kNoMoreAsks);
            if (::ftruncate(FAnswer, 0) != 0 || ::lseek(FAnswer, 0, SEEK_SET) != 0) _exit(2);
            XlsReader::WriteAnswer(FFile, FAnswer);
            if (::write(said, &kAnswered, 1) != 1) _exit(2);
        }
        _exit(0);
    }

    const std::string FFile;
    pid_t FServer = -1;
    int FAsk = -1, FSaid = -1;
    int FAnswer = -1;   // the answer's memory file, shared with the workers
};

TWorkers& Workers()
{
    static TWorkers workers(FuzzXlsRead::WorkbookFile());
    return workers;
}

}  // namespace

// The workers' server is forked before the fuzzer reads its corpus.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Workers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = FuzzXlsRead::WriteWorkbook(data, size);
    std::unique_ptr<TXlsReader> reader;
    std::string answer;
    try {
        if (Workers().Answer(answer)) reader = std::make_unique<TXlsReader>(file, std::move(answer));
    } catch (const EXlsReadError&) {
    }
    FuzzXlsRead::ReadAll(std::move(reader), file);
    return 0;
}
