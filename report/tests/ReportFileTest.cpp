// Layout files: a report built in code saves, loads and saves again byte
// for byte; malformed files raise and leave the report as it was; the
// password; external XML tools accept the files.
#include "frxClass.h"
#include "frxPreviewPages.h"
#include "frxVariables.h"
#include "frxXML.h"
#include "frxXMLSerializer.h"

#include "IniFiles.h"

#include "RecordingHost.h"
#include "Streams.h"
#include "StringLists.h"
#include "TextUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Copies the whole stream into a string. It rewinds to position 0 first, so what was read or
// written before does not matter. The read is skipped for an empty stream, so an empty save gives
// "".
std::string Bytes(TMemoryStream& m)
{
    std::string s(size_t(m.Size()), '\0');
    m.SetPosition(0);
    if (!s.empty()) m.ReadBuffer(s.data(), int(s.size()));
    return s;
}

// Each call saves into a new memory stream, so two saves of one report can be compared as plain
// strings.
std::string SaveText(TfrxReport& r)
{
    TMemoryStream m;
    r.SaveToStream(&m);
    return Bytes(m);
}

// Wraps the bytes in a string stream and loads them. Exceptions from LoadFromStream pass through
// to the caller.
void LoadText(TfrxReport& r, const std::string& bytes)
{
    TStringStream s(bytes);
    r.LoadFromStream(&s);
}

// A tiny 2 x 1 bitmap file.
std::string TinyBmp()
{
    // Header sizes: the file is 62 bytes (a 14-byte file header, a 40-byte info header and 8 pixel
    // bytes). Pixels start at offset 54 = 14 + 40. One row of two 24-bit pixels takes 6 bytes,
    // padded to 8, which matches the image size of 8 written below.
    std::string b = {'B', 'M'};
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
    u32(62); u32(0); u32(54);
    u32(40); u32(2); u32(1); u16(1); u16(24); u32(0); u32(8); u32(2835); u32(2835); u32(0); u32(0);
    b += std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
    return b;
}

std::string TinyJpeg()
{
    // SOI, a start-of-frame giving 3 x 5 pixels, EOI: enough to be recognised and sized.
    return std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x05\x00\x03\x01\x01\x11\x00\xFF\xD9", 17);
}

// Gives each test a report with two named user data sets, "u" and "d0", registered in that order.
// Members are built in declaration order, so Glue exists before it is passed as owner to the
// others. The raw pointers are not deleted here.
struct Fixture {
    std::unique_ptr<TComponent> Glue = std::make_unique<TComponent>(nullptr);
    TfrxReport* Report = new TfrxReport(Glue.get());
    TfrxUserDataSet* Vars = new TfrxUserDataSet(Glue.get());
    TfrxUserDataSet* D0 = new TfrxUserDataSet(Glue.get());

    Fixture()
    {
        Vars->SetName("u");
        D0->SetName("d0");
        // The fields of d0 are what Memo2's DataField and the group condition refer to.
        D0->Fields()->SetStrings({"Name", "Fee"});
        // The registration order fixes the index of d0 in DataSets(): it is 1, which the
        // round-trip and lone-report tests check.
        Report->DataSets()->Add(Vars);
        Report->DataSets()->Add(D0);
    }

    // Pages, every band kind, memos, pictures, shapes, lines, a subreport,
    // styles, variables, data-set links and a script.
    void Build()
    {
        TfrxReport& r = *Report;
        // Non-ASCII names, quotes, angle brackets and an ampersand make the save escape characters
        // and encode GBK text.
        r.ReportOptions()->Name = "收费明细";
        r.ReportOptions()->Author = "Hengyue \"QA\" <test> & co";
        r.ReportOptions()->CreateDate = 46000.5;
        r.ReportOptions()->LastChange = 46001.25;
        r.ReportOptions()->Description()->SetStrings({"第一行", "second line"});
        r.ReportOptions()->Picture()->SetData(TinyJpeg());
        r.EngineOptions()->DoublePass = true;
        r.ScriptText()->SetStrings({"procedure Memo1OnBeforePrint(Sender: TfrxComponent);", "begin",
                                    "  Set('x', 1);", "end;", "", "begin", "end."});
        auto* style = r.Styles()->Add();
        style->SetName("标题");
        style->Color = 0xEEEEEE;
        style->Font()->SetName("宋体");
        style->Font()->SetStyle(TfrxFont::Bold);
        style->Frame()->Typ = TfrxFrameTypes{ftTop, ftBottom};
        // A name with a leading space and a Null value, stored next to two expression-like string
        // values.
        r.Variables()->SetVariables(" 收费", Null());
        r.Variables()->SetVariables("Total", Variant("1+2"));
        r.Variables()->SetVariables("School", Variant("'恒岳'"));

        auto* page = new TfrxReportPage(&r);
        page->SetName("Page1");
        page->SetDefaults();
        page->SetColumns(2);
        page->BackPicture()->SetData(TinyBmp());
        page->HGuides()->SetStrings({"10", "20.5"});
        page->OnBeforePrint = "Page1OnBeforePrint";

        // One band of each listed class is created on Page1. FindBand below fetches them by class,
        // so each class appears once.
        const TClass kinds[] = {
            TfrxReportTitle::StaticClass(),  TfrxReportSummary::StaticClass(), TfrxPageHeader::StaticClass(),
            TfrxPageFooter::StaticClass(),   TfrxHeader::StaticClass(),        TfrxFooter::StaticClass(),
            TfrxMasterData::StaticClass(),   TfrxDetailData::StaticClass(),    TfrxSubdetailData::StaticClass(),
            TfrxDataBand4::StaticClass(),    TfrxDataBand5::StaticClass(),     TfrxDataBand6::StaticClass(),
            TfrxGroupHeader::StaticClass(),  TfrxGroupFooter::StaticClass(),   TfrxChild::StaticClass(),
            TfrxColumnHeader::StaticClass(), TfrxColumnFooter::StaticClass(),  TfrxOverlay::StaticClass()};
        // Bands are stacked 30 units apart but are only 22.67718 high, so none overlap. The tops
        // are 0, 30, ..., 510 for the 18 kinds.
        double top = 0;
        for (TClass k : kinds) {
            auto* b = static_cast<TfrxBand*>(k->Create(page));
            // Each band gets its name from its class, so later lookups such as "MasterData1" and
            // "Child1" rely on this call.
            b->MakeUniqueName();
            b->SetTop(top);
            b->SetHeight(22.67718);
            top += 30;
        }
        auto* master = static_cast<TfrxMasterData*>(page->FindBand(TfrxMasterData::StaticClass()));
        master->SetDataSet(D0);
        master->SetRowCount(3);
        auto* child = static_cast<TfrxChild*>(page->FindBand(TfrxChild::StaticClass()));
        master->SetChild(child);
        auto* group = static_cast<TfrxGroupHeader*>(page->FindBand(TfrxGroupHeader::StaticClass()));
        group->Condition = "d0.\"Name\"";

        auto* memo = new TfrxMemoView(master);
        memo->SetName("Memo1");
        memo->SetBounds(10, 0, 120.5, 18.89765);
        memo->SetText("姓名: [d0.\"Name\"]\r\n合计 <b>[Total]</b> & \"more\"");
        memo->OnBeforePrint = "Memo1OnBeforePrint";
        memo->Frame()->Typ = TfrxFrameTypes{ftLeft, ftRight};
        memo->Frame()->Width = 0.5;
        memo->HAlign = frxClass::haCenter;
        memo->DisplayFormat()->Kind = fkNumeric;
        memo->DisplayFormat()->FormatStr = "%2.2f";
        memo->Highlight()->Condition = "Value > 100";
        // Links to the style added above by its name.
        memo->SetStyle("标题");
        auto* data = new TfrxMemoView(master);
        data->SetName("Memo2");
        data->SetBounds(140, 0, 80, 18.9);
        data->SetDataSet(D0);
        data->DataField = "Fee";
        data->SetParentFont(true);
        // Memo1 flows into Memo2, a link between objects that must be restored by name after a
        // load.
        memo->SetFlowTo(data);
        auto* sys = new TfrxSysMemoView(page->FindBand(TfrxPageFooter::StaticClass()));
        sys->SetName("SysMemo1");
        sys->SetText("[Page#]");
        auto* pic = new TfrxPictureView(page->FindBand(TfrxReportTitle::StaticClass()));
        pic->SetName("Picture1");
        pic->Picture()->SetData(TinyBmp());
        pic->SetBounds(0, 0, 50, 50);
        // Created through CreateDesigned with the ellipse kind as the extra argument, not with a
        // plain constructor.
        auto* shape = static_cast<TfrxShapeView*>(
            TfrxComponent::CreateDesigned(TfrxShapeView::StaticClass(), page->FindBand(TfrxHeader::StaticClass()),
                                          int(skEllipse)));
        shape->SetName("Shape1");
        shape->BrushStyle = 2;
        auto* line = new TfrxLineView(page->FindBand(TfrxFooter::StaticClass()));
        line->SetName("Line1");
        line->SetBounds(0, 0, 300, 0);
        line->Frame()->Style = fsDouble;

        auto* page2 = new TfrxReportPage(&r);
        page2->SetName("Page2");
        page2->SetOrientation(1);
        // The subreport sits in the summary band and points at Page2. After a load, SubPage must
        // resolve to Pages(1).
        auto* sub = new TfrxSubreport(page->FindBand(TfrxReportSummary::StaticClass()));
        sub->SetName("Subreport1");
        sub->SetSubPage(page2);
        auto* dlg = new TfrxDialogPage(&r);
        dlg->SetName("DialogPage1");
        dlg->Caption = "选择日期";
        // Set last, so the saved layout asks for this password when it is loaded.
        r.ReportOptions()->Password = "secret";
    }
};

TEST(ReportFile, BuiltLayoutRoundTripsByteForByte)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    Fixture f;
    f.Build();
    // This first save is compared both with the stored file and with a second save after a reload.
    std::string first = SaveText(*f.Report);
    // The stored form itself is fixed: a change of attribute order, number
    // format or escaping shows here. (QZ_DUMP_LAYOUT=file writes the new form.)
    if (const char* dump = std::getenv("QZ_DUMP_LAYOUT")) std::ofstream(dump, std::ios::binary) << first;
    // QZ_TEST_DATA_DIR is a build-time macro. If the file is missing, the stream is empty and the
    // comparison fails instead of crashing.
    std::ifstream golden(std::string(QZ_TEST_DATA_DIR) + "/built_layout.fr3", std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(first, expected);
    // The header is 38 bytes: the 36-character declaration plus CR LF.
    EXPECT_EQ(first.compare(0, 38, "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"), 0) << first.substr(0, 60);

    Fixture g;
    // The layout carries the password "secret", so the load asks the host. The queued answer is
    // what the recording host returns.
    host->QueueInput(true, "secret");
    LoadText(*g.Report, first);
    EXPECT_EQ(g.Report->Errors()->Count(), 0) << g.Report->Errors()->Text();
    // A second save of the loaded report must equal the first, so every property written must be
    // read back unchanged.
    std::string second = SaveText(*g.Report);
    EXPECT_EQ(first, second);

    // The loaded model holds what was built.
    TfrxReport& r = *g.Report;
    ASSERT_EQ(r.PagesCount(), 3);
    EXPECT_EQ(r.ReportOptions()->Password, "secret");
    EXPECT_EQ(r.ReportOptions()->Name, "收费明细");
    // The lower-case "memo1" still finds Memo1, so object lookup here does not depend on letter
    // case.
    auto* memo = DynamicCast<TfrxMemoView>(r.FindObject("memo1"));
    ASSERT_TRUE(memo);
    // The loaded text ends with an extra CR LF that the built text lacked.
    EXPECT_EQ(memo->Text(), "姓名: [d0.\"Name\"]\r\n合计 <b>[Total]</b> & \"more\"\r\n");
    EXPECT_EQ(memo->FlowTo(), r.FindObject("Memo2"));
    EXPECT_EQ(memo->Font()->Name(), "宋体");
    auto* master = DynamicCast<TfrxDataBand>(r.FindObject("MasterData1"));
    ASSERT_TRUE(master);
    // After the load, the band points at g's own d0 instance, so the data-set link is resolved by
    // name against the loading report's data sets.
    EXPECT_EQ(master->DataSet(), g.D0);
    EXPECT_EQ(master->Child(), r.FindObject("Child1"));
    EXPECT_EQ(master->RowCount(), 3);
    auto* pic = DynamicCast<TfrxPictureView>(r.FindObject("Picture1"));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Picture()->Kind(), gkBitmap);
    EXPECT_EQ(pic->Picture()->Data(), TinyBmp());
    EXPECT_EQ(r.ReportOptions()->Picture()->Kind(), gkJPEG);
    // The background picture's width of 2 comes from the BMP header in TinyBmp.
    EXPECT_EQ(r.Pages(0)->BackPicture()->Width(), 2);
    auto* sub = DynamicCast<TfrxSubreport>(r.FindObject("Subreport1"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->SubPage(), r.Pages(1));
    EXPECT_EQ(r.DataSets()->Count(), 2);
    EXPECT_EQ(r.DataSets()->Items(1)->DataSet(), g.D0);
    EXPECT_EQ(VarToStr(r.Variables()->Variables("Total")), "1+2");
    ASSERT_EQ(r.Styles()->Count(), 1);
    EXPECT_EQ(r.Styles()->Items(0)->Font()->Style(), TfrxFont::Bold);
    EXPECT_TRUE(r.EngineOptions()->DoublePass);
}


// The default empty password gives a layout that loads without asking the host.
std::string BuiltLayout(const std::string& password = std::string())
{
    Fixture f;
    f.Build();
    f.Report->ReportOptions()->Password = password;
    return SaveText(*f.Report);
}

TEST(ReportFile, MalformedInputRaisesAndKeepsTheLayout)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    const std::string good = BuiltLayout();
    // propData points just past ` PropData="`, which is 11 characters. propEnd points one past the
    // value's closing quote.
    const size_t propData = good.find(" PropData=\"") + 11;
    const size_t propEnd = good.find('"', propData) + 1;
    struct Case {
        const char* What;
        std::string Text;
    } cases[] = {
        {"cut inside a tag", good.substr(0, good.size() / 2)},
        {"elements left open", good.substr(0, good.rfind("</TfrxReportPage>"))},
        {"root left open", good.substr(0, good.rfind("</TfrxReport>"))},
        {"reference without ';'", good.substr(0, good.find("&#34;") + 4) + "\"/></TfrxReport>"},
        {"count past the end", good.substr(0, propData) + "08446174617365747301010C10000000414243" +
                                   good.substr(good.find('"', propData))},
        {"wrong end tag", good.substr(0, good.rfind("</TfrxReport>")) + "</TfrxPage>"},
        {"attribute given twice", good.substr(0, propEnd) + good.substr(propData - 11, propEnd - (propData - 11)) +
                                      good.substr(propEnd)},
        {"no header", good.substr(good.find("<TfrxReport"))},
        {"empty", std::string()},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.Build();
        f.Report->ReportOptions()->Password.clear();
        // Snapshot of the report before the bad load. After the exception, a fresh save must match
        // it byte for byte.
        const std::string before = SaveText(*f.Report);
        TStringStream s(c.Text);
        try {
            f.Report->LoadFromStream(&s);
            ADD_FAILURE() << c.What << ": no error";
        } catch (const EfrxInvalidFileFormat& e) {
            // The message text is fixed; the case name is appended to any mismatch.
            EXPECT_STREQ(e.what(), "无效的文件格式") << c.What;
        }
        EXPECT_EQ(SaveText(*f.Report), before) << c.What;
    }
}

// What a prepared page names that is not a report object, or an item a
// layout's tree lacks, is refused in the operator's language.
TEST(ReportFile, ForeignClassesAndMissingItemsAreRefusedInChinese)
{
    TStringStream s("");
    TfrxXMLSerializer ser(&s);
    try {
        // A null owner with a class name that is not a report class raises EClassNotFound, with
        // the class name in the message.
        ser.ReadComponentText(nullptr, "TStringList Name=\"X\"");
        ADD_FAILURE() << "a string list read as a report object";
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "找不到类 TStringList");
    }
    TfrxXMLItem root;
    try {
        // An empty item tree refuses index 2, and the message carries the index.
        root.Items(2);
        ADD_FAILURE() << "an item of an empty tree";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "列表索引越界 (2)");
    }
}

TEST(ReportFile, StoredPasswordIsEachByteLessTen)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    // A character of code 5 is stored with code 251, a byte that forms no
    // character of the 8-bit text on its own; it still comes back.
    const std::string typed = std::string("secret Z9") + char(5);
    std::string text = BuiltLayout(typed);
    EXPECT_NE(text.find("ReportOptions.Password=\"i[Yh[j\x16P/\xFB\""), std::string::npos);
    Fixture g;
    // The queued answer must equal the original password, including the byte of code 5, for the
    // load to succeed.
    host->QueueInput(true, typed);
    LoadText(*g.Report, text);
    EXPECT_EQ(g.Report->ReportOptions()->Password, typed);
    // Saving again re-encodes the password to the same bytes.
    EXPECT_EQ(SaveText(*g.Report), text);
}

TEST(ReportFile, PasswordIsAskedAndAWrongOneChangesNothing)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    const std::string locked = BuiltLayout("pw");
    Fixture f;
    // A page named "Mine" makes the report's state recognisable. A refused load must leave it in
    // place.
    TfrxReportPage* page = new TfrxReportPage(f.Report);
    page->SetName("Mine");
    const std::string before = SaveText(*f.Report);

    // "PW" differs from "pw" only in case, and it is refused.
    host->QueueInput(true, "PW");   // letter case counts
    TStringStream s1(locked);
    EXPECT_THROW(f.Report->LoadFromStream(&s1), EfrxWrongPassword);
    EXPECT_EQ(SaveText(*f.Report), before);

    // A cancelled prompt raises the same exception as a wrong answer.
    host->QueueInput(false);   // cancelled
    TStringStream s2(locked);
    EXPECT_THROW(f.Report->LoadFromStream(&s2), EfrxWrongPassword);
    EXPECT_EQ(SaveText(*f.Report), before);
    // Two prompts so far, one for each refused load. The first prompt's text is checked.
    ASSERT_EQ(host->CallsOf(THostCallKind::InputQuery).size(), 2u);
    EXPECT_EQ(host->CallsOf(THostCallKind::InputQuery)[0].Text, "输入口令:");

    host->QueueInput(true, "pw");
    TStringStream s3(locked);
    f.Report->LoadFromStream(&s3);
    // The right answer replaces the report with the layout's 3 pages: Page1, Page2 and the dialog
    // page.
    EXPECT_EQ(f.Report->PagesCount(), 3);
    EXPECT_EQ(f.Report->ReportOptions()->Password, "pw");

    // Without a password nothing is asked.
    TStringStream s4(BuiltLayout());
    f.Report->LoadFromStream(&s4);
    // The count stays at 3, so loading the layout without a password asked nothing.
    EXPECT_EQ(host->CallsOf(THostCallKind::InputQuery).size(), 3u);
}

TEST(ReportFile, LayoutCannotChangeTheApplicationsOptions)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    Fixture src;
    // Options saved with src. After the load, dst shows which of them travel in the layout.
    src.Report->EngineOptions()->MaxMemSize = 5;
    src.Report->EngineOptions()->DoublePass = true;
    src.Report->PreviewOptions()->Modal = false;
    src.Report->PreviewOptions()->OutlineVisible = true;
    src.Report->ShowProgress = false;
    const std::string text = SaveText(*src.Report);

    Fixture dst;
    dst.Report->EngineOptions()->SilentMode = true;
    TStringStream s(text);
    dst.Report->LoadFromStream(&s);
    // dst keeps its own MaxMemSize of 10 although 5 was saved. DoublePass is true afterwards, and
    // dst's own SilentMode survives the load.
    EXPECT_EQ(dst.Report->EngineOptions()->MaxMemSize, 10);
    EXPECT_TRUE(dst.Report->EngineOptions()->DoublePass);
    EXPECT_TRUE(dst.Report->EngineOptions()->SilentMode);
    EXPECT_TRUE(dst.Report->PreviewOptions()->Modal);
    EXPECT_TRUE(dst.Report->PreviewOptions()->OutlineVisible);
    EXPECT_TRUE(dst.Report->ShowProgress);
}

TEST(ReportFile, LoadErrorsAreShownTogetherUnlessSilent)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    // TfrxA and TfrxB are unknown classes. TfrxA appears twice.
    const std::string text = std::string(frxXML::XMLHeader) +
        "<TfrxReport Name=\"\"><TfrxA Name=\"a\"/><TfrxB Name=\"b\"/><TfrxA Name=\"c\"/></TfrxReport>";
    Fixture f;
    LoadText(*f.Report, text);
    // Three unknown objects give two errors, so a class that fails twice is reported once.
    ASSERT_EQ(f.Report->Errors()->Count(), 2);
    // All errors are shown together in one host message, one line each, ending in CR LF.
    ASSERT_EQ(host->Messages().size(), 1u);
    EXPECT_EQ(host->Messages()[0], "发生下列的错误:\n未找到类 TfrxA\r\n未找到类 TfrxB\r\n");
    // With SilentMode on, the same load adds no message.
    f.Report->EngineOptions()->SilentMode = true;
    LoadText(*f.Report, text);
    EXPECT_EQ(host->Messages().size(), 1u);
}

// A layout another tool saved as UTF-8 with a byte-order mark loads with its
// Chinese texts as they were.
TEST(ReportFile, LayoutWithUtf8ByteOrderMarkLoads)
{
    Fixture f;
    f.Build();
    f.Report->ReportOptions()->Password.clear();
    const std::string saved = SaveText(*f.Report);
    Fixture g;
    // The GBK save is converted to UTF-8 and prefixed with the three-byte byte-order mark, yet a
    // save after loading gives the original GBK bytes.
    LoadText(*g.Report, "\xEF\xBB\xBF" + GbkToUtf8(saved));
    EXPECT_EQ(g.Report->ReportOptions()->Name, "收费明细");
    ASSERT_TRUE(g.Report->FindObject("Page1"));
    EXPECT_EQ(SaveText(*g.Report), saved);
}

// A style sheet that fails half-way (an unknown property, a colour that is
// no number) raises and leaves the sheet as it was.
TEST(ReportFile, StyleSheetFailingHalfWayChangesNothing)
{
    TfrxStyleSheet sheet;
    // An item that exists before the load. It must be the only one left after the failed load.
    sheet.Add()->Name = "kept";
    const std::string bad = "<?xml version=\"1.0\" encoding=\"GBK\"?><stylesheet>"
                            "<style Name=\"a\"><item Name=\"t\" Color=\"1\" Font.NamStyle=\"1\"/>"
                            "<item Name=\"d\" Color=\"5368ta\" Color=\"5\"/></style></stylesheet>";
    TStringStream s(bad);
    // The second item has a non-numeric Color and a repeated Color. The first item has the unknown
    // property Font.NamStyle.
    EXPECT_THROW(sheet.LoadFromStream(&s), Exception);
    ASSERT_EQ(sheet.Count(), 1);
    EXPECT_EQ(sheet.Items(0)->Name, "kept");
}

// A report's style set read from a file that fails at its second item keeps
// none of the first.
TEST(ReportFile, StylesFailingPartWayKeepNone)
{
    TfrxReport report;
    const std::string bad = "<?xml version=\"1.0\" encoding=\"GBK\"?><style Name=\"s\">"
                            "<item Name=\"t\" Color=\"1\"/>"
                            "<item Name=\"d\" Color=\"5368ta\" Color=\"5\"/></style>";
    TStringStream s(bad);
    EXPECT_THROW(report.Styles()->LoadFromStream(&s), Exception);
    // The first item reads without error, yet the count is 0, so nothing read before the failure
    // is kept.
    EXPECT_EQ(report.Styles()->Count(), 0);
}

// A variables file that fails part way (a GBK file whose first item's name
// holds NUL bytes and whose item names a property twice, as the fuzzer found
// it) keeps none of what it read, at its first item or a later one.
TEST(ReportFile, VariablesFailingPartWayKeepNone)
{
    // Both cases share this header and differ only in their item lines.
    const std::string head = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<variables>\r\n";
    // The literal's bytes, NULs included, without its closing NUL.
    const auto Bytes = [](const auto& literal) { return std::string(literal, sizeof(literal) - 1); };
    const std::string cases[] = {
        head + Bytes("  <item Name=\"\xb1\xe4\0\0\" name=\"x\" Value=\"1\"/>\r\n</variables>\r\n"),
        head + Bytes("  <item Name=\"ok\" Value=\"1\"/>\r\n  <item Name=\"a\0\0b\" NAME=\"x\"/>\r\n</variables>\r\n"),
    };
    for (const std::string& c : cases) {
        TfrxVariables v;
        TStringStream s(c);
        EXPECT_THROW(v.LoadFromStream(&s), Exception);
        // Each case uses a new variable list, so a count of 0 shows no item of that file was kept.
        EXPECT_EQ(v.Count(), 0);
    }
}

TEST(ReportFile, Files)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    Fixture f;
    f.Build();
    f.Report->ReportOptions()->Password.clear();
    // Fixed file name in the temp directory. It is deleted at the end unless an assertion stops
    // the test first.
    const std::string dir = GetTempDir();
    const std::string name = dir + "qz_report_test.fr3";
    f.Report->SaveToFile(name);
    Fixture g;
    EXPECT_TRUE(g.Report->LoadFromFile(name));
    // A file load records the path in FileName.
    EXPECT_EQ(g.Report->FileName, name);
    EXPECT_EQ(SaveText(*g.Report), SaveText(*f.Report));
    // Saving again replaces the file whole; a folder that does not exist
    // gives an error and no file.
    g.Report->Pages(0)->SetName("Renamed");
    g.Report->SaveToFile(name);
    Fixture h;
    h.Report->LoadFromFile(name);
    // The renamed page proves that the second save replaced the file's content.
    EXPECT_TRUE(h.Report->FindObject("Renamed"));
    EXPECT_THROW(g.Report->SaveToFile(dir + "qz_no_such_folder/x.fr3"), Exception);
    EXPECT_FALSE(FileExists(dir + "qz_no_such_folder/x.fr3"));
    DeleteFile(name);
    // A missing file returns false. The report then has no pages, although g held the loaded
    // layout before.
    EXPECT_FALSE(g.Report->LoadFromFile(dir + "qz_no_such_layout.fr3"));
    EXPECT_EQ(g.Report->PagesCount(), 0);
    // With the second argument true, the same missing file raises EFOpenError instead of returning
    // false.
    EXPECT_THROW(g.Report->LoadFromFile(dir + "qz_no_such_layout.fr3", true), EFOpenError);
}

TEST(ReportFile, ExternalXmlToolAcceptsTheFiles)
{
    // Skips the test instead of failing when the tool is missing. command -v returns nonzero in
    // that case.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not installed";
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    Fixture f;
    f.Build();
    // A name of this run's own: runs at the same time must not share the file.
    const std::string name = GetTempDir() + "qz_report_xmllint-" + std::to_string(getpid()) + ".fr3";
    f.Report->SaveToFile(name);
    // The name is wrapped in single quotes for the shell. xmllint returns 0 for a well-formed
    // file.
    EXPECT_EQ(std::system(("xmllint --noout '" + name + "' 2>/dev/null").c_str()), 0);
    TfrxVariables vars;
    // A value with angle brackets and GBK text checks the escaping and encoding of a variables
    // file.
    vars.SetVariables("名称", Variant("恒岳 <驾校>"));
    vars.SaveToFile(name);
    EXPECT_EQ(std::system(("xmllint --noout '" + name + "' 2>/dev/null").c_str()), 0);
    DeleteFile(name);
}

TEST(ReportFile, DataSetItemsOfUnknownDataSetsStayNamed)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    std::string text;
    {
        Fixture f;
        text = SaveText(*f.Report);
    }
    // The application's data sets are gone: the layout still names them.
    TfrxReport lone(nullptr);
    // SilentMode keeps errors about the missing data sets from being shown through the host.
    lone.EngineOptions()->SilentMode = true;
    LoadText(lone, text);
    ASSERT_EQ(lone.DataSets()->Count(), 2);
    EXPECT_EQ(lone.DataSets()->Items(1)->DataSet(), nullptr);
    EXPECT_EQ(lone.DataSets()->Items(1)->DataSetName(), "d0");
    // The saved text no longer contains DataSet="d0" once the item's data set is null, even though
    // the name is kept.
    EXPECT_EQ(SaveText(lone).find("DataSet=\"d0\""), std::string::npos);
    // Building it names the missing data set and builds nothing.
    EXPECT_FALSE(lone.PrepareReport());
    // Both missing data sets are named, each on a CR LF line, "d0" first.
    EXPECT_EQ(lone.Errors()->Text(), "数据集 \"d0\" 不存在\r\n数据集 \"u\" 不存在\r\n");
    EXPECT_EQ(static_cast<TfrxPreviewPages*>(lone.PreviewPages())->Count(), 0);
}

TEST(ReportFile, SettingsStoreByIniFileName)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TfrxReport r(nullptr);
    const std::string name = GetTempDir() + "qz_report_settings.ini";
    // The file is removed first, so the existence check below proves that this write created it.
    DeleteFile(name);
    r.IniFile = name;
    {
        auto store = r.OpenSettingsStore();
        store->WriteString("Form.TfrxPreviewForm", "Zoom", "1.5");
        store->UpdateFile();
    }
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(r.OpenSettingsStore()->ReadString("Form.TfrxPreviewForm", "Zoom", ""), "1.5");
    DeleteFile(name);
}

TEST(ReportFile, DamagedLayoutsNeverCrashAndNeverHalfLoad)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    const std::string good = BuiltLayout();
    Fixture f;
    f.Report->EngineOptions()->SilentMode = true;
    const std::string before = SaveText(*f.Report);
    // A fixed seed makes the damaged texts the same on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // A linear congruential step on 32-bit unsigned arithmetic, which wraps on overflow. The
        // low 8 bits are dropped and 24 bits are kept.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    std::vector<std::string> damaged;
    // Cuts every 97 bytes, starting with the empty text at cut 0.
    for (size_t cut = 0; cut < good.size(); cut += 97) damaged.push_back(good.substr(0, cut));
    // Bytes that matter to the XML syntax, hex digits, a high byte and NUL. The array holds 12 of
    // them.
    const char noise[] = {'<', '>', '"', '&', '#', ';', '/', ' ', '0', 'F', '\xB1', '\x00'};
    for (int i = 0; i < 300; ++i) {
        std::string d = good;
        // Three random positions are overwritten. good is not empty, so the modulo is defined.
        for (int k = 0; k < 3; ++k) d[next() % d.size()] = noise[next() % sizeof(noise)];
        damaged.push_back(d);
    }
    int refused = 0;
    for (const auto& d : damaged) {
        TStringStream s(d);
        try {
            f.Report->LoadFromStream(&s);
        } catch (const std::exception&) {
            ++refused;
            EXPECT_EQ(SaveText(*f.Report), before);
            continue;
        }
        // A damaged file that still reads: start the next round from the same state.
        LoadText(*f.Report, before);
    }
    // At least one damaged text must have been refused.
    EXPECT_GT(refused, 0);
}

TEST(ReportFile, EveryPictureKindRoundTrips)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    // WMF bytes followed by six filler bytes.
    std::string wmf = std::string("\xD7\xCD\xC6\x9A\x00\x00\x00\x00\x00\x00\xA0\x05\xD0\x02\xA0\x05", 16) +
                      std::string(6, '\x01');
    // An EMF header record (type 1, 88 bytes): bounds, a 100 x 100 mm frame, signature.
    std::string emf = std::string("\x01\x00\x00\x00\x58\x00\x00\x00", 8) + std::string(16, '\x02') +
                      std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x10\x27\x00\x00\x10\x27\x00\x00", 16) +
                      " EMF" + std::string(44, '\x03');
    // An ICO header followed by 30 filler bytes.
    std::string ico = std::string("\x00\x00\x01\x00\x01\x00\x20\x20", 8) + std::string(30, '\x04');
    struct Case {
        TfrxGraphicKind Kind;
        std::string Bytes;
        int Width, Height;
    } cases[] = {
        {gkBitmap, TinyBmp(), 2, 1},
        {gkJPEG, TinyJpeg(), 3, 5},
        {gkMetafile, wmf, 96, 48},
        {gkMetafile, emf, 378, 378},
        {gkIcon, ico, 32, 32},
    };
    // Each case uses a new report with one page and one picture named "P".
    for (const auto& c : cases) {
        TfrxReport r(nullptr);
        auto* page = new TfrxReportPage(&r);
        auto* pic = new TfrxPictureView(page);
        pic->SetName("P");
        // The kind and size are taken from the bytes given, with no kind passed in.
        pic->Picture()->SetData(c.Bytes);
        ASSERT_EQ(pic->Picture()->Kind(), c.Kind);
        EXPECT_EQ(pic->Picture()->Width(), c.Width);
        EXPECT_EQ(pic->Picture()->Height(), c.Height);
        const std::string text = SaveText(r);
        TfrxReport back(nullptr);
        LoadText(back, text);
        auto* got = DynamicCast<TfrxPictureView>(back.FindObject("P"));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->Picture()->Kind(), c.Kind);
        // The loaded picture's bytes equal the input, and a second save equals the first.
        EXPECT_EQ(got->Picture()->Data(), c.Bytes);
        EXPECT_EQ(SaveText(back), text);
    }
}

}  // namespace
