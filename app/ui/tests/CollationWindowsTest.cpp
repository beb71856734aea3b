// The school's names in the program's grids: the main window's student list
// sorted by a click on the 姓名 header or the 业务员 header, and a list
// window sorted by its 姓名 header, give the order of the Chinese collation.
#include "CollationCases.h"
#include "Facade.h"
#include "InfoList.h"
#include "Login.h"
#include "Objs.h"
#include "UiTestDb.h"
#include "UisGrids.h"
#include "cxGridDBTableView.h"
#include "cxGridTableLayout.h"
#include "main.h"

#include <algorithm>

namespace {

using namespace CollationCases;

const std::string kNull = "<Null>";
constexpr int kNames = int(std::size(kNamesInOrder));

std::string Quoted(std::string_view s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

class CollationWindowsTest : public UiDbTest {
protected:
    void SetUp() override
    {
        UiDbTest::SetUp();
        // One salesman per name, the names in order of their ids shifted,
        // and one student per name as entered, each with a salesman.
        for (int i = 0; i < kNames; ++i)
            Exec("insert into employees(Id, Name, Duty) values (" + std::to_string(i + 1) + ", " +
                 Quoted(kNamesInOrder[size_t((i * 7) % kNames)]) + ", '业务员')");
        for (int i = 0; i < kNames; ++i)
            Exec("insert into students(Id, Name, Drivetype, SalemanId) values (" + std::to_string(i + 1) + ", " +
                 Quoted(kNamesAsEntered[size_t(i)]) + ", 'C1', " + std::to_string(i + 1) + ")");
        Exec("insert into students(Id, Name, Drivetype) values (" + std::to_string(kNames + 1) + ", null, 'C1')");
        if (!PubFrm) PubFrm = new TPubFrm(Application);
        if (!GMall) GMall = new Tmall(Application);
        Login::CopyOperator(TOperator(), *GOperator);
        GOperator->Load("sa");
    }
    void TearDown() override
    {
        Frm.reset();
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (auto* f = dynamic_cast<TInfoListFrm*>(Screen->Forms(i))) delete f;
        UiDbTest::TearDown();
    }
    // The logged-in main window listing every student (all are in training).
    TGridcx* StudentGrid()
    {
        Frm = std::make_unique<TmainFrm>(nullptr);
        Frm->SetCommandLine({"sa", "", "x"});
        EXPECT_TRUE(Frm->Login(true));
        Frm->Show();
        // A stored layout showing the two name columns side by side.
        Frm->StudentGrid->SetLayout("Name=True80\r\nSalemanName=True80\r\n");
        GuiTest::ProcessEvents();
        EXPECT_EQ(Frm->StudentGrid->RowCount(), kNames + 1);
        return Frm->StudentGrid;
    }
    // A click on the header of the column of a field.
    static void ClickHeader(TqzGridcx* AGrid, const std::string& AField)
    {
        TcxGridDBColumn* column = AGrid->View()->GetColumnByFieldName(AField);
        ASSERT_NE(column, nullptr) << AField;
        AGrid->View()->ViewInfo()->Recalculate();
        TcxGridHeaderViewInfo* header = AGrid->View()->ViewInfo()->HeaderViewInfo();
        for (int i = 0; i < header->Count(); ++i)
            if (header->Items(i)->Column() == column) {
                const TRect r = header->Items(i)->Bounds;
                ASSERT_LE(r.Left + 6, AGrid->View()->Site()->Width()) << AField << " lies beyond the grid";
                GuiTest::Click(AGrid->View()->Site(), TPoint{r.Left + 6, (r.Top + r.Bottom) / 2});
                GuiTest::ProcessEvents();
                return;
            }
        FAIL() << "no header shows " << AField;
    }
    // A column's values, top to bottom, as the grid shows its rows.
    static std::vector<std::string> Shown(TqzGridcx* AGrid, const std::string& AField)
    {
        const int item = AGrid->View()->GetColumnByFieldName(AField)->Index();
        std::vector<std::string> v;
        for (int i = 0; i < AGrid->RowCount(); ++i) {
            const Variant value = AGrid->View()->ViewData()->GetRecordByIndex(i)->GetValue(item);
            v.push_back(VarIsNull(value) ? kNull : VarToStr(value));
        }
        return v;
    }
    static std::vector<std::string> InOrder(bool ANullFirst)
    {
        std::vector<std::string> v(std::begin(kNamesInOrder), std::end(kNamesInOrder));
        if (ANullFirst) v.insert(v.begin(), kNull);
        return v;
    }
    std::unique_ptr<TmainFrm> Frm;
};

TEST_F(CollationWindowsTest, TheStudentGridSortsByNameAndBySalesmanInTheCollationsOrder)
{
    TGridcx* grid = StudentGrid();
    ClickHeader(grid, "Name");
    EXPECT_EQ(Shown(grid, "Name"), InOrder(true));
    // 业务员: the student without a salesman first.
    ClickHeader(grid, "SalemanName");
    EXPECT_EQ(Shown(grid, "SalemanName"), InOrder(true));
}

TEST_F(CollationWindowsTest, TheSalesmenListSortsByNameInTheCollationsOrder)
{
    Facade::ShowSalesmen();
    GuiTest::ProcessEvents();
    TInfoListFrm* window = ShownForm<TInfoListFrm>();
    ASSERT_NE(window, nullptr);
    ClickHeader(window->Grid, "Name");
    EXPECT_EQ(Shown(window->Grid, "Name"), InOrder(false));
}

}  // namespace
