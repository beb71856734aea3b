// Dot-matrix pages as layouts bring them: the paper snaps to whole
// character cells however its size is set, and objects that follow the
// page's font take its printer style, also those a layout makes while it
// loads; in the layout as loaded and on the prepared page.
#include "Streams.h"
#include "StringLists.h"
#include "frxDMPClass.h"
#include "frxPreviewPages.h"

#include <gtest/gtest.h>

#include <string>

// Named, not anonymous: the file may be compiled in one batch with others.
namespace dotmatrixpagetest {

// Cells of 9.6 x 17 pixels, 3.77953 pixels a millimetre.
double CellsToMmX(int cells) { return cells * 9.6 / 3.77953; }
double CellsToMmY(int lines) { return lines * 17 / 3.77953; }

std::string Layout(const std::string& pageAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Name=\"\" DotMatrixReport=\"True\">"
           "<TfrxDMPPage Name=\"Page1\"" + pageAttributes + ">"
           "<TfrxReportTitle Name=\"ReportTitle1\" Top=\"0\" Height=\"51\" Width=\"700\">"
           "<TfrxDMPMemoView Name=\"Follows\" Left=\"0\" Top=\"0\" Width=\"192\" Height=\"17\" Memo.Text=\"ABC\"/>"
           "<TfrxDMPMemoView Name=\"Own\" Left=\"0\" Top=\"17\" Width=\"192\" Height=\"17\" FontStyle=\"2\" "
           "ParentFont=\"False\" Memo.Text=\"DEF\"/>"
           "<TfrxDMPLineView Name=\"Rule\" Left=\"0\" Top=\"34\" Width=\"192\" Height=\"0\"/>"
           "</TfrxReportTitle></TfrxDMPPage></TfrxReport>";
}

struct TLoaded {
    explicit TLoaded(const std::string& pageAttributes)
    {
        Report.EngineOptions()->SilentMode = true;
        TStringStream s(Layout(pageAttributes));
        Report.LoadFromStream(&s);
    }
    TfrxDMPPage* Page() { return DynamicCast<TfrxDMPPage>(Report.FindObject("Page1")); }
    TfrxReport Report{nullptr};
};

TEST(DotMatrixPage, PaperSnapsToWholeCellsHoweverItIsSet)
{
    struct Case {
        const char* What;
        std::string Attributes;
        int Cells;
        double HeightMm;
        int PaperSize;
    } cases[] = {
        // 210 x 297 mm: 82.68 cells round to 83, 66.03 lines to 66.
        {"A4 by its sizes and number", " PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\"", 83,
         CellsToMmY(66), 9},
        {"A4 by its number alone", " PaperSize=\"9\"", 83, CellsToMmY(66), 9},
        {"a custom paper", " PaperWidth=\"100\" PaperHeight=\"50\" PaperSize=\"256\"", 39, CellsToMmY(11), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TLoaded l(c.Attributes);
        ASSERT_EQ(l.Report.Errors()->Count(), 0) << l.Report.Errors()->Text();
        TfrxDMPPage* page = l.Page();
        ASSERT_NE(page, nullptr);
        EXPECT_NEAR(page->PaperWidth(), CellsToMmX(c.Cells), 1e-4);
        EXPECT_NEAR(page->PaperHeight(), c.HeightMm, 1e-4);
        EXPECT_EQ(page->PaperSize(), c.PaperSize);
        EXPECT_NEAR(page->Width(), c.Cells * 9.6, 1);
        EXPECT_NEAR(page->Height(), c.HeightMm * 3.77953, 1);
        ASSERT_TRUE(l.Report.PrepareReport()) << l.Report.Errors()->Text();
        TfrxReportPage* prepared = static_cast<TfrxPreviewPages*>(l.Report.PreviewPages())->GetPage(0);
        ASSERT_NE(prepared, nullptr);
        EXPECT_NEAR(prepared->PaperWidth(), CellsToMmX(c.Cells), 1e-4);
        EXPECT_NEAR(prepared->PaperHeight(), c.HeightMm, 1e-4);
    }
    // The figures an operator reads for A4.
    TLoaded a4(" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\"");
    EXPECT_NEAR(a4.Page()->PaperWidth(), 210.820, 1e-3);
    EXPECT_NEAR(a4.Page()->PaperHeight(), 296.862, 1e-3);
    // A new page's defaults still cut A4 down to 82 cells and 66 lines.
    TfrxReport report;
    auto* fresh = new TfrxDMPPage(&report);
    fresh->SetDefaults();
    EXPECT_NEAR(fresh->PaperWidth(), CellsToMmX(82), 1e-4);
    EXPECT_NEAR(fresh->PaperHeight(), CellsToMmY(66), 1e-4);
}

TEST(DotMatrixPage, ObjectsFollowingThePageTakeItsStyleAsTheLayoutLoads)
{
    struct Case {
        const char* What;
        std::string Attributes;
        TfrxDMPFontStyles Page;
    } cases[] = {
        {"a bold page", " FontStyle=\"1\"", TfrxDMPFontStyles{fsxBold}},
        {"a bold underlined page", " FontStyle=\"5\"", TfrxDMPFontStyles{fsxBold, fsxUnderline}},
        {"a plain page", "", TfrxDMPFontStyles{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TLoaded l(c.Attributes);
        ASSERT_EQ(l.Report.Errors()->Count(), 0) << l.Report.Errors()->Text();
        auto check = [&](TfrxComponent* root, const char* where) {
            SCOPED_TRACE(where);
            auto* follows = DynamicCast<TfrxDMPMemoView>(root->FindObject("Follows"));
            auto* own = DynamicCast<TfrxDMPMemoView>(root->FindObject("Own"));
            auto* rule = DynamicCast<TfrxDMPLineView>(root->FindObject("Rule"));
            ASSERT_TRUE(follows && own && rule);
            EXPECT_EQ(follows->FontStyle(), c.Page);
            EXPECT_EQ(bool(follows->Font()->Style() & TfrxFont::Bold), c.Page.Contains(fsxBold));
            EXPECT_EQ(bool(follows->Font()->Style() & TfrxFont::Underline), c.Page.Contains(fsxUnderline));
            EXPECT_EQ(rule->FontStyle(), c.Page);
            // Its own style, italic, whatever the page's.
            EXPECT_EQ(own->FontStyle(), TfrxDMPFontStyles{fsxItalic});
            EXPECT_EQ(own->Font()->Style(), TfrxFont::Italic);
            EXPECT_EQ(follows->Font()->Name(), "Courier New");
        };
        check(&l.Report, "as loaded");
        ASSERT_TRUE(l.Report.PrepareReport()) << l.Report.Errors()->Text();
        TfrxReportPage* prepared = static_cast<TfrxPreviewPages*>(l.Report.PreviewPages())->GetPage(0);
        ASSERT_NE(prepared, nullptr);
        check(prepared, "prepared");
    }
}

}  // namespace dotmatrixpagetest
