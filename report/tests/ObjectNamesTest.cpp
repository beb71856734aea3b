// Objects named as the report's script already names something: a routine
// (Date, Sum …), a type, the report's own Report, Engine, Outline and Value,
// or the Get behind <…>. The report is built, previewed and exported with
// the object where the layout puts it, and the name keeps the meaning it
// had for expressions.
#include "EngineFixture.h"
#include "ExportTestSupport.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "GuiTesting.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxExportPDF.h"
#include "frxPreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Named, not anonymous: the file may be compiled in one batch with others.
namespace objectnamestest {

using namespace enginetest;
using namespace exporttest;

// Three students paying 1, 2 and 3; a probe in the footer tells what the
// name stands for in an expression.
struct Case {
    const char* Name;
    const char* Probe;       // an expression using the name in its first meaning
    const char* Expected;    // what the probe prints
    const char* Condition;   // a highlight condition on the probe, or empty
    const char* Script = "";  // the report's script, when the probe needs one
};

const Case Cases[] = {
    {"Sum", "[SUM(<s.\"Fee\">)]", "6", ""},
    {"Count", "[COUNT()]", "3", ""},
    {"Min", "[MIN(<s.\"Fee\">)]", "1", ""},
    {"Max", "[MAX(<s.\"Fee\">)]", "3", ""},
    {"Date", "[DateToStr(Date)]", "", ""},   // today, filled in below
    {"Time", "[Time < 1]", "True", ""},
    {"Report", "[Report.ClassName]", "TfrxReport", ""},
    {"Engine", "[Engine.ClassName]", "TfrxEngine", ""},
    {"Outline", "[Outline.ClassName]", "TfrxOutline", ""},
    // The value being printed reaches a highlight through Value.
    {"Value", "[1 + 5]", "6", "Value = 6"},
    {"Get", "[<s.\"Fee\"> * 10]", "30", ""},
    // A type's name: the script declares a variable of that type.
    {"Integer", "[n + 1]", "8", "", "var n: Integer;\r\nbegin\r\n  n := 7;\r\nend."},
};

enum class Kind { Memo, Band, Page };

std::string Escape(const std::string& text)
{
    std::string r;
    for (char ch : text)
        r += ch == '\r' ? "&#13;" : ch == '\n' ? "&#10;" : ch == '<' ? "&#60;" : ch == '>' ? "&#62;" : ch == '"' ? "&#34;" : ch == '&' ? "&#38;" : std::string(1, ch);
    return r;
}
const char* KindName(Kind k) { return k == Kind::Memo ? "memo" : k == Kind::Band ? "band" : "page"; }

// The layout with the name given to the memo at the row's right, to the
// data band or to the page.
std::string Layout(const Case& c, Kind kind)
{
    const std::string page = kind == Kind::Page ? c.Name : "Page1";
    const std::string band = kind == Kind::Band ? c.Name : "MasterData1";
    const std::string memo = kind == Kind::Memo ? c.Name : "Amount";
    std::string highlight;
    if (*c.Condition)
        highlight = std::string(" Highlight.Color=\"255\" Highlight.Condition=\"") + c.Condition + "\"";
    const std::string script = *c.Script ? std::string(" ScriptText.Text=\"") + Escape(c.Script) + "\"" : "";
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Name=\"\"") + script + ">" +
           "<TfrxReportPage Name=\"" + page +
           "\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">"
           "<TfrxMasterData Name=\"" + band + "\" Top=\"40\" Height=\"20\" Width=\"718\" DataSetName=\"s\">"
           "<TfrxMemoView Name=\"StudentName\" Left=\"0\" Top=\"0\" Width=\"150\" Height=\"18\" "
           "Memo.Text=\"[s.&#34;Name&#34;]\"/>"
           "<TfrxMemoView Name=\"" + memo + "\" Left=\"200\" Top=\"1\" Width=\"100\" Height=\"18\" "
           "Memo.Text=\"Fee[s.&#34;Fee&#34;]\"/>"
           "</TfrxMasterData>"
           "<TfrxFooter Name=\"Footer1\" Top=\"100\" Height=\"20\" Width=\"718\">"
           "<TfrxMemoView Name=\"Probe\" Left=\"300\" Top=\"0\" Width=\"200\" Height=\"18\" Color=\"16777215\" "
           "Memo.Text=\"" + Escape(c.Probe) + "\"" + highlight + "/>"
           "</TfrxFooter></TfrxReportPage></TfrxReport>";
}

struct TNamedReport {
    explicit TNamedReport(const Case& c, Kind kind)
    {
        // The data set is there before the layout that names it is loaded.
        Data = MakeStudents({{1, "王五", "A", 1}, {2, "李四", "A", 2}, {3, "张三", "B", 3}});
        Set = std::make_unique<TfrxDBDataset>(nullptr);
        Set->SetName("s");
        Set->SetDataSet(Data.get());
        Report->EngineOptions()->SilentMode = true;
        TStringStream s(Layout(c, kind));
        Report->LoadFromStream(&s);
        Report->DataSets()->Add(Set.get());
    }
    ~TNamedReport() { Report.reset(); }
    std::unique_ptr<TfrxReport> Report = std::make_unique<TfrxReport>();
    std::unique_ptr<TDataSet> Data;
    std::unique_ptr<TfrxDBDataset> Set;
};

std::string Expected(const Case& c)
{
    return std::string(c.Name) == "Date" ? DateToStr(Date()) : std::string(c.Expected);
}

std::string TextOf(TfrxComponent* c)
{
    auto* m = DynamicCast<TfrxCustomMemoView>(c);
    if (!m) return "(no text)";
    std::string t = m->GetComponentText();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

// The prepared page's objects of that name, by their absolute place.
std::vector<TfrxComponent*> Named(TfrxReportPage* page, const std::string& name)
{
    std::vector<TfrxComponent*> r;
    for (TfrxComponent* c : page->AllObjects())
        if (c->Name() == name) r.push_back(c);
    return r;
}

// The built page object by object: three rows at 0, 20 and 40, each with
// its name and its fee memo at 200 (one pixel down), the footer at 60 with
// the probe's value.
void ExpectBuilt(TfrxReport* report, const Case& c, Kind kind)
{
    SCOPED_TRACE(std::string(c.Name) + " as " + KindName(kind));
    TfrxPreviewPages* pages = static_cast<TfrxPreviewPages*>(report->PreviewPages());
    ASSERT_EQ(pages->Count(), 1);
    TfrxReportPage* p = pages->GetPage(0);
    ASSERT_NE(p, nullptr);
    // The layout keeps its names after the run.
    ASSERT_NE(report->FindObject(c.Name), nullptr);
    EXPECT_EQ(report->FindObject(c.Name)->ClassName(),
              kind == Kind::Memo ? "TfrxMemoView" : kind == Kind::Band ? "TfrxMasterData" : "TfrxReportPage");
    const std::string band = kind == Kind::Band ? c.Name : "MasterData1";
    const std::string memo = kind == Kind::Memo ? c.Name : "Amount";
    const std::vector<TfrxComponent*> rows = Named(p, band);
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<TfrxComponent*> fees = Named(p, memo);
    ASSERT_EQ(fees.size(), 3u);
    const char* const names[] = {"王五", "李四", "张三"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rows[size_t(i)]->Top(), 20 * i, 1) << i;
        EXPECT_NEAR(fees[size_t(i)]->AbsLeft(), 200, 1) << i;
        EXPECT_NEAR(fees[size_t(i)]->AbsTop(), 1 + 20 * i, 1) << i;
        EXPECT_EQ(TextOf(fees[size_t(i)]), "Fee" + std::to_string(i + 1)) << i;
        const std::vector<TfrxComponent*> n = Named(p, "StudentName");
        ASSERT_EQ(n.size(), 3u);
        EXPECT_EQ(TextOf(n[size_t(i)]), names[i]) << i;
    }
    const std::vector<TfrxComponent*> probe = Named(p, "Probe");
    ASSERT_EQ(probe.size(), 1u);
    EXPECT_NEAR(probe[0]->AbsLeft(), 300, 1);
    EXPECT_NEAR(probe[0]->AbsTop(), 60, 1);
    EXPECT_EQ(TextOf(probe[0]), Expected(c));
    if (*c.Condition) EXPECT_TRUE(static_cast<TfrxCustomMemoView*>(probe[0])->Highlight()->Active);
}

TEST(ObjectNames, NamesTheScriptKnowsBuildWithTheirFirstMeaning)
{
    for (const Case& c : Cases)
        for (Kind kind : {Kind::Memo, Kind::Band, Kind::Page}) {
            TNamedReport r(c, kind);
            ASSERT_TRUE(r.Report->PrepareReport())
                << c.Name << " as " << KindName(kind) << ": " << r.Report->Errors()->Text();
            EXPECT_EQ(r.Report->Errors()->Count(), 0) << r.Report->Errors()->Text();
            ExpectBuilt(r.Report.get(), c, kind);
            // A second build over the same report sets its script up again.
            ASSERT_TRUE(r.Report->PrepareReport()) << c.Name << " again: " << r.Report->Errors()->Text();
            ExpectBuilt(r.Report.get(), c, kind);
        }
}

TEST(ObjectNames, PreviewAndPdfShowTheReport)
{
    GuiTest::Init();
    frxPreview::Initialize();
    TScratch dir("object_names");
    for (const Case& c : Cases)
        for (Kind kind : {Kind::Memo, Kind::Band, Kind::Page}) {
            SCOPED_TRACE(std::string(c.Name) + " as " + KindName(kind));
            // The modal preview window builds the report in its own loop.
            {
                TNamedReport r(c, kind);
                GuiTest::TManualTime time;
                int pagesShown = -1;
                std::string status;
                GuiTest::Later([&] {
                    TfrxPreviewForm* f = nullptr;
                    for (int i = 0; i < Screen->FormCount() && !f; ++i)
                        f = dynamic_cast<TfrxPreviewForm*>(Screen->Forms(i));
                    ASSERT_NE(f, nullptr);
                    time.Advance(50);
                    pagesShown = f->Preview()->PageCount();
                    status = f->StatusBar->Panels()->Items(0)->Text();
                    f->CancelB->Click();
                });
                r.Report->ShowReport();
                EXPECT_EQ(pagesShown, 1) << r.Report->Errors()->Text();
                EXPECT_EQ(status, "第 1 页 共 1 页");
                EXPECT_EQ(r.Report->Errors()->Count(), 0) << r.Report->Errors()->Text();
            }
            // Exported, the texts read back from the file.
            {
                TNamedReport r(c, kind);
                ASSERT_TRUE(r.Report->PrepareReport()) << r.Report->Errors()->Text();
                TfrxPDFExport pdf;
                pdf.ShowDialog = false;
                pdf.FileName = dir.Dir + "names.pdf";
                ASSERT_TRUE(r.Report->Export(&pdf));
                const std::string text = RunTool("pdftotext -layout '" + pdf.FileName + "' - 2>&1");
                for (const std::string& t : {std::string("王五"), std::string("Fee2"), std::string("张三"), Expected(c)})
                    EXPECT_NE(text.find(t), std::string::npos) << t << " in\n" << text;
            }
        }
}

}  // namespace objectnamestest
