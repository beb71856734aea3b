// The prepared-report file, drawing a prepared page, printing and the
// printer list.
#include "EngineFixture.h"
#include "ExportTestSupport.h"

#include "Graphics.h"
#include "GuiTesting.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include "frxDrawText.h"
#include "frxExportPDF.h"
#include "frxPrinter.h"
#include "frxUtils.h"
#include "frxXML.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

using namespace enginetest;

// A six-student report is prepared with one 400-pixel row per student, saved, and loaded into a
// second fixture. The dump, anchors and outline must come back equal, and the saved sections must
// keep their order.
TEST(PreparedPages, FileRoundTripKeepsPagesOutlineAndAnchors)
{
    TReportFixture f;
    f.Data.push_back(SixStudents());
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 400);
    md->SetDataSet(s);
    // Each row becomes an outline entry titled with the student's name, which is why the reloaded
    // outline counts six items at its root.
    md->OutlineText = "s.\"Name\"";
    f.AddMemo(md, "Name", 0, 0, 200, 18, "[s.\"Name\"] 第 [Page#] 页");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    // The anchor is added after the run, so the file must carry anchors the engine did not make.
    // It is looked up later with a different case.
    f.Pages()->AddAnchor("end");
    const std::string before = f.Dump();
    // More than two pages are needed so that at least one page falls under the deferred marker
    // checked below.
    ASSERT_GT(f.Pages()->Count(), 2);

    TMemoryStream ms;
    f.Pages()->SaveToStream(&ms);
    std::string bytes(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
    EXPECT_NE(bytes.find("<preparedreport>"), std::string::npos);
    EXPECT_NE(bytes.find(" ld=\"0\""), std::string::npos);   // the third page on is deferred
    // Taken together, these comparisons fix the section order as previewpages, outline, anchors,
    // report, sourcepages, dictionary.
    EXPECT_LT(bytes.find("<previewpages"), bytes.find("<outline"));
    EXPECT_LT(bytes.find("<outline"), bytes.find("<sourcepages"));
    EXPECT_LT(bytes.find("<outline"), bytes.find("<anchors"));
    EXPECT_LT(bytes.find("<anchors"), bytes.find("<report"));
    EXPECT_LT(bytes.find("<report"), bytes.find("<sourcepages"));
    EXPECT_LT(bytes.find("<sourcepages"), bytes.find("<dictionary"));
    // The first memo is stored under the short name "m1", which the dictionary resolves.
    EXPECT_NE(bytes.find("<m1 "), std::string::npos);
    EXPECT_NE(bytes.find("<m1 name=\"Page0.Name\""), std::string::npos);

    // A separate fixture loads the bytes, so the equal dump cannot come from anything left in
    // memory by the first one.
    TReportFixture g;
    ms.SetPosition(0);
    g.Pages()->LoadFromStream(&ms);
    EXPECT_EQ(g.Dump(), before);
    // The anchor saved as "end" is found as "END", so the lookup ignores case.
    EXPECT_EQ(g.Pages()->GetAnchorPage("END"), f.Pages()->GetAnchorPage("end"));
    // A name no anchor has yields page 1 rather than an error or a negative number.
    EXPECT_EQ(g.Pages()->GetAnchorPage("nothing"), 1);
    // The outline's current level is moved to the root before counting; the six student rows are
    // entries at that level.
    g.Pages()->Outline()->LevelRoot();
    EXPECT_EQ(g.Pages()->Outline()->Count(), 6);
    std::string text;
    int page = -1, top = -1;
    // Item 2 is the third row. With two rows per page, rows 0 and 1 sit on page 0 and row 2 on
    // page 1.
    g.Pages()->Outline()->GetItem(2, text, page, top);
    EXPECT_EQ(text, "张三");
    EXPECT_EQ(page, 1);   // two 400-pixel rows fit a page
}

// Three inputs are tried: bytes that are not XML, XML with another root, and a prepared file whose
// page holds an unknown tag. Loading may throw, and then no page may remain; or it may succeed,
// and then every counted page must be retrievable.
TEST(PreparedPages, BrokenFilesAreRefusedAndLeaveNoPages)
{
    for (const std::string bytes : {std::string("not xml"), std::string("<?xml version=\"1.0\"?><other/>"),
                                    std::string("<?xml version=\"1.0\"?><preparedreport><previewpages>"
                                                "<page0><zz1 l=\"1\"/></page0></previewpages></preparedreport>")}) {
        TReportFixture f;
        TMemoryStream ms;
        // The stream is rewound after writing because loading reads from the current position,
        // which would otherwise be at the end.
        ms.Write(bytes.data(), int64_t(bytes.size()));
        ms.SetPosition(0);
        try {
            f.Pages()->LoadFromStream(&ms);
            // A file whose objects name nothing known loads as empty pages.
            for (int i = 0; i < f.Pages()->Count(); ++i) EXPECT_TRUE(f.Pages()->GetPage(i));
        } catch (const std::exception&) {
            EXPECT_EQ(f.Pages()->Count(), 0);
        }
    }
}

// A long Chinese notice in a 260-pixel memo must wrap onto several lines. Its <b> tag is read as
// styling because HTML tags are allowed, and its frame is drawn.
TEST(PreparedPages, DrawsAPageWithWrappedChineseText)
{
    TReportFixture f;
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 200);
    TfrxMemoView* m = f.AddMemo(title, "Notice", 20, 20, 260, 120,
                                "驾校学员须知：学员应按时参加培训，遵守教练员的指导，爱护教练车辆，"
                                "注意安全。<b>考试前</b>请携带身份证。");
    m->AllowHTMLTags = true;
    m->Frame()->Typ = TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom};
    m->Font()->SetName("宋体");
    m->Font()->SetSize(12);
    // Without this the font set above could be replaced by the band's, and the measured wrapping
    // would not match the 12-point font.
    m->SetParentFont(false);
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    TBitmap bmp(400, 260);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, 400, 260));
    // Shifting the drawing by minus the 10 mm margin in report pixels puts the printable corner at
    // bitmap 0,0, so the memo's 20,20 lands at 20,20 in the bitmap.
    f.Pages()->DrawPage(0, bmp.Canvas(), 1, 1, -10 * fr01cm, -10 * fr01cm);   // the page's margins
    GuiTest::SavePng(&bmp, std::string(QZ_BINARY_DIR) + "/report_chinese_memo.png");
    // Dark pixels inside the memo on more than one text line: the text wrapped.
    auto darkRows = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 24; x < 276; ++x)
                if ((ColorToRGB(bmp.Canvas()->Pixels(x, y)) & 0xFF) < 100) {
                    ++n;
                    break;
                }
        return n;
    };
    // The first text line lies in rows 22 to 39 and the second in rows 42 to 59. Dark rows in both
    // bands mean the text went onto a second line.
    EXPECT_GT(darkRows(22, 40), 3);
    EXPECT_GT(darkRows(42, 60), 3);
    // The frame: left edge of the memo drawn.
    EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(20, 80)) & 0xFFFFFF, 0u);
}

// The page's two-halves picture is stretched over the printable area: lime on the left, yellow on
// the right. A red memo must cover it where the two overlap.
TEST(PreparedPages, DrawsThePageBackgroundPictureUnderTheObjects)
{
    TReportFixture f;
    f.Page->BackPicture()->SetData(exporttest::TwoHalvesPicture());
    auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 60);
    TfrxMemoView* m = f.AddMemo(title, "Name", 20, 20, 100, 20, "");
    m->Color = clRed;
    // The design page is rebuilt by the preparation: its sizes are read first.
    const double printableW = (f.Page->PaperWidth() - f.Page->LeftMargin - f.Page->RightMargin) * fr01cm;
    const double left = f.Page->LeftMargin * fr01cm, top = f.Page->TopMargin * fr01cm;
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    // One extra pixel of width keeps the printable area's last column inside the bitmap.
    TBitmap bmp(int(printableW) + 1, 200);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, bmp.Width(), 200));
    // The negative margins move the printable area's top-left corner to bitmap 0,0, so picture
    // coordinates start at the bitmap's edge.
    f.Pages()->DrawPage(0, bmp.Canvas(), 1, 1, -left, -top);
    GuiTest::SavePng(&bmp, "report_page_background.png");
    TCanvas* c = bmp.Canvas();
    // Stretched over the printable area: its left half and its right half;
    // the memo drawn over it.
    EXPECT_EQ(ColorToRGB(c->Pixels(10, 150)), ColorToRGB(clLime));
    EXPECT_EQ(ColorToRGB(c->Pixels(int(printableW) - 10, 150)), ColorToRGB(clYellow));
    // 60,30 lies inside the memo at 20..120 by 20..40, so the memo's red must cover the picture
    // there.
    EXPECT_EQ(ColorToRGB(c->Pixels(60, 30)), ColorToRGB(clRed));
}

// A layout of two pages: each prepared page is drawn on its own design
// page's paper, margins and colour (the second used to take the first's).
TEST(PreparedPages, EachPageKeepsItsOwnDesignPage)
{
    // The first page is aqua and portrait. The second is landscape with a 25 mm left margin and no
    // colour. Each prepared page must report its own design page's values.
    TReportFixture f;
    f.Page->SetColor(clAqua);
    f.AddMemo(f.AddBand<TfrxReportTitle>(f.Page, "Title1", 0, 40), "One", 0, 0, 100, 20, "one");
    TfrxReportPage* second = f.AddPage();
    second->SetOrientation(frxEnums::poLandscape);
    second->LeftMargin = 25;
    f.AddMemo(f.AddBand<TfrxReportTitle>(second, "Title2", 0, 40), "Two", 0, 0, 100, 20, "two");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    ASSERT_EQ(f.Pages()->Count(), 2);
    TfrxReportPage* p1 = f.Pages()->GetPage(0);
    EXPECT_EQ(p1->Color(), clAqua);
    EXPECT_EQ(p1->Orientation(), frxEnums::poPortrait);
    TfrxReportPage* p2 = f.Pages()->GetPage(1);
    // A design page whose colour was never set gives clNone, not the first page's aqua.
    EXPECT_EQ(p2->Color(), clNone);
    EXPECT_EQ(p2->Orientation(), frxEnums::poLandscape);
    EXPECT_DOUBLE_EQ(p2->LeftMargin, 25);
    // The landscape page's size must be wider than it is tall.
    EXPECT_GT(f.Pages()->GetPageSize(1).cx, f.Pages()->GetPageSize(1).cy);
}

// A 50-pixel-wide area forces 160 Chinese characters onto many lines. Joining the lines must give
// the text back byte for byte, with every line valid UTF-8 and no hyphen added.
TEST(TextLayout, NeverSplitsACharacterAndHasNoLengthLimit)
{
    TfrxDrawText d;
    TfrxFont font;
    font.SetName("宋体");
    font.SetSize(10);
    d.ApplyFont(&font);
    // The first flag turns word wrap on and the second turns tags off, as TLayoutFixture passes
    // them.
    d.SetLayoutOptions(true, false, 0, true, false);
    d.SetSpacing(2, 0, 0);
    TRect r = Rect(0, 0, 50, 1000);
    d.SetArea(r, r, 1, 1);
    std::string chinese;
    for (int i = 0; i < 40; ++i) chinese += "驾校学员";
    d.BuildLines({chinese});
    ASSERT_GT(d.LineCount(), 5);
    std::string joined;
    for (int i = 0; i < d.LineCount(); ++i) {
        std::string line = d.Line(i);
        EXPECT_TRUE(IsValidUtf8(line)) << i;
        EXPECT_EQ(line.find('-'), std::string::npos);   // no hyphen between halves of a character
        joined += line;
    }
    // An exact match shows that no character was split, dropped, repeated or padded at a break.
    EXPECT_EQ(joined, chinese);
    // A paragraph far beyond 4,096 characters and a word beyond 255.
    std::string longWord(6000, 'x');
    // Two 6000-character words with one blank between them must still be laid out across many
    // lines instead of being cut off at a fixed length.
    d.BuildLines({longWord + " " + longWord});
    EXPECT_GT(d.LineCount(), 10);
    // A malformed colour in data text stays text.
    d.SetLayoutOptions(true, true, 0, false, false);
    d.BuildLines({"<font color=\"#ZZ\">a</font>"});
    // "#GG0000" is not hexadecimal, so the whole tag is kept as text instead of being stripped.
    EXPECT_EQ(d.StripTags("<font color=\"#GG0000\">x"), "<font color=\"#GG0000\">x");
    TBitmap bmp(100, 100);
    EXPECT_NO_THROW(d.DrawLines(bmp.Canvas(), frxClass::haLeft, frxClass::vaTop));
}

// The area is exactly four line steps high, so only four of the ten lines fit. The fifth line
// opens bold and italic and never closes them.
TEST(TextLayout, TagsAndOverflow)
{
    TfrxDrawText d;
    TfrxFont font;
    d.ApplyFont(&font);
    d.SetLayoutOptions(true, true, 0, false, false);
    d.SetSpacing(2, 0, 0);
    TRect r = Rect(0, 0, 1000, int(d.LineStep() * 4));
    d.SetArea(r, r, 1, 1);
    std::vector<std::string> lines;
    for (int i = 1; i <= 10; ++i) lines.push_back(i == 5 ? "<b><i>line 5" : "line " + std::to_string(i));
    d.BuildLines(lines);
    ASSERT_EQ(d.LineCount(), 10);
    // The line's text excludes its tags, while its styling is kept in the tag list.
    EXPECT_EQ(d.Line(4), "line 5");
    // Style 3 is bold (1, as the <B> case below shows) combined with italic.
    EXPECT_EQ(d.Tags().Items(4)[0].CharStyle, 3);
    // The lines past the fourth are removed and returned as source text; afterwards only the four
    // that fit are left.
    std::string rest = d.TakeOverflow();
    EXPECT_EQ(d.LineCount(), 4);
    EXPECT_EQ(rest.rfind("<font color=\"#000000\"><i><b>line 5\r\nline 6", 0), 0u) << rest;
    // Tags that do not pair up stay as text.
    EXPECT_EQ(d.StripTags("<x>y</q>"), "<x>y</q>");
    // Tag names ignore case, so <B> is closed by </b>, and strike and sub are removed from the
    // shown text.
    EXPECT_EQ(d.StripTags("<B>bold</b> <strike>s</strike> <sub>2</sub>"), "bold s 2");
}

namespace {

// A renderer with a 10-point font laying text out into a rectangle of the given width.
struct TLayoutFixture {
    TfrxDrawText D;
    TfrxFont Font;
    // wordWrap and tags go straight to the renderer's first two layout flags. Spacing and the
    // 10-point font match the other tests.
    explicit TLayoutFixture(int width, bool wordWrap = true, bool tags = false)
    {
        Font.SetName("宋体");
        Font.SetSize(10);
        D.ApplyFont(&Font);
        D.SetLayoutOptions(wordWrap, tags, 0, false, false);
        D.SetSpacing(2, 0, 0);
        Area(width, 1);
    }
    // The layout rectangle stays width by 400 while the device rectangle grows with the scale.
    // Breaks are decided in layout units, so they do not change with zoom.
    void Area(int width, double scale)
    {
        TRect layout = Rect(0, 0, width, 400);
        TRect device = Rect(0, 0, int(width * scale), int(400 * scale));
        D.SetArea(layout, device, scale, scale);
    }
    std::vector<std::string> Lines() const { return D.LaidLines(); }
};

}  // namespace

// Covers empty paragraphs, a width too narrow for any character, turning wrap off, and zoom
// independence.
TEST(TextLayout, ParagraphsWrappingAndOverflow)
{
    using Lines = std::vector<std::string>;
    // An empty paragraph is a line of one blank in its place.
    TLayoutFixture a(400);
    // The empty middle paragraph becomes a line holding one blank, so the line count still matches
    // the paragraph count.
    a.D.BuildLines({"甲", "", "乙"});
    EXPECT_EQ(a.Lines(), (Lines{"甲", " ", "乙"}));
    // Everything fits: no overflow, the source stays whole.
    EXPECT_EQ(a.D.TakeOverflow(), "");
    EXPECT_EQ(a.D.LineCount(), 3);
    // When everything fits, taking the overflow leaves the source text whole, including its last
    // paragraph.
    EXPECT_NE(a.D.SourceText().find("乙"), std::string::npos);

    // A character wider than the whole width still takes a line of its own.
    TLayoutFixture narrow(1);
    narrow.D.BuildLines({"驾校W"});
    EXPECT_EQ(narrow.Lines(), (Lines{"驾", "校", "W"}));

    // Without word wrap a long paragraph stays one line.
    std::string longText;
    for (int i = 0; i < 50; ++i) longText += "学员 ";
    // Fifty words in 60 pixels stay on one line because wrap is off.
    TLayoutFixture nowrap(60, false);
    nowrap.D.BuildLines({longText});
    EXPECT_EQ(nowrap.D.LineCount(), 1);

    // The same breaks at any zoom: layout is done at one resolution.
    TLayoutFixture zoom(120);
    zoom.D.BuildLines({longText});
    const Lines atOne = zoom.Lines();
    ASSERT_GT(atOne.size(), 3u);
    for (double scale : {0.5, 1.5, 2.0, 3.7}) {
        // The same 120-pixel layout width at four device scales must produce the lines laid out at
        // scale 1.
        zoom.Area(120, scale);
        zoom.D.BuildLines({longText});
        EXPECT_EQ(zoom.Lines(), atOne) << scale;
    }
    // Words are not cut while a blank allows a break.
    for (const std::string& line : atOne) EXPECT_EQ(line.find("学员学"), std::string::npos) << line;
}

// A renderer keeps what it measured: measuring the same text in font after
// font (as the designer does paint after paint) must lay out and draw it as
// a renderer that never measured anything before does.
TEST(TextLayout, WhatWasMeasuredServesOnlyItsOwnFontAndText)
{
    std::string para;
    for (int i = 0; i < 6; ++i) para += "驾校学员 Wm";
    struct Case {
        int Size;
        int Style;
        std::string Text;
    } cases[] = {
        {10, 0, para}, {20, TfrxFont::Bold, para}, {11, TfrxFont::Bold, para}, {10, 0, para},
        {10, 0, "<b>驾校</b>学员 <i>Wm</i> " + para}, {10, 0, para},
    };
    // The lines, each character's left position, and the bitmap's saved bytes together cover
    // layout, placement and drawing.
    struct Result {
        std::vector<std::string> Lines;
        std::vector<std::vector<double>> Lefts;
        std::string Pixels;
        bool operator==(const Result&) const = default;
    };
    auto lay = [](TfrxDrawText& d, const Case& k) {
        TfrxFont font;
        font.SetName("宋体");
        font.SetSize(k.Size);
        font.SetStyle(k.Style);
        d.ApplyFont(&font);
        d.SetLayoutOptions(true, true, 0, false, false);
        d.SetSpacing(2, 0, 0);
        // A 150-pixel layout drawn onto a 225-pixel device gives a scale of 1.5, so device-size
        // measurements cannot stand in for layout ones.
        const TRect layout = Rect(0, 0, 150, 400), device = Rect(0, 0, 225, 600);
        d.SetArea(layout, device, 1.5, 1.5);
        d.BuildLines({k.Text});
        Result r;
        r.Lines = d.LaidLines();
        for (const TfrxShownLine& l : d.ShownText(frxClass::haLeft, frxClass::vaTop).Lines) r.Lefts.push_back(l.CharLeft);
        TBitmap b(225, 600);
        b.Canvas()->Font()->SetName("宋体");
        b.Canvas()->Font()->SetHeight(-k.Size * 2);
        b.Canvas()->Font()->SetStyle(k.Style & TfrxFont::Bold ? TFontStyles{fsBold} : TFontStyles{});
        // Block alignment spreads the characters by their measured widths, so stale widths would
        // show in the pixels.
        d.DrawLines(b.Canvas(), frxClass::haBlock, frxClass::vaTop);
        TMemoryStream ms;
        b.SaveToStream(&ms);
        r.Pixels.assign(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
        return r;
    };
    TfrxDrawText reused;
    std::vector<Result> results;
    for (size_t i = 0; i < std::size(cases); ++i) {
        TfrxDrawText fresh;
        results.push_back(lay(reused, cases[i]));
        // Each case is compared against a renderer that has measured nothing before.
        EXPECT_TRUE(results.back() == lay(fresh, cases[i])) << i;
    }
    // The fonts do lay the text out differently, or the above would prove nothing.
    EXPECT_NE(results[0].Lines, results[1].Lines);
    EXPECT_NE(results[0].Lefts, results[2].Lefts);
}

// Each tagged text must be laid out as one line with the expected shown text, and with the colour
// and style of its first character.
TEST(TextLayout, ColourAndStyleTags)
{
    struct Case {
        const char* Text;
        const char* Shown;
        // The hex "#FF0000" is red given as RGB, and it is stored as TColor 0x0000FF, whose low
        // byte holds red.
        TColor Colour;   // of the first character shown
        int Style;
    } cases[] = {
        {"<font color=\"#FF0000\">红</font>", "红", TColor(0x0000FF), 0},
        {"<font color=red>红</font>", "红", clRed, 0},
        {"<font color=nosuch>x</font>", "<font color=nosuch>x", clBlack, 0},
        {"<B>粗</b>", "粗", clBlack, 1},
        {"<x>y</q>", "<x>y</q>", clBlack, 0},
        {"<strike>s</strike><u>u</u>", "su", clBlack, 8},
    };
    // An unknown colour name or an unpaired tag is kept as text in black. Strike gives the first
    // character style 8.
    for (const auto& c : cases) {
        TLayoutFixture f(1000, true, true);
        f.D.BuildLines({c.Text});
        ASSERT_EQ(f.D.LineCount(), 1) << c.Text;
        EXPECT_EQ(f.D.Line(0), c.Shown) << c.Text;
        ASSERT_FALSE(f.D.Tags().Items(0).empty()) << c.Text;
        EXPECT_EQ(f.D.Tags().Items(0)[0].CharColor, c.Colour) << c.Text;
        EXPECT_EQ(f.D.Tags().Items(0)[0].CharStyle, c.Style) << c.Text;
    }
    // A subscript shrinks the text to two thirds and lowers it.
    TLayoutFixture f(1000, true, true);
    f.D.BuildLines({"H<sub>2</sub>O"});
    ASSERT_EQ(f.D.Line(0), "H2O");
    // Two thirds of the 10-point size is 6.67, which becomes 7. Lowered marks the subscript, and
    // the O after it returns to 10.
    EXPECT_EQ(f.D.Tags().Items(0)[1].CharSize, 7);
    EXPECT_EQ(f.D.Tags().Items(0)[1].Lowered, 1);
    EXPECT_EQ(f.D.Tags().Items(0)[2].CharSize, 10);
}

// With an empty source only the virtual printer is listed. Settings applied to it, a second source
// with an unmatched default, and a default matched regardless of case are then checked.
TEST(Printers, VirtualPrinterAndDefaultFallback)
{
    frxPrinter::SetPrinterSource({});
    TfrxPrinters& p = Printers();
    ASSERT_EQ(p.Count(), 1);
    EXPECT_FALSE(p.HasPhysicalPrinters());
    TfrxCustomPrinter* v = p.Printer();
    // Paper 9 with orientation 1 gives 297 by 210 and a 5 mm left margin.
    v->ApplyViewSettings(9, 1, 0, 0);
    EXPECT_DOUBLE_EQ(v->PaperWidth, 297);
    EXPECT_DOUBLE_EQ(v->PaperHeight, 210);
    EXPECT_DOUBLE_EQ(v->LeftMargin, 5);
    // Paper 256 takes the width and height passed in, here 100 by 50.
    v->ApplyViewSettings(256, 0, 100, 50);
    EXPECT_DOUBLE_EQ(v->PaperWidth, 100);
    // An unknown paper name maps to 256 and an unknown bin name to 7.
    EXPECT_EQ(v->PaperNumberOf("no such paper"), 256);
    EXPECT_EQ(v->BinNumberOf("no such bin"), 7);
    EXPECT_EQ(frxPrinter::PaperInfos().size(), 66u);

    // A default name that matches no printer leaves the first one current.
    frxPrinter::SetPrinterSource({[] {
                                      std::vector<std::unique_ptr<TfrxCustomPrinter>> r;
                                      r.push_back(std::make_unique<TfrxVirtualPrinter>("甲", ""));
                                      r.push_back(std::make_unique<TfrxVirtualPrinter>("乙", ""));
                                      return r;
                                  },
                                  [] { return std::string("gone,winspool"); }});
    EXPECT_EQ(p.PrinterIndex(), 0);
    EXPECT_EQ(p.Printer()->Name(), "甲");
    frxPrinter::SetPrinterSource({[] {
                                      std::vector<std::unique_ptr<TfrxCustomPrinter>> r;
                                      r.push_back(std::make_unique<TfrxVirtualPrinter>("甲", ""));
                                      r.push_back(std::make_unique<TfrxVirtualPrinter>("Office", ""));
                                      return r;
                                  },
                                  [] { return std::string("OFFICE"); }});
    // "OFFICE" selects "Office", so the default name is matched without regard to case.
    EXPECT_EQ(p.PrinterIndex(), 1);
    // The platform source is restored so later tests see the real printer list.
    frxPrinter::SetPrinterSource(frxPrinter::PlatformPrinterSource());
}

namespace {

using exporttest::RunTool;

// Reads the number after "Pages:" in pdfinfo's output; 7 is the length of "\nPages:", and atoi
// skips the padding. Returns -1 when the field is absent.
int PdfPages(const std::string& file)
{
    std::string info = RunTool("pdfinfo '" + file + "'");
    size_t at = info.find("\nPages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 7);
}

// The platform's printers, with the one that writes PDF files current.
TfrxCustomPrinter* PdfPrinter(const std::string& file)
{
    frxPrinter::SetPrinterSource(frxPrinter::PlatformPrinterSource());
    TfrxPrinters& list = Printers();
    int i = list.IndexOf("PDF 文件");
    if (i < 0) return nullptr;
    list.SetPrinterIndex(i);
    list.Printer()->FileName = file;
    return list.Printer();
}

}  // namespace

// Thirty 80-pixel rows span several pages. The footer prints the page number and total, which the
// double pass fills in before printing.
TEST(Printing, PreparedPagesPrintToAPdfFile)
{
    TReportFixture f;
    f.Data.push_back(NumberedStudents(30));
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 80);
    md->SetDataSet(s);
    f.AddMemo(md, "Name", 0, 0, 300, 20, "[s.\"Name\"]");
    auto* pf = f.AddBand<TfrxPageFooter>(f.Page, "PageFooter1", 200, 20);
    f.AddMemo(pf, "PageNo", 0, 0, 300, 18, "第 [Page#] 页 共 [TotalPages#] 页");
    f.Report->EngineOptions()->DoublePass = true;
    f.Report->PrintOptions()->ShowDialog = false;
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    const int pages = f.Pages()->Count();
    ASSERT_GT(pages, 1);
    const std::string file = std::string(QZ_BINARY_DIR) + "/report_print_test.pdf";
    // The old file is removed so the page count read below comes from this job.
    DeleteFile(file);
    ASSERT_TRUE(PdfPrinter(file));
    ASSERT_TRUE(f.Report->Print());
    EXPECT_EQ(PdfPages(file), pages);
    std::string text = RunTool("pdftotext -f 2 -l 2 '" + file + "' -");
    EXPECT_NE(text.find("学员13"), std::string::npos) << text;
    // The footer (the reader drops the blanks and may map 页 to its radical form).
    EXPECT_NE(text.find("第2"), std::string::npos) << text;
    EXPECT_NE(text.find("共" + std::to_string(pages)), std::string::npos) << text;

    // Pages 2 to 3 of the report, even pages only: page 2 alone.
    f.Report->PrintOptions()->PageNumbers = "2-3";
    f.Report->PrintOptions()->PrintPages = ppEven;
    ASSERT_TRUE(f.Report->Print());
    EXPECT_EQ(PdfPages(file), 1);

    // A job the printer refuses is reported and leaves no file.
    f.Report->PrintOptions()->PageNumbers = "";
    f.Report->PrintOptions()->PrintPages = ppAll;
    // The folder does not exist, so the printer refuses the job. Print must throw and no file may
    // appear.
    const std::string bad = "/nonexistent-folder/report.pdf";
    PdfPrinter(bad);
    EXPECT_THROW(f.Report->Print(), Exception);
    EXPECT_FALSE(FileExists(bad));
    DeleteFile(file);
    frxPrinter::SetPrinterSource(frxPrinter::PlatformPrinterSource());
}

// Two 600-pixel rows give two pages. Row 1 links to the anchor "second", which the script adds
// after row 2 is printed; row 2 links to a web address built from its line number.
TEST(PreparedPages, PreviewClicksFollowLinks)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TReportFixture f;
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 600);
    md->SetRowCount(2);
    TfrxMemoView* link = f.AddMemo(md, "Link", 0, 0, 100, 20, "[Line]");
    link->URL = "[IIF(<Line> = 1, '#second', 'https://example.org/' + IntToStr(<Line>))]";
    md->OnAfterPrint = "MarkData";
    f.Report->ScriptText()->SetStrings({"procedure MarkData(Sender: TfrxComponent);",
                                         "begin if <Line> = 2 then Engine.AddAnchor('second'); end;", "begin end."});
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    ASSERT_EQ(f.Pages()->Count(), 2);
    std::string shown;
    int wentTo = 0, top = -1;
    // These hooks replace the preview's message and navigation, so the test can see where a click
    // goes.
    f.Pages()->Preview.ShowMessage = [&](const std::string& m) { shown = m; };
    f.Pages()->Preview.GoTo = [&](int page, int t) { wentTo = page; top = t; };
    const double ox = -10 * fr01cm, oy = -10 * fr01cm;   // the page's margins
    int cursor = 0;
    // Hovering (last flag false) only shows the link and sets the cursor to -21.
    f.Pages()->ObjectOver(0, 10, 10, 0, TShiftState(), 1, ox, oy, false, cursor);
    EXPECT_EQ(shown, "#second");
    EXPECT_EQ(cursor, -21);
    // Clicking the anchor link moves to page 2 at top 600, where the anchor was added once the
    // second row was printed.
    f.Pages()->ObjectOver(0, 10, 10, 0, TShiftState(), 1, ox, oy, true, cursor);
    EXPECT_EQ(wentTo, 2);
    EXPECT_EQ(top, 600);   // the second row ends there
    // A click on the second page opens the web link through the host, recorded as one shell call.
    f.Pages()->ObjectOver(1, 10, 10, 0, TShiftState(), 1, ox, oy, true, cursor);
    auto calls = host->CallsOf(THostCallKind::ShellExecute);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, "https://example.org/2");
    cursor = 0;
    shown = "x";
    // Over an empty spot the cursor is left as it was and the shown message is cleared.
    f.Pages()->ObjectOver(0, 500, 500, 0, TShiftState(), 1, ox, oy, false, cursor);   // over nothing
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(shown, "");
}

// Ranges are clipped to the report's pages: a huge end stops at 5, page 0 is dropped, and a report
// of 0 pages gives an empty list.
TEST(PreparedPages, PageRangesAreCutToTheReport)
{
    EXPECT_EQ(frxUtils::ParsePageNumbers("1-100000000", 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(frxUtils::ParsePageNumbers("0-2,4", 5), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(frxUtils::ParsePageNumbers("3-9", 0).empty());
}

// A report without pages (a new, empty layout) has nothing to print or
// export: it says so before any dialog, and no file is written (the PDF
// export wrote a document of no pages, which readers refuse; printing
// reported success with nothing printed).
TEST(PreparedPages, AReportWithoutPagesRefusesPrintAndExport)
{
    // An empty layout prepares to zero pages.
    exporttest::TScratch dir("nopages");
    TfrxReport report;
    report.EngineOptions()->SilentMode = true;
    report.PrepareReport();
    ASSERT_EQ(report.PreviewPages()->Count(), 0);
    auto* pages = dynamic_cast<TfrxPreviewPages*>(report.PreviewPages());
    ASSERT_NE(pages, nullptr);
    TfrxPDFExport pdf;
    pdf.ShowDialog = true;   // refused before its dialog would ask anything
    pdf.FileName = dir.Dir + "empty.pdf";
    // The export must throw even with its dialog enabled, and nothing may be written at its file
    // name.
    EXPECT_THROW(report.Export(&pdf), Exception);
    EXPECT_FALSE(std::filesystem::exists(pdf.FileName));
    report.PrintOptions()->ShowDialog = false;
    try {
        // Print is called on the pages object directly, and its exception must carry the message
        // about there being no pages.
        pages->Print();
        ADD_FAILURE() << "printed a report without pages";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "报表没有页, 没有可打印或导出的内容");
    }
}

// A layout is saved by one report and loaded by another, which supplies its own data set named d0,
// a user data set u for the Operator field, and the School value through OnGetValue.
TEST(Printing, ALayoutFileBuildsWithTheApplicationsDataAndPrints)
{
    // The layout as the designer saves it.
    const std::string layout = std::string(QZ_BINARY_DIR) + "/report_layout_test.fr3";
    {
        TReportFixture f;
        f.Data.push_back(SixStudents());
        f.AddDataSet(f.Data.back().get(), "d0");
        auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 30);
        f.AddMemo(title, "School", 0, 0, 300, 20, "[School] 学员名单 [u.\"Operator\"]");
        auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 40, 20);
        md->SetDataSetName("d0");
        f.AddMemo(md, "Name", 0, 0, 200, 18, "[d0.\"Name\"]");
        f.Report->SaveToFile(layout);
    }
    // The application: its data set as "d0", its variables through "u" and OnGetValue.
    auto data = SixStudents();
    TfrxReport report;
    report.EngineOptions()->SilentMode = true;
    TfrxDBDataset d0(nullptr);
    d0.SetName("d0");
    d0.SetDataSet(data.get());
    TfrxUserDataSet u(nullptr);
    u.SetName("u");
    u.Fields()->SetStrings({"Operator"});
    u.OnGetValue = [](const std::string& name, Variant& v) {
        if (SameText(name, "Operator")) v = Variant(std::string("张老师"));
    };
    report.OnGetValue = [](const std::string& name, Variant& v) {
        if (SameText(name, "School")) v = Variant(std::string("恒岳驾校"));
    };
    ASSERT_TRUE(report.LoadFromFile(layout));
    // Clearing first leaves only the application's two objects to answer the names the layout
    // uses.
    report.DataSets()->Clear();
    report.DataSets()->Add(&d0);
    report.DataSets()->Add(&u);
    report.PrintOptions()->ShowDialog = false;
    ASSERT_TRUE(report.PrepareReport()) << report.Errors()->Text();
    const std::string pdf = std::string(QZ_BINARY_DIR) + "/report_layout_test.pdf";
    DeleteFile(pdf);
    ASSERT_TRUE(PdfPrinter(pdf));
    ASSERT_TRUE(report.Print());
    std::string text = RunTool("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("恒岳驾校"), std::string::npos) << text;
    EXPECT_NE(text.find("张老师"), std::string::npos) << text;
    // A student's name in the PDF shows the rows came from the application's data set.
    EXPECT_NE(text.find("赵六"), std::string::npos) << text;
    DeleteFile(pdf);
    DeleteFile(layout);
    frxPrinter::SetPrinterSource(frxPrinter::PlatformPrinterSource());
}

// With the file cache on and a memory limit of 0, most prepared pages are swapped out. Reading
// them must give the same dump as the in-memory run, both directly and after a save and load.
TEST(PreparedPages, PagesSwappedToTheTemporaryFileReadBack)
{
    TReportFixture f;
    f.Data.push_back(NumberedStudents(200));
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 100);
    md->SetDataSet(s);
    f.AddMemo(md, "Name", 0, 0, 200, 18, "[s.\"Name\"]");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    const std::string inMemory = f.Dump();
    f.Report->EngineOptions()->UseFileCache = true;
    f.Report->EngineOptions()->MaxMemSize = 0;   // swap as soon as anything is held
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    TfrxXMLItem* pages = f.Pages()->Document()->Root()->FindItem("previewpages");
    int swapped = 0;
    // ChildrenLoaded is false for a page whose objects are held in the temporary file.
    for (int i = 0; i < pages->Count(); ++i)
        if (!pages->Items(i)->ChildrenLoaded) ++swapped;
    EXPECT_GT(swapped, 5);
    EXPECT_TRUE(pages->Items(0)->ChildrenLoaded);   // the first two pages stay
    EXPECT_TRUE(pages->Items(1)->ChildrenLoaded);
    // Dumping reads the swapped pages back, so an equal dump shows nothing was lost in the swap.
    EXPECT_EQ(f.Dump(), inMemory);
    TMemoryStream ms;
    f.Pages()->SaveToStream(&ms);
    TReportFixture g;
    ms.SetPosition(0);
    g.Pages()->LoadFromStream(&ms);
    EXPECT_EQ(g.Dump(), inMemory);
}

namespace {

// A data band of the given number of rows, each the given height, with one text "N".
void AddRows(TReportFixture& f, int rows, double height, const std::string& text)
{
    // Each of the rows gets a band of the given height. Heights of 600 or 1000 put one row on each
    // page.
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, height);
    md->SetRowCount(rows);
    f.AddMemo(md, "N", 0, 0, 100, 20, text);
}

// A filter that writes down what it is given.
class TRecordingFilter : public TfrxCustomExportFilter {
    QZ_CLASS(TRecordingFilter, TfrxCustomExportFilter)
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    bool Start() override { Log.push_back("start"); return true; }
    void StartPage(TfrxReportPage*, int index) override { Log.push_back("page " + std::to_string(index)); }
    void ExportObject(TfrxComponent* obj) override
    {
        std::string line = obj->Name().empty() ? obj->ClassName() : obj->Name();
        if (auto* m = DynamicCast<TfrxCustomMemoView>(obj)) line += "=" + m->GetComponentText();
        Log.push_back(line);
    }
    void FinishPage(TfrxReportPage*, int) override { Log.push_back("end page"); }
    void Finish() override { Log.push_back("finish"); }
    std::vector<std::string> Log;
};
QZ_CLASS_IMPL(TRecordingFilter, TfrxCustomExportFilter)

}  // namespace

TEST(PreparedPages, ExportDriverHandsEveryPageAndObjectToTheFilter)
{
    TReportFixture f;
    AddRows(f, 2, 600, "[Line]/[TotalPages#]");
    f.Report->EngineOptions()->DoublePass = true;
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    TRecordingFilter filter(nullptr);
    filter.ShowDialog = false;
    ASSERT_TRUE(f.Report->Export(&filter));
    // Each page starts with a _pagebackground object, then the band, then the memo. Its text ends
    // in CRLF and its total reads 2 because the double pass counted the pages.
    std::vector<std::string> want = {"start", "page 0", "_pagebackground", "MasterData1", "N=1/2\r\n",
                                     "end page", "page 1", "_pagebackground", "MasterData1", "N=2/2\r\n",
                                     "end page", "finish"};
    EXPECT_EQ(filter.Log, want);
}

namespace {

// A printer that writes down the job: "start", one entry per sheet with the
// page's first text, "end" or "abort". It refuses the job's sheet numbered Refuse.
class TRecordingPrinter : public TfrxVirtualPrinter {
    QZ_CLASS(TRecordingPrinter, TfrxVirtualPrinter)
public:
    TRecordingPrinter(std::vector<std::string>* log) : TfrxVirtualPrinter("记录", ""), FLog(log) {}
    void StartJob() override
    {
        FSheets = 0;
        FLog->push_back("start");
    }
    void StartSheet() override
    {
        ++FSheets;
        if (FSheets == Refuse) throw EfrxPrintError("sheet refused");
        FLog->push_back("sheet");
    }
    void EndJob() override { FLog->push_back("end"); }
    void AbortJob() override { FLog->push_back("abort"); }
    // Copies records the count passed to the printer, which the test compares per case.
    void ApplyPrintSettings(int paper, int orientation, double width, double height, int bin, int copies,
                            int duplex) override
    {
        TfrxVirtualPrinter::ApplyPrintSettings(paper, orientation, width, height, bin, copies, duplex);
        Copies = copies;
    }
    int Refuse = 0;
    int Copies = 0;

private:
    std::vector<std::string>* FLog;
    int FSheets = 0;
};
QZ_CLASS_IMPL(TRecordingPrinter, TfrxVirtualPrinter)

}  // namespace

// Five one-row pages are printed under page choices made through the dialog hook. The order of
// printed pages, the copies sent to the printer, and the job log are checked for each.
TEST(Printing, PageOrderCopiesAndRefusedSheets)
{
    TReportFixture f;
    AddRows(f, 5, 1000, "[Line]");
    f.Report->PrintOptions()->ShowDialog = false;
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    ASSERT_EQ(f.Pages()->Count(), 5);

    std::vector<std::string> log;
    TRecordingPrinter* printer = nullptr;
    // The only printer is a recording one whose name matches the default, so it becomes current.
    // Its pointer is kept to read Copies.
    frxPrinter::SetPrinterSource({[&] {
                                      std::vector<std::unique_ptr<TfrxCustomPrinter>> r;
                                      auto p = std::make_unique<TRecordingPrinter>(&log);
                                      printer = p.get();
                                      r.push_back(std::move(p));
                                      return r;
                                  },
                                  [] { return std::string("记录"); }});
    ASSERT_EQ(Printers().Printer(), printer);
    // The page each sheet shows, in the order printed.
    std::vector<int> printed;
    // Each printed sheet reports its page number through the progress event, so the list gives the
    // order of pages across sheets.
    f.Report->OnProgress = [&](TfrxReport*, TfrxProgressType t, int n) {
        if (t == ptPrinting) printed.push_back(n);
    };
    struct Case {
        const char* What;
        std::string Pages;
        TfrxPrintPages Kind;
        int Copies;
        bool Collate;
        bool Reverse;
        std::vector<int> Want;
        int CopiesPerSheet;
    } cases[] = {
        {"pages 2 to 3, even ones", "2-3", ppEven, 1, false, false, {2}, 1},
        {"three pages, two copies collated", "1-3", ppAll, 2, true, false, {1, 2, 3, 1, 2, 3}, 1},
        {"three pages, two copies uncollated", "1-3", ppAll, 2, false, false, {1, 2, 3}, 2},
        {"odd pages, last first", "", ppOdd, 1, false, true, {5, 3, 1}, 1},
        {"a range past the last page", "4-100000000", ppAll, 1, false, false, {4, 5}, 1},
    };
    // What the operator chose in the print dialog.
    f.Report->PrintOptions()->ShowDialog = true;
    for (const auto& c : cases) {
        log.clear();
        printed.clear();
        TfrxPreviewPages::PrintDialogHook = [&c](TfrxReport*, TfrxPrintChoice& choice) {
            choice.PageNumbers = c.Pages;
            choice.PrintPages = c.Kind;
            choice.Copies = c.Copies;
            choice.Collate = c.Collate;
            choice.Reverse = c.Reverse;
            return true;
        };
        // Collated copies repeat the page sequence and send 1 copy to the printer. Uncollated
        // copies print each page once and send 2. Reverse odd pages give 5, 3, 1; a range past the
        // end stops at 5.
        ASSERT_TRUE(f.Report->Print()) << c.What;
        EXPECT_EQ(printed, c.Want) << c.What;
        EXPECT_EQ(printer->Copies, c.CopiesPerSheet) << c.What;
        std::vector<std::string> want{"start"};
        want.insert(want.end(), c.Want.size(), "sheet");
        want.push_back("end");
        EXPECT_EQ(log, want) << c.What;
    }

    // A cancelled dialog prints nothing.
    TfrxPreviewPages::PrintDialogHook = [](TfrxReport*, TfrxPrintChoice&) { return false; };
    log.clear();
    EXPECT_FALSE(f.Report->Print());
    EXPECT_TRUE(log.empty());
    TfrxPreviewPages::PrintDialogHook = nullptr;

    // A sheet the printer refuses aborts the job and is reported.
    log.clear();
    f.Report->PrintOptions()->ShowDialog = false;
    // The first sheet is logged and the second throws. The job is aborted instead of ended, and
    // the error reaches the caller.
    printer->Refuse = 2;
    EXPECT_THROW(f.Report->Print(), EfrxPrintError);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "sheet", "abort"}));
    frxPrinter::SetPrinterSource(frxPrinter::PlatformPrinterSource());
}

// Cutting at the end of a page, inserting and deleting an empty page, and editing a page object
// must each leave the stored pages as expected.
TEST(PreparedPages, EditsAndCuttingAtTheEnd)
{
    TReportFixture f;
    AddRows(f, 3, 1000, "行 [Line]");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    ASSERT_EQ(f.Pages()->Count(), 3);
    const std::string before = f.Dump();

    // Cutting at the page's item count cuts nothing; pasting then changes nothing.
    f.Pages()->PageIndex = 2;
    f.Pages()->CutObjects(f.Pages()->GetCurPosition());
    f.Pages()->PasteObjects(50, 50);
    EXPECT_EQ(f.Dump(), before);

    // An empty page before the second; then it goes again.
    f.Pages()->AddEmptyPage(1);
    ASSERT_EQ(f.Pages()->Count(), 4);
    TfrxReportPage* empty = f.Pages()->GetPage(1);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->AllObjects().empty());
    EXPECT_NE(f.Dump().find("\"行 2\""), std::string::npos);
    f.Pages()->DeletePage(1);
    EXPECT_EQ(f.Dump(), before);

    // An edited page is stored whole and reads back edited.
    TfrxReportPage* page = f.Pages()->GetPage(0);
    ASSERT_TRUE(page);
    auto* memo = DynamicCast<TfrxCustomMemoView>(page->FindObject("N"));
    ASSERT_TRUE(memo);
    memo->SetText("改过");
    // The edited page is stored back whole, and a save and load keeps the edit.
    f.Pages()->ModifyPage(0, page);
    EXPECT_NE(f.Dump().find("\"改过\""), std::string::npos) << f.Dump();
    TMemoryStream ms;
    f.Pages()->SaveToStream(&ms);
    TReportFixture g;
    ms.SetPosition(0);
    g.Pages()->LoadFromStream(&ms);
    EXPECT_EQ(g.Dump(), f.Dump());

    // The only page is never deleted.
    for (int i = 0; i < 5; ++i) g.Pages()->DeletePage(0);
    EXPECT_EQ(g.Pages()->Count(), 1);
}

// The memo is given a width and height beyond any integer and goes through a save and load.
// Drawing the reloaded page must not throw.
TEST(PreparedPages, ObjectsOfAnySizeDraw)
{
    // A prepared file may give an object a size no integer holds; the page
    // still draws (the visible-area test works in doubles).
    TReportFixture f;
    AddRows(f, 1, 100, "大");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    TfrxReportPage* page = f.Pages()->GetPage(0);
    ASSERT_TRUE(page);
    TfrxComponent* memo = page->FindObject("N");
    ASSERT_TRUE(memo);
    memo->SetWidth(6.7e26);
    memo->SetHeight(1e20);
    f.Pages()->ModifyPage(0, page);
    TMemoryStream ms;
    f.Pages()->SaveToStream(&ms);
    TReportFixture g;
    ms.SetPosition(0);
    g.Pages()->LoadFromStream(&ms);
    TBitmap bmp(100, 100);
    EXPECT_NO_THROW(g.Pages()->DrawPage(0, bmp.Canvas(), 0.5, 0.5, 0, 0));
}

// Only http, https (in any case) and mailto addresses with a host reach the shell. File paths,
// other schemes, an empty host, a blank inside, a leading blank, or a line break all open nothing.
TEST(PreparedPages, PreviewClicksOpenOnlyWebAndMailAddresses)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    struct Case {
        const char* Url;
        bool Opens;
    };
    const Case cases[] = {
        {"http://example.org/a?b=1", true},
        {"HTTPS://example.org", true},
        {"mailto:office@example.org", true},
        {"file:///etc/passwd", false},
        {"/bin/sh", false},
        {"calc", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"http://x y", false},
        {" http://example.org", false},
        {"https://example.org/\n; rm -rf ~", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        TReportFixture f;
        TfrxMemoView* link = f.AddMemo(f.AddBand<TfrxReportTitle>(f.Page, "Title", 0, 100), "Link", 0, 0, 100, 20, "x");
        link->URL = c.Url;
        ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        host->Calls.clear();
        int cursor = 0;
        // A click at 10,10 with the margins taken off falls on the link memo at the page's
        // top-left.
        f.Pages()->ObjectOver(0, 10, 10, 0, TShiftState(), 1, -10 * fr01cm, -10 * fr01cm, true, cursor);
        const auto calls = host->CallsOf(THostCallKind::ShellExecute);
        EXPECT_EQ(calls.size(), c.Opens ? 1u : 0u);
        if (c.Opens && !calls.empty()) EXPECT_EQ(calls[0].Text, c.Url);
    }
}

// A reversed range, a non-number, and a page past the last are refused before any job starts, so
// the printer logs nothing. An open range "2-" prints pages 2 and 3.
TEST(Printing, APageListThatIsNoneOrNamesNoPageIsRefused)
{
    TReportFixture f;
    AddRows(f, 3, 1000, "[Line]");
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    std::vector<std::string> log;
    frxPrinter::SetPrinterSource({[&] {
                                      std::vector<std::unique_ptr<TfrxCustomPrinter>> r;
                                      r.push_back(std::make_unique<TRecordingPrinter>(&log));
                                      return r;
                                  },
                                  [] { return std::string("记录"); }});
    f.Report->PrintOptions()->ShowDialog = false;
    for (const char* pages : {"3-1", "x", "9"}) {
        log.clear();
        f.Report->PrintOptions()->PageNumbers = pages;
        EXPECT_THROW(f.Report->Print(), Exception) << pages;
        EXPECT_TRUE(log.empty()) << pages;
    }
    f.Report->PrintOptions()->PageNumbers = "2-";
    log.clear();
    EXPECT_TRUE(f.Report->Print());
    EXPECT_EQ(log, (std::vector<std::string>{"start", "sheet", "sheet", "end"}));
    frxPrinter::SetPrinterSource(frxPrinter::PlatformPrinterSource());
}
