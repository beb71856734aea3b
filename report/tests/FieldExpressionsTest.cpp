// Text objects whose bracketed expressions compute with data fields: only a
// bare alias."field" reads the field as it is; anything more is computed by
// the script, row by row, and prints the computed value on the prepared
// pages and in what the exports write.
#include "EngineFixture.h"
#include "ExportTestSupport.h"

#include "StringLists.h"
#include "frxExportPDF.h"

#include <gtest/gtest.h>

#include <map>

using namespace enginetest;

namespace {

// The texts of the prepared text objects by name, one entry per row.
std::map<std::string, std::vector<std::string>> PreparedTexts(TReportFixture& f)
{
    std::map<std::string, std::vector<std::string>> out;
    TfrxPreviewPages* pages = f.Pages();
    for (int i = 0; i < pages->Count(); ++i) {
        std::function<void(TfrxComponent*)> walk = [&](TfrxComponent* c) {
            if (auto* m = DynamicCast<TfrxCustomMemoView>(c)) {
                std::string t = m->GetComponentText();
                while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
                out[m->Name()].push_back(t);
            }
            for (TfrxComponent* child : c->Objects()) walk(child);
        };
        walk(pages->GetPage(i));
    }
    return out;
}

using TMemos = std::vector<std::pair<std::string, std::string>>;

struct TFeeList {
    TReportFixture F;
    TfrxDBDataset* D0;
    explicit TFeeList(const TMemos& memos)
    {
        // Id serves as the quantity: 张三 pays 100 once, 李四 80.5 twice.
        F.Data.push_back(MakeStudents({{1, "张三", "A", 100}, {2, "李四", "B", 80.5}}));
        D0 = F.AddDataSet(F.Data.back().get(), "d0");
        auto* band = F.AddBand<TfrxMasterData>(F.Page, "MasterData1", 40, 20);
        band->SetDataSet(D0);
        double left = 0;
        for (const auto& [name, text] : memos) {
            F.AddMemo(band, name, left, 0, 80, 18, text);
            left += 85;
        }
    }
};

}  // namespace

TEST(FieldExpressions, AMemoComputesWithItsFields)
{
    TFeeList list(TMemos{
        {"Bare", "[d0.\"Fee\"]"},
        {"Less", "[d0.\"Fee\" - 50]"},
        {"Times", "[d0.\"Fee\" * d0.\"Id\"]"},
        {"Joined", "[d0.\"Name\" + '同学']"},
        {"Mixed", "[<d0.\"Fee\"> + d0.\"Id\"]"},
        {"Chosen", "[IIF(d0.\"Fee\" > 90, '足额', '欠费')]"},
        {"Literal", "['d0.\"Fee\" 不是字段']"},
        {"Around", "应收 [d0.\"Fee\" + 0.5] 元"},
    });
    auto* sum = list.F.AddBand<TfrxReportSummary>(list.F.Page, "ReportSummary1", 80, 20);
    list.F.AddMemo(sum, "Total", 0, 0, 200, 18, "[SUM(d0.\"Fee\" - 50, MasterData1)]");
    ASSERT_TRUE(list.F.Report->PrepareReport()) << list.F.Report->Errors()->Text();
    const auto texts = PreparedTexts(list.F);
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Bare", {"100", "80.5"}},
        {"Less", {"50", "30.5"}},
        {"Times", {"100", "161"}},
        {"Joined", {"张三同学", "李四同学"}},
        {"Mixed", {"101", "82.5"}},
        {"Chosen", {"足额", "欠费"}},
        {"Literal", {"d0.\"Fee\" 不是字段", "d0.\"Fee\" 不是字段"}},
        {"Around", {"应收 100.5 元", "应收 81 元"}},
        {"Total", {"80.5"}},
    };
    EXPECT_EQ(texts, expected);

    // The PDF a reader opens shows the computed values, not the bare fields.
    exporttest::TScratch dir("fieldexpr");
    TfrxPDFExport pdf;
    pdf.ShowDialog = false;
    pdf.FileName = dir.Dir + "fees.pdf";
    ASSERT_TRUE(list.F.Report->Export(&pdf));
    std::string text = exporttest::RunTool("pdftotext -layout '" + pdf.FileName + "' - 2>&1");
    for (const char* shown : {"张三同学", "李四同学", "161", "30.5", "应收 81 元", "足额", "欠费", "80.5"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
    // 张三's row: the bare fee, the fee less 50, the fee times one, in order.
    const size_t row = text.find("100");
    ASSERT_NE(row, std::string::npos) << text;
    const std::string line = text.substr(row, text.find('\n', row) - row);
    EXPECT_NE(line.find("50"), std::string::npos) << line;
    EXPECT_NE(line.find("101"), std::string::npos) << line;
}

// A wrong expression is reported as the operator wrote it, and a field of a
// data set the report lacks is named as unknown; neither prints a field.
TEST(FieldExpressions, FaultsAreReportedAsWritten)
{
    {
        TFeeList list(TMemos{{"Broken", "[d0.\"Fee\" -]"}});
        EXPECT_FALSE(list.F.Report->PrepareReport());
        const std::string errors = list.F.Report->Errors()->Text();
        EXPECT_NE(errors.find("Broken: 表达式错误 'd0.\"Fee\" -'"), std::string::npos) << errors;
    }
    {
        TFeeList list(TMemos{{"Stranger", "[x.\"Fee\" + 1]"}});
        list.F.Report->PrepareReport();
        const std::string errors = list.F.Report->Errors()->Text();
        EXPECT_NE(errors.find("未知的变量或数据库字段: x.\"Fee\""), std::string::npos) << errors;
    }
}
