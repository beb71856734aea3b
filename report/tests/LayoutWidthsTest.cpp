// A layout whose memos were sized to the widths of the faces it names (as
// laid out where those faces are installed) keeps each text on one line:
// in the preview, and in the PDF as a reader extracts it, drawn in the
// faces drawing used.
#include "ExportTestSupport.h"
#include "Graphics.h"
#include "GuiTesting.h"
#include "frxDrawText.h"
#include "frxExportPDF.h"
#include "frxPreviewPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace exporttest;

namespace {

struct TFitted {
    const char* Face;
    int Size;          // points
    const char* Text;
    double Ems;        // the text's width in the named face, from its published widths
    const char* Embedded;   // the face the PDF embeds for it
};

// Each memo is as wide as its text in the named face plus the memo's two
// gaps and two pixels: a face 14 % wider (what these names used to be drawn
// with) breaks the first ones.
const TFitted kFitted[] = {
    {"Arial", 10, "2024-01-08", 8 * 0.556 + 2 * 0.333, "LiberationSans"},
    {"Arial", 10, "13900000000 ABCxyz", 11 * 0.556 + 0.278 + 2 * 0.667 + 0.722 + 3 * 0.5, "LiberationSans"},
    {"Times New Roman", 10, "2024-01-08 13900000000", 19 * 0.5 + 2 * 0.333 + 0.25, "LiberationSerif"},
    {"Courier New", 10, "2024-01-08 139", 14 * 0.6, "LiberationMono"},
    {"宋体", 9, "13900000000 13900000000", 23 * 0.5, "NotoSansMonoCJK"},
    {"宋体", 9, "打印日期: 2024-01-08", 4 + 16 * 0.5, "NotoSansMonoCJK"},
};

TEST(LayoutWidths, TextsSizedToTheNamedFacesStayOnOneLine)
{
    TScratch dir("widths");
    TExportReport r;
    TfrxReportPage* page = r.AddPage();
    double top = 0;
    for (const TFitted& f : kFitted) {
        const double px = f.Size * 96.0 / 72;
        TfrxMemoView* m = r.AddMemo(page, 0, top, std::ceil(f.Ems * px) + 2 * 2 + 2, 20, f.Text);
        m->Font()->SetName(f.Face);
        m->Font()->SetSize(f.Size);
        top += 30;
    }
    r.Prepare();
    auto* pages = dynamic_cast<TfrxPreviewPages*>(r.Report->PreviewPages());
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->Count(), 1);

    // The preview shows each text whole on one line.
    std::vector<std::string> shown;
    for (TfrxComponent* c : pages->GetPage(0)->AllObjects())
        if (auto* m = DynamicCast<TfrxCustomMemoView>(c)) shown.push_back(m->ShownText().Text());
    ASSERT_EQ(shown.size(), std::size(kFitted));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], kFitted[i].Text) << kFitted[i].Face;

    TBitmap preview(420, 240);
    preview.SetPixelFormat(pf24bit);
    preview.Canvas()->Brush()->SetColor(clWhite);
    preview.Canvas()->FillRect(Rect(0, 0, 420, 240));
    pages->DrawPage(0, preview.Canvas(), 1, 1, 0, 0);
    preview.FinishDrawing();
    GuiTest::SavePng(&preview, "layout-widths-preview.png");

    // So does the PDF, in the faces drawing took.
    TfrxPDFExport pdf;
    pdf.ShowDialog = false;
    pdf.FileName = dir.Dir + "widths.pdf";
    ASSERT_TRUE(r.Report->Export(&pdf));
    const std::string text = RunTool("pdftotext -layout '" + pdf.FileName + "' - 2>&1");
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        const size_t first = line.find_first_not_of(" \f");
        if (first != std::string::npos) lines.push_back(line.substr(first, line.find_last_not_of(' ') - first + 1));
    }
    for (const TFitted& f : kFitted)
        EXPECT_NE(std::find(lines.begin(), lines.end(), f.Text), lines.end()) << f.Text << "\n" << text;
    const std::string fonts = RunTool("pdffonts '" + pdf.FileName + "' 2>&1");
    for (const TFitted& f : kFitted) EXPECT_NE(fonts.find(f.Embedded), std::string::npos) << fonts;
    RunTool("pdftoppm -r 96 -png -f 1 -l 1 '" + pdf.FileName + "' '" + dir.Dir + "widths'");
    GuiTest::KeepFile(dir.Dir + "widths-1.png");
}

}  // namespace
