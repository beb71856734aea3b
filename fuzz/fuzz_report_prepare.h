// What the layout-preparing fuzzers of the report engine share: the window
// system started once, a small data set of six students (Id, Name, Class, Fee)
// named d0, and the step that loads any bytes as a stored layout and prepares
// it: the layout's script, its bracketed expressions, aggregates and bands all
// run. Loading raises or succeeds; preparing ends, normally or with the
// report's own errors, under a budget of script lines and pages and a
// watchdog (a layout may loop for ever, as a stop button would end it);
// dialog pages are cancelled once shown.
#pragma once

#include "DB.h"
#include "Forms.h"
#include "Graphics.h"
#include "RecordingHost.h"
#include "Streams.h"
#include "frxClass.h"
#include "frxDBSet.h"
#include "frxPreviewPages.h"
#include "fs_iinterpreter.h"
#include "fuzz_leak_pass.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

void StartReportFuzzer(int* argc, char*** argv)
{
    WithoutLeakPassPerInput(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitGui();
    Application->Initialize();
    // A dialog page shown while preparing is cancelled at once.
    Application->OnIdle = [](TObject*, bool&) {
        if (!Application->ModalLevel()) return;
        for (int i = 0; i < Screen->FormCount(); ++i) Screen->Forms(i)->SetModalResult(mrCancel);
    };
}

std::unique_ptr<TDataSet> Students()
{
    auto ds = std::make_unique<TDataSet>();
    ds->FieldDefs()->Add("Id", ftInteger);
    ds->FieldDefs()->Add("Name", ftString, 40);
    ds->FieldDefs()->Add("Class", ftString, 10);
    ds->FieldDefs()->Add("Fee", ftFloat);
    ds->CreateDataSet();
    const struct {
        int Id;
        const char* Name;
        const char* Class;
        double Fee;
    } rows[] = {{1, "王五", "A", 100}, {2, "李四", "A", 150.5}, {3, "张三", "B", -50},
                {4, "Alice", "B", 0},  {5, "", "C", 1e9},    {6, "赵六", "C", 80}};
    for (const auto& r : rows) ds->AppendRecord({r.Id, r.Name, r.Class, r.Fee});
    ds->First();
    return ds;
}

// Ends a report's run that takes longer than two seconds, as a stop button
// would. One thread for the whole run, armed for each input: a thread started
// and joined for every input was a noticeable part of a short input's time.
class TWatchdog {
public:
    static TWatchdog& Instance()
    {
        // Never freed: the thread waits on it until the process ends.
        static TWatchdog* watchdog = new TWatchdog;
        return *watchdog;
    }

    void Arm(TfrxReport* report)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FReport = report;
        FDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        FWake.notify_one();
    }

    // After it returns the report is not touched again.
    void Disarm()
    {
        std::lock_guard<std::mutex> lock(FLock);
        FReport = nullptr;
    }

private:
    TWatchdog()
    {
        std::thread([this] { Watch(); }).detach();
    }

    void Watch()
    {
        std::unique_lock<std::mutex> lock(FLock);
        for (;;) {
            if (!FReport) {
                FWake.wait(lock);
            } else if (std::chrono::steady_clock::now() >= FDeadline) {
                FReport->SetTerminated(true);
                FReport = nullptr;
            } else {
                FWake.wait_until(lock, FDeadline);
            }
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    TfrxReport* FReport = nullptr;
    std::chrono::steady_clock::time_point FDeadline;
};

constexpr int kScriptLines = 5000;
constexpr int kPages = 30;

// What an input goes through besides loading and preparing.
struct TPrepareSteps {
    // The layout as stored brought back after the run (when the layout asks
    // for it): the report saved before it and loaded again after it.
    bool RestoreLayout;
    // Prepared pages drawn, up to the fourth.
    bool DrawPages;
};

// Loads the input onto a new report and, when it loads, prepares it.
inline void LoadAndPrepare(const uint8_t* data, size_t size, TPrepareSteps steps)
{
    static auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    host->Calls.clear();

    std::unique_ptr<TDataSet> students = Students();
    TfrxDBDataset set(nullptr);
    set.SetName("d0");
    set.SetUserName("d0");
    set.SetDataSet(students.get());
    TfrxReport report;
    report.EngineOptions()->SilentMode = true;
    report.ShowProgress = false;
    report.DataSets()->Add(&set);
    try {
        TStringStream s(std::string(reinterpret_cast<const char*>(data), size));
        report.LoadFromStream(&s);
    } catch (const Exception&) {
        return;
    }
    report.EngineOptions()->SilentMode = true;
    report.ShowProgress = false;
    if (!steps.RestoreLayout) report.EngineOptions()->RestoreLayout = false;
    if (!report.DataSets()->Find(&set)) report.DataSets()->Add(&set);

    int lines = kScriptLines;
    report.Script()->OnRunLine = [&](TfsScript*, const std::string&, const std::string&) {
        if (--lines <= 0) report.SetTerminated(true);
    };
    report.OnProgress = [&](TfrxReport* r, TfrxProgressType, int progress) {
        if (progress > kPages) r->SetTerminated(true);
    };
    TWatchdog::Instance().Arm(&report);
    try {
        report.PrepareReport();
    } catch (const Exception&) {
    }
    TWatchdog::Instance().Disarm();
    if (steps.DrawPages) {
        auto* pages = static_cast<TfrxPreviewPages*>(report.PreviewPages());
        TBitmap bmp(64, 64);
        for (int i = 0; i < pages->Count() && i < 4; ++i) {
            try {
                pages->DrawPage(i, bmp.Canvas(), 0.1, 0.1, 0, 0);
            } catch (const Exception&) {
            }
        }
    }
    report.DataSets()->Clear();
}

}  // namespace
