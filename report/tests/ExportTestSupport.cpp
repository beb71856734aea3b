/*
 * Gives the export tests their shared pieces: captured command output, a scratch folder per
 * process, file and picture bytes, and a silent report built page by page. A test calls AddPage,
 * then AddMemo with that page, then Prepare before exporting. AddMemo puts each memo into the
 * first object of the page, which is the title band that AddPage created.
 */
#include "ExportTestSupport.h"

#include "Graphics.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace exporttest {

std::string RunTool(const std::string& cmd)
{
    std::string out;
    // pclose, as the deleter, closes the pipe and waits for the command when p goes out of scope;
    // if popen fails, the result is an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    return out;
}

TScratch::TScratch(const std::string& name)
{
    Dir = GetTempDir() + "qz_export_" + name + "_" + std::to_string(getpid()) + "/";
    // The process id keeps parallel test processes apart, and clearing first removes whatever an
    // earlier run with the same name and id left behind.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
}

TScratch::~TScratch()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(Dir, ec);
}

std::string ReadFile(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string TwoHalvesPicture()
{
    TBitmap pic(40, 20);
    pic.Canvas()->Brush()->SetColor(clLime);
    pic.Canvas()->FillRect(Rect(0, 0, 20, 20));
    pic.Canvas()->Brush()->SetColor(clYellow);
    pic.Canvas()->FillRect(Rect(20, 0, 40, 20));
    TMemoryStream ms;
    pic.SaveToStream(&ms);
    return std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
}

TExportReport::TExportReport() : Report(std::make_unique<TfrxReport>())
{
    Report->EngineOptions()->SilentMode = true;
}

TExportReport::~TExportReport() = default;

TfrxReportPage* TExportReport::AddPage()
{
    auto* p = new TfrxReportPage(Report.get());
    p->SetName("Page" + IntToStr(Report->PagesCount()));
    p->SetDefaults();
    auto* band = new TfrxReportTitle(p);
    band->SetName("Title" + IntToStr(Report->PagesCount()));
    band->SetTop(0);
    band->SetHeight(1000);
    return p;
}

TfrxMemoView* TExportReport::AddMemo(TfrxReportPage* page, double left, double top, double width, double height,
                                     const std::string& text)
{
    TfrxComponent* band = page->Objects().front();
    auto* m = new TfrxMemoView(band);
    m->MakeUniqueName();
    m->SetBounds(left, top, width, height);
    m->SetText(text);
    return m;
}

void TExportReport::Prepare() { Report->PrepareReport(); }

}  // namespace exporttest
