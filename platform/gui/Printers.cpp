// Every job is drawn into a PDF file first: the PDF printer's job is that
// file (written whole under a scratch name and renamed when the last page is
// done), a system printer's job is that file handed to the spooler, whose
// answer decides whether the job printed.
#include "Printers.h"
#include "QzPropsPrivate.h"
#include "QzGuiPrivate.h"
#include "Forms.h"
#include "SharedLibrary.h"
#include "SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace qzgui;

// Printing runs through one TPrinter at a time, reached through Printer(). Outside a job its
// canvas draws onto a 1×1 image so text and sizes can be measured at the printer's resolution.
// BeginDoc points that same device context at a QPdfWriter painting into a scratch file, NewPage
// adds sheets, and EndDoc either renames the file onto the requested PDF name or hands it to the
// CUPS queue. FailJob and Abort remove the scratch file and rebind the canvas for measuring. The
// list of printers is built lazily, with the PDF printer always after the system queues.
QZ_CLASS_IMPL(TPrinter, TObject)
QZ_CLASS_IMPL_PROPS(TPrintDialog, TComponent, qzgui::DefinePrintDialogProps)
QZ_CLASS_IMPL(TPrinterSetupDialog, TComponent)

namespace {

const char* const PdfPrinterName = "PDF 文件";

// The platform's paper codes run 1 to 68 (48 and 49 unused).
bool PageSizeOfCode(int number, QPageSize& out)
{
    // Codes outside 1..68, and the two gaps, are refused before asking Qt. QPageSize::id then maps
    // a Windows paper code to a Qt size and returns Custom when nothing matches.
    if (number < 1 || number > 68 || number == 48 || number == 49) return false;
    QPageSize::PageSizeId id = QPageSize::id(number);
    if (id == QPageSize::Custom) return false;
    out = QPageSize(id);
    return true;
}

TPaperInfo PaperOf(int number, const QPageSize& ps)
{
    QSizeF mm = ps.size(QPageSize::Millimeter);
    // Sizes are rounded to 0.1 mm, so US Letter reads as 215.9 × 279.4 rather than the exact
    // point-derived value.
    return {number, US(ps.name()), std::round(mm.width() * 10) / 10, std::round(mm.height() * 10) / 10};
}

class TPrinterCanvas : public TCanvas {
    QZ_CLASS(TPrinterCanvas, TCanvas)
public:
    explicit TPrinterCanvas(HDC dc) : FDc(dc) {}
    // The handle is the DC owned by TPrinter::TImpl, so it is detached before the base canvas is
    // destroyed.
    ~TPrinterCanvas() override { SetHandle(nullptr); }
protected:
    // The canvas always wraps the one shared DC. BeginDoc, EndDoc and Canvas() retarget that DC
    // rather than making a new canvas.
    void CreateHandle() override { SetHandle(FDc); }
private:
    HDC FDc;
};
QZ_CLASS_IMPL(TPrinterCanvas, TCanvas)

} // namespace

static void CheckQueueRuns(const std::string& queue);

bool StandardPaperSize(int number, double& widthMM, double& heightMM)
{
    QPageSize ps;
    if (!PageSizeOfCode(number, ps)) return false;
    TPaperInfo p = PaperOf(number, ps);
    widthMM = p.Width;
    heightMM = p.Height;
    return true;
}

struct TPrinter::TImpl {
    HDC Dc = nullptr;
    std::unique_ptr<TPrinterCanvas> Canvas;
    // Backing surface used for measuring outside a job; it is 1×1 because only metrics are read
    // from it.
    QImage Measure{1, 1, QImage::Format_RGB32};
    // The job.
    std::unique_ptr<QFile> File;
    std::unique_ptr<QPdfWriter> Writer;
    std::unique_ptr<QPainter> Painter;
    QString Scratch;     // the file being written
    QString Target;      // the PDF file asked for; empty: a system printer's job
    QString Queue;

    ~TImpl()
    {
        // The canvas still refers to Dc, so it is destroyed before the DC is deleted.
        Canvas.reset();
        if (Dc) DeleteDC(Dc);
    }
    // Ends the painter and drops the writer; the file stays open.
    void Drop()
    {
        if (Painter && Painter->isActive()) Painter->end();
        Painter.reset();
        Writer.reset();
    }
    // Returns to the idle state. Any file still under the scratch name is deleted, which is why
    // EndDoc clears Scratch after a successful rename.
    void Discard()
    {
        Drop();
        if (File) File->close();
        File.reset();
        if (!Scratch.isEmpty()) QFile::remove(Scratch);
        Scratch.clear();
    }
};

// FNames starts empty; FIndex is presumably -2 until EnsureList builds the list on first use.
TPrinter::TPrinter() : F(std::make_unique<TImpl>()), FNames(std::make_unique<TStringList>())
{
    F->Measure.fill(Qt::white);
    F->Dc = NewDC();
    F->Dc->Image = &F->Measure;
    F->Canvas = std::make_unique<TPrinterCanvas>(F->Dc);
}

TPrinter::~TPrinter()
{
    // A job still open at destruction is thrown away: nothing is spooled and no target file is
    // written.
    if (FPrinting) {
        F->Discard();
        FPrinting = false;
    }
}

void TPrinter::EnsureList()
{
    // -2 means the list has not been built. -1 means no explicit choice, so the default printer is
    // used.
    if (FIndex != -2) return;
    InitGui();
    FNames->Clear();
    QStringList sys = QPrinterInfo::availablePrinterNames();
    for (const QString& n : sys) FNames->Add(US(n));
    // FSystemCount is the boundary: indices below it are system queues, and the PDF printer sits
    // at that index as the last entry.
    FSystemCount = int(sys.size());
    FNames->Add(PdfPrinterName);
    FIndex = -1;
    // With FIndex at -1 this loads the defaults of whichever printer PrinterIndex resolves to.
    ApplyPrinterDefaults();
}

void TPrinter::Refresh()
{
    CheckNotPrinting("Refresh");
    std::string was = FIndex >= 0 ? PrinterName() : std::string();
    FIndex = -2;
    EnsureList();
    // The previous choice is kept by name only if that queue still exists; otherwise the selection
    // falls back to the default.
    int i = was.empty() ? -1 : FNames->IndexOf(was);
    if (i >= 0) SetPrinterIndex(i);
}

TStrings* TPrinter::Printers()
{
    EnsureList();
    return FNames.get();
}

bool TPrinter::HasPhysicalPrinters()
{
    EnsureList();
    return FSystemCount > 0;
}

int TPrinter::PrinterIndex()
{
    EnsureList();
    if (FIndex >= 0) return FIndex;
    QString def = QPrinterInfo::defaultPrinterName();
    int i = def.isEmpty() ? -1 : FNames->IndexOf(US(def));
    // A system default that is not in the list, or no default at all, selects the last entry,
    // which is the PDF printer.
    return i >= 0 && i < FSystemCount ? i : FNames->Count() - 1;
}

void TPrinter::SetPrinterIndex(int index)
{
    EnsureList();
    CheckNotPrinting("SetPrinterIndex");
    // -1 is accepted and means "follow the system default".
    if (index < -1 || index >= FNames->Count()) throw EPrinter("所选的打印机无效");
    FIndex = index;
    ApplyPrinterDefaults();
}

std::string TPrinter::PrinterName() { return Printers()->Strings(PrinterIndex()); }

bool TPrinter::IsPdfPrinter() { return PrinterIndex() >= FSystemCount; }

// A system printer brings its default sheet and its unprintable margins; the
// PDF printer has none, and starts on A4.
void TPrinter::ApplyPrinterDefaults()
{
    if (IsPdfPrinter()) {
        FPaper = DMPAPER_A4;
        for (double& m : FMargins) m = 0;
        FDpi = 600;
        return;
    }
    QPrinterInfo info = QPrinterInfo::printerInfo(QS(PrinterName()));
    QPageSize def = info.defaultPageSize();
    // A default sheet with no Windows code (windowsId 0) falls back to A4.
    FPaper = def.windowsId() > 0 ? def.windowsId() : DMPAPER_A4;
    // A throwaway QPrinter on this queue is created only to read its minimum (unprintable)
    // margins.
    QPrinter probe(info, QPrinter::HighResolution);
    QPageLayout layout = probe.pageLayout();
    QMarginsF m = layout.minimumMargins();
    // Converts the layout's units to millimetres. Points give 25.4/72 per unit and inches give
    // 25.4, so a 0.25 in margin becomes 6.35 mm.
    double toMM = layout.units() == QPageLayout::Millimeter ? 1.0 : 25.4 / 72.0;
    if (layout.units() == QPageLayout::Inch) toMM = 25.4;
    FMargins[0] = m.left() * toMM;
    FMargins[1] = m.top() * toMM;
    FMargins[2] = m.right() * toMM;
    FMargins[3] = m.bottom() * toMM;
    FDpi = 600;
}

std::vector<TPaperInfo> TPrinter::Papers()
{
    std::vector<TPaperInfo> out;
    if (IsPdfPrinter()) {
        // The PDF printer offers every size Qt knows by Windows code, in code order.
        for (int n = 1; n <= 68; ++n) {
            QPageSize ps;
            if (PageSizeOfCode(n, ps)) out.push_back(PaperOf(n, ps));
        }
        return out;
    }
    for (const QPageSize& ps : QPrinterInfo::printerInfo(QS(PrinterName())).supportedPageSizes()) {
        int n = ps.windowsId();
        bool seen = false;
        for (auto& p : out) seen = seen || p.Number == n;
        // Sizes without a Windows code, and custom codes at or above DMPAPER_USER, are skipped.
        // Duplicate codes keep only their first entry.
        if (n > 0 && n < DMPAPER_USER && !seen) out.push_back(PaperOf(n, ps));
    }
    return out;
}

void TPrinter::SetPaperSize(int number)
{
    CheckNotPrinting("SetPaperSize");
    // DMPAPER_USER is always accepted and selects the size last given to SetCustomPaperSize.
    if (number == DMPAPER_USER) {
        FPaper = number;
        return;
    }
    for (auto& p : Papers())
        if (p.Number == number) {
            FPaper = number;
            return;
        }
    throw EPrinter(Format("打印机没有纸张 %d", {number}));
}

void TPrinter::SetCustomPaperSize(double w, double h)
{
    CheckNotPrinting("SetCustomPaperSize");
    // The negated test also rejects NaN. Each side must lie within 10–5000 mm.
    if (!(w >= 10 && h >= 10 && w <= 5000 && h <= 5000))
        throw EPrinter(Format("纸张大小 %.1f x %.1f 毫米无效", {w, h}));
    FCustomW = w;
    FCustomH = h;
    FPaper = DMPAPER_USER;
}

void TPrinter::SetOrientation(TPrinterOrientation v)
{
    CheckNotPrinting("SetOrientation");
    FOrientation = v;
}

void TPrinter::SetCopies(int v)
{
    FCopies = std::clamp(v, 1, 999);
}

double TPrinter::PaperWidthMM() const
{
    double w = FCustomW, h = FCustomH;
    // For DMPAPER_USER the lookup fails and leaves the custom size. For any standard code it
    // overwrites w and h.
    StandardPaperSize(FPaper, w, h);
    return FOrientation == poLandscape ? h : w;
}

double TPrinter::PaperHeightMM() const
{
    double w = FCustomW, h = FCustomH;
    StandardPaperSize(FPaper, w, h);
    return FOrientation == poLandscape ? w : h;
}

// Rounds to the nearest pixel. A4 at 600 dpi: 210 mm gives 4960.6, so 4961 px; 297 mm gives 7016
// px.
static int MMToPx(double mm, int dpi) { return int(std::lround(mm * dpi / 25.4)); }

int TPrinter::PhysicalWidth() const { return MMToPx(PaperWidthMM(), FDpi); }
int TPrinter::PhysicalHeight() const { return MMToPx(PaperHeightMM(), FDpi); }
int TPrinter::PageWidth() const
{
    // Margins follow the sheet as it lies.
    double l = FOrientation == poLandscape ? FMargins[1] + FMargins[3] : FMargins[0] + FMargins[2];
    // In landscape the sheet's top and bottom margins lie across the width. With 5 mm margins on
    // A4 portrait at 600 dpi this gives 4961 − 236 = 4725 px.
    return PhysicalWidth() - MMToPx(l, FDpi);
}
int TPrinter::PageHeight() const
{
    double t = FOrientation == poLandscape ? FMargins[0] + FMargins[2] : FMargins[1] + FMargins[3];
    return PhysicalHeight() - MMToPx(t, FDpi);
}

void TPrinter::SetFileName(const std::string& v)
{
    CheckNotPrinting("SetFileName");
    FFileName = v;
}

void TPrinter::CheckNotPrinting(const char*)
{
    if (FPrinting) throw EPrinter("正在打印");
}

TCanvas* TPrinter::Canvas()
{
    HDC dc = F->Dc;
    // During a job the DC stays bound to the PDF painter and is left untouched.
    if (!FPrinting) {
        // Outside a job the canvas measures at the printer's resolution.
        dc->EndPainter();
        dc->Device = nullptr;
        dc->Painter = nullptr;
        dc->Image = &F->Measure;
        dc->Size = QSize(PageWidth(), PageHeight());
        dc->Sheet = QSize(PhysicalWidth(), PhysicalHeight());
        dc->Dpi = FDpi;
        dc->Dirty = true;
    }
    TFont* font = F->Canvas->Font();
    // Re-setting the point size after changing the pixels per inch keeps a 10 pt font at 10 pt,
    // with its pixel height scaled to the printer's dpi.
    if (font->PixelsPerInch() != FDpi) {
        int size = font->Size();
        font->SetPixelsPerInch(FDpi);
        font->SetSize(size);
    }
    return F->Canvas.get();
}

// Ends the job, leaving nothing behind, and raises with the reason.
void TPrinter::FailJob(const std::string& reason)
{
    F->Discard();
    FPrinting = false;
    FPageNumber = 0;
    // Rebinds the canvas to the measuring image before raising, so the printer is usable again
    // after the exception.
    Canvas();
    throw EPrinter(reason);
}

void TPrinter::BeginDoc()
{
    CheckNotPrinting("BeginDoc");
    EnsureList();
    FAborted = false;
    F->Target = QS(FFileName);
    F->Queue.clear();
    // An empty file name means a system queue. Only the PDF printer requires a file name.
    if (F->Target.isEmpty()) {
        if (IsPdfPrinter()) throw EPrinter("没有为 PDF 打印机指定文件名");
        // A stopped queue fails the job before any page is drawn.
        CheckQueueRuns(PrinterName());
        F->Queue = QS(PrinterName());
        // The scratch PDF goes in the temp directory. Its name carries the process id and this
        // object's address, so two printers or two processes do not collide.
        F->Scratch = QDir(QDir::tempPath()).filePath(
            QStringLiteral("qzprint-%1-%2.pdf").arg(getpid()).arg(quintptr(this), 0, 16));
    } else {
        QFileInfo fi(F->Target);
        // A hidden ".name.pid.part" file in the target's own directory keeps the later rename on
        // one filesystem, where std::rename replaces the target in a single step.
        F->Scratch = fi.absoluteDir().filePath(QStringLiteral(".%1.%2.part").arg(fi.fileName()).arg(getpid()));
    }
    F->File = std::make_unique<QFile>(F->Scratch);
    // FPrinting is not yet set here, so the half-made state is cleared by hand instead of through
    // FailJob.
    if (!F->File->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::string why = US(F->File->errorString());
        F->File.reset();
        F->Scratch.clear();
        throw EPrinter("不能写入 " + US(F->Target.isEmpty() ? F->Scratch : F->Target) + ": " + why);
    }
    FPrinting = true;
    F->Writer = std::make_unique<QPdfWriter>(F->File.get());
    F->Writer->setResolution(FDpi);
    F->Writer->setTitle(QS(FTitle));
    F->Writer->setCreator(QCoreApplication::applicationName());
    QPageSize ps = FPaper == DMPAPER_USER ? QPageSize(QSizeF(FCustomW, FCustomH), QPageSize::Millimeter)
                                          : QPageSize(QPageSize::id(FPaper));
    QMarginsF margins(FMargins[0], FMargins[1], FMargins[2], FMargins[3]);
    // In landscape the sheet's top, right, bottom and left margins become the page's left, top,
    // right and bottom edges.
    if (FOrientation == poLandscape) margins = QMarginsF(FMargins[1], FMargins[2], FMargins[3], FMargins[0]);
    QPageLayout layout(ps, FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Millimeter);
    // FPrinting is already true, so FailJob's Discard closes and deletes the scratch file.
    if (!F->Writer->setPageLayout(layout)) FailJob("纸张或页边距与打印机不符");
    F->Painter = std::make_unique<QPainter>();
    if (!F->Painter->begin(F->Writer.get())) FailJob("打印机不能开始打印文档");
    HDC dc = F->Dc;
    dc->EndPainter();
    dc->Image = nullptr;
    dc->Device = F->Writer.get();
    dc->Painter = F->Painter.get();
    dc->OwnsPainter = false;
    dc->Size = QSize(PageWidth(), PageHeight());
    dc->Sheet = QSize(PhysicalWidth(), PhysicalHeight());
    // The printable rectangle's top-left corner, in pixels at FDpi, is the margin offset between
    // sheet and page coordinates.
    QRect paint = F->Writer->pageLayout().paintRectPixels(FDpi);
    dc->SheetOffset = paint.topLeft();
    dc->Dpi = FDpi;
    // Each job starts with a fresh drawing state and an empty save stack, so nothing carries over
    // from earlier measuring or jobs.
    dc->St = HDC__::TDCState();
    dc->Saved.clear();
    dc->Dirty = true;
    FPageNumber = 1;
}

void TPrinter::NewPage()
{
    if (!FPrinting) throw EPrinter("打印机当前没有在打印");
    if (!F->Writer->newPage()) FailJob("打印机不能开始新的一页");
    // QPdfWriter writes through the QFile, so a write failure (a full disk, for example) shows up
    // only as the file's error state.
    if (F->File->error() != QFileDevice::NoError) FailJob("不能写入文档: " + US(F->File->errorString()));
    F->Dc->Dirty = true;
    ++FPageNumber;
}

void TPrinter::EndDoc()
{
    if (!FPrinting) throw EPrinter("打印机当前没有在打印");
    // The DC is unhooked before Drop destroys the painter and writer, so it never points at freed
    // objects.
    F->Dc->Painter = nullptr;
    F->Dc->Device = nullptr;
    F->Drop();
    QFile& file = *F->File;
    bool flushed = file.flush();
    if (!flushed || file.error() != QFileDevice::NoError) FailJob("不能写入文档: " + US(file.errorString()));
    file.close();
    // Text copied or searched in the document reads as printed; a map that
    // cannot be mended leaves the document as written.
    MendPdfTextMaps(F->Scratch, FTitle);
    if (!F->Target.isEmpty()) {
        // The finished file replaces the old one in one step.
        if (std::rename(QFile::encodeName(F->Scratch).constData(), QFile::encodeName(F->Target).constData()) != 0)
            FailJob("不能写入 " + US(F->Target) + ": " + SysErrorMessage(errno));
        // Cleared so the Discard below does not delete the renamed, finished file.
        F->Scratch.clear();
    } else {
        try {
            // The spooler receives the file during this call. Discard then deletes the scratch
            // copy whether the job was accepted or FailJob runs.
            PrintFileToQueue(US(F->Queue), US(F->Scratch), FTitle, FCopies);
        } catch (EPrinter& e) {
            FailJob(e.Message());
        }
    }
    F->Discard();
    FPrinting = false;
    FPageNumber = 0;
    Canvas();
}

void TPrinter::Abort()
{
    if (!FPrinting) throw EPrinter("打印机当前没有在打印");
    F->Dc->Painter = nullptr;
    F->Dc->Device = nullptr;
    F->Discard();
    FPrinting = false;
    FAborted = true;
    FPageNumber = 0;
    Canvas();
}

namespace {

// The spooler's client library is loaded when the first job goes to a queue:
// with what it pulls in (TLS, service discovery, authentication) it would
// otherwise be loaded on every start of the program.
struct TCupsApi {
    decltype(cupsGetNamedDest)* GetNamedDest;
    decltype(cupsGetOption)* GetOption;
    decltype(cupsFreeDests)* FreeDests;
    decltype(cupsAddOption)* AddOption;
    decltype(cupsFreeOptions)* FreeOptions;
    decltype(cupsPrintFile)* PrintFile;
    decltype(cupsLastErrorString)* LastErrorString;
};

const TCupsApi& Cups()
{
    // Both statics are created on the first call. If a lookup throws, the static is left
    // uninitialised and the next call tries again.
    static TSharedLibrary library("libcups.so.2");
    static const TCupsApi api = [] {
        try {
            return TCupsApi{library.Function<decltype(cupsGetNamedDest)>("cupsGetNamedDest"),
                            library.Function<decltype(cupsGetOption)>("cupsGetOption"),
                            library.Function<decltype(cupsFreeDests)>("cupsFreeDests"),
                            library.Function<decltype(cupsAddOption)>("cupsAddOption"),
                            library.Function<decltype(cupsFreeOptions)>("cupsFreeOptions"),
                            library.Function<decltype(cupsPrintFile)>("cupsPrintFile"),
                            library.Function<decltype(cupsLastErrorString)>("cupsLastErrorString")};
        } catch (const ESharedLibraryError& e) {
            // A missing symbol becomes EPrinter, so callers only have to handle printer errors.
            throw EPrinter(e.what());
        }
    }();
    return api;
}

// A stopped queue takes a job and holds it: the job would look printed while
// nothing comes out, so it is refused here with the spooler's reason. A
// queue that takes no jobs at all is refused by the spooler itself.
void CheckQueueRuns(const TCupsApi& cups, const std::string& queue)
{
    cups_dest_t* dest = cups.GetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    // An unknown queue is not refused here; cupsPrintFile then fails and reports it.
    if (!dest) return;
    const char* state = cups.GetOption("printer-state", dest->num_options, dest->options);
    std::string why;
    if (state && std::atoi(state) == IPP_PSTATE_STOPPED) {
        const char* message = cups.GetOption("printer-state-message", dest->num_options, dest->options);
        const char* reasons = cups.GetOption("printer-state-reasons", dest->num_options, dest->options);
        // The reason shown is the state message if it is present, otherwise the reason keywords,
        // otherwise a fixed fallback.
        why = message && *message ? message : reasons && *reasons ? reasons : "已停止";
    }
    // The destination is freed before the throw so the error path does not leak it.
    cups.FreeDests(1, dest);
    if (!why.empty()) throw EPrinter("打印机 " + queue + " 已停止: " + why);
}

}  // namespace

static void CheckQueueRuns(const std::string& queue) { CheckQueueRuns(Cups(), queue); }

void PrintFileToQueue(const std::string& queue, const std::string& fileName, const std::string& title,
                      int copies, bool raw)
{
    const TCupsApi& cups = Cups();
    // The check runs again at submit time because the queue may have stopped since BeginDoc.
    CheckQueueRuns(cups, queue);
    cups_option_t* options = nullptr;
    int n = 0;
    std::string c = std::to_string(std::clamp(copies, 1, 999));
    // cupsAddOption returns the new option count and may reallocate options, so both are carried
    // forward.
    n = cups.AddOption("copies", c.c_str(), n, &options);
    if (raw) n = cups.AddOption("raw", "true", n, &options);
    int job = cups.PrintFile(queue.c_str(), fileName.c_str(), title.c_str(), n, options);
    cups.FreeOptions(n, options);
    // cupsPrintFile returns a positive job id on success and 0 on failure.
    if (job <= 0) {
        const char* why = cups.LastErrorString();
        throw EPrinter("打印机 " + queue + " 拒绝了打印作业: " + (why && *why ? why : "未知错误"));
    }
}

static std::unique_ptr<TPrinter>& ThePrinter()
{
    // The holder is heap-allocated and never freed, so it has no destructor to run at program
    // exit.
    static auto* p = new std::unique_ptr<TPrinter>();
    return *p;
}

TPrinter* Printer()
{
    auto& p = ThePrinter();
    // The printer is created on first use, and again after SetPrinter is given a null pointer.
    if (!p) p = std::make_unique<TPrinter>();
    return p.get();
}

TPrinter* SetPrinter(std::unique_ptr<TPrinter> printer)
{
    // The previous printer is destroyed here, and any job it had open is discarded.
    ThePrinter() = std::move(printer);
    return Printer();
}

// ---- dialogs --------------------------------------------------------------------------

static TPrintDialogData DialogData(TPrinter* p)
{
    TPrintDialogData d;
    for (int i = 0; i < p->Printers()->Count(); ++i) d.Printers.push_back(p->Printers()->Strings(i));
    d.PrinterIndex = p->PrinterIndex();
    for (auto& paper : p->Papers()) d.Papers.push_back({paper.Number, paper.Name});
    d.PaperSize = p->PaperSize();
    d.Landscape = p->Orientation() == poLandscape;
    d.Copies = p->Copies();
    d.Collate = p->Collate();
    return d;
}

// The printer first: a new printer brings its own defaults, which the
// dialog's sheet then overrides.
static void TakeSheet(TPrinter* p, const TPrintDialogData& d)
{
    // A changed printer loads its own defaults, and those would overwrite paper and orientation if
    // they were set first.
    if (d.PrinterIndex != p->PrinterIndex()) p->SetPrinterIndex(d.PrinterIndex);
    p->SetOrientation(d.Landscape ? poLandscape : poPortrait);
    // A paper code the new printer does not list makes SetPaperSize throw EPrinter.
    if (d.PaperSize > 0 && d.PaperSize != p->PaperSize()) p->SetPaperSize(d.PaperSize);
}

bool TPrintDialog::Execute()
{
    TPrinter* p = Printer();
    TPrintDialogData d = DialogData(p);
    d.Copies = Copies;
    d.Collate = Collate;
    d.FromPage = FromPage;
    d.ToPage = ToPage;
    d.MinPage = MinPage;
    d.MaxPage = MaxPage;
    d.PrintRange = PrintRange;
    d.PrintToFile = PrintToFile;
    d.AllowPageNums = Options.Contains(poPageNums);
    d.AllowSelection = Options.Contains(poSelection);
    d.AllowPrintToFile = Options.Contains(poPrintToFile) && !Options.Contains(poDisablePrintToFile);
    if (!HostServices().PrintDialog(d)) return false;
    // An out-of-range choice cancels the dialog and changes nothing.
    if (d.PrinterIndex < 0 || d.PrinterIndex >= p->Printers()->Count()) return false;
    TakeSheet(p, d);
    Copies = std::clamp(d.Copies, 1, 999);
    Collate = d.Collate;
    PrintRange = d.PrintRange;
    if (PrintRange == prPageNums) {
        // Pages outside what the caller allows are brought inside it.
        int lo = MinPage, hi = MaxPage > 0 ? MaxPage : std::max(d.FromPage, d.ToPage);
        FromPage = std::clamp(std::min(d.FromPage, d.ToPage), lo, std::max(lo, hi));
        ToPage = std::clamp(std::max(d.FromPage, d.ToPage), lo, std::max(lo, hi));
    }
    PrintToFile = d.PrintToFile;
    // The dialog's copies and collation are pushed to the printer so the next job uses them.
    p->SetCopies(Copies);
    p->SetCollate(Collate);
    return true;
}

bool TPrinterSetupDialog::Execute()
{
    TPrinter* p = Printer();
    TPrintDialogData d = DialogData(p);
    if (!HostServices().PrinterSetupDialog(d)) return false;
    if (d.PrinterIndex < 0 || d.PrinterIndex >= p->Printers()->Count()) return false;
    TakeSheet(p, d);
    return true;
}

bool TPrinter::ExecuteSetupDialog()
{
    TPrinterSetupDialog dlg;
    return dlg.Execute();
}
