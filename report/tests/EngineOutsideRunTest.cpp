// The script's Engine when no page is being built: the report's main program
// runs before the run starts, and the report is built again after a run. A
// page break, a column break or a band shown then does nothing, and the
// report is built as the layout says (such a call used the page of no run).
#include "EngineFixture.h"
#include "StringLists.h"

#include <gtest/gtest.h>

// Named, not anonymous: the file may be compiled in one batch with others.
namespace engineoutsideruntest {

using namespace enginetest;

TEST(EngineOutsideRun, BreaksAndBandsFromTheMainProgramDoNothing)
{
    const char* const calls[] = {"Engine.NewPage;", "Engine.NewColumn;", "Engine.ShowBand(ReportTitle1);",
                                 "Engine.NewPage; Engine.NewColumn; Engine.ShowBand(ReportTitle1);"};
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        TReportFixture f;
        auto* title = f.AddBand<TfrxReportTitle>(f.Page, "ReportTitle1", 0, 30);
        f.AddMemo(title, "Caption", 0, 0, 200, 18, "学员名单");
        f.Report->ScriptText()->SetStrings({"begin", std::string("  ") + call, "end."});
        for (int run = 0; run < 2; ++run) {   // the second after a run has ended
            ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
            EXPECT_EQ(f.Dump(), "page 1\n  ReportTitle ReportTitle1 0,0 718.11x30\n    MemoView Caption 0,0 200x18 \"学员名单\"\n");
        }
    }
}

}  // namespace engineoutsideruntest
