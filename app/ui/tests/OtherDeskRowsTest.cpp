// A save of a row that is meant to be there (the school's company record, a
// grid's stored layout) while another workstation is deleting or adding that
// row: this desk looked for the row before the other committed and writes
// after, waiting for the file. What this desk saved is what is kept, in one
// row, and its confirmation is true.
#include "Objs.h"
#include "SmallDlgs.h"
#include "UiTestDb.h"
#include "qzGridcx.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

class OtherDeskRowsTest : public UiDbTest {
protected:
    void TearDown() override
    {
        GOperator->Reset();
        UiDbTest::TearDown();
    }
};

TEST_F(OtherDeskRowsTest, ASaveMeetingAnotherDeskDeletingOrAddingItsRowIsKept)
{
    GOperator->LoginId = "sa";
    TRecordSet students;
    students.Open("select Id, Name from students");
    TForm form(nullptr);
    TqzGridcx* grid = TqzGridcx::CreateWithLayout(&form, 1006, students.DataSet(), &form);
    grid->SetLayout("Name=True80\r\nId=False33\r\n");
    const std::string layout = grid->Layout();

    struct Case {
        const char* What;
        const char* Stored;   // the row as it was before
        const char* DeskB;    // desk B's statement, committed while this desk waits to write
        std::function<void(std::function<void()> saving)> Save;   // saving: just before this desk's save
        const char* Kept;
        std::string Expected;
        std::vector<std::string> Told;
    };
    // 公司信息 opened on the stored record: a name typed, 确定.
    auto company = [](std::function<void()> saving) {
        GCompany->Load();
        TDialogScript script({[saving] {
            auto* f = ShownForm<TCompanyInfoFrm>();
            ASSERT_NE(f, nullptr);
            f->edtCompanyName1->SetText("恒岳驾校");
            saving();
            f->OkBtn1->Click();
        }});
        CompanyInfo::Edit(GCompany, false);
    };
    auto saveLayout = [grid](std::function<void()> saving) {
        saving();
        grid->SaveLayoutClick();
    };
    const std::vector<std::string> saved{"\r\n列样式保存成功.\t"};
    const Case cases[] = {
        {"company deleted", "insert into Company (Id, CompanyName) values (1, '旧名')", "delete from Company", company,
         "select Id || ':' || CompanyName from Company", "1:恒岳驾校", {}},
        {"layout deleted", "insert into syscols (F02, F06) values (1006, 'Id=True10')", "delete from syscols",
         saveLayout, "select F02 || ':' || F06 from syscols", "1006:" + layout, saved},
        {"layout added", "", "insert into syscols (F02, F06) values (1006, 'Id=True10')", saveLayout,
         "select F02 || ':' || F06 from syscols", "1006:" + layout, saved},
    };
    for (const Case& c : cases) {
        Exec(std::string("delete from Company; delete from syscols;") + c.Stored);
        const size_t before = Rec.Messages().size();
        TOtherDesk deskB(ConnStr());
        deskB.Run([&] {
            GDatabase->BeginTrans();
            GDatabase->Execute(c.DeskB);
        });
        std::thread commit;
        std::chrono::steady_clock::time_point start;
        try {
            c.Save([&] {
                start = std::chrono::steady_clock::now();
                commit = std::thread([&deskB] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    deskB.Db().CommitTrans();
                });
            });
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.What << ": " << e.what();
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (commit.joinable()) commit.join();
        EXPECT_GE(waited, std::chrono::milliseconds(200)) << c.What << ": the save waited for desk B";
        EXPECT_EQ(Column(c.Kept), std::vector<std::string>{c.Expected}) << c.What;
        const std::vector<std::string> all = Rec.Messages();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(std::min(before, all.size())), all.end()), c.Told)
            << c.What;
    }
}

}  // namespace
