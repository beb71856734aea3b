// Makes the first layout of every report group for the built-in database,
// as an SQL script of rows for the table report:
//   qzmkreports <script.sql>
// A school that starts the program then finds a ready layout behind every
// print button. Each lists the window's rows (d0) under the school's name
// (the company variables of "u"), with column captions on every page, page
// numbers and, for the fee windows, sums; the windows that search by period
// say which period (d1). The statistics windows' item columns depend on the
// school's own items: their layouts make one column per item when they run.
// The script is written under a temporary name and renamed into place.
#include "Graphics.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "frxClass.h"
#include "frxGraphicData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TColumn {
    std::string Caption;
    std::string Text;     // the data cell's text (expressions in brackets)
    double Width;         // pixels
    frxClass::TfrxHAlign Align = frxClass::haLeft;
    std::string Sum;      // the footer's text, when the column is summed
    std::string Format;   // a date or number format of the cell
};

// Item columns the layout makes at run time, one per field "Item<id>" of d0.
struct TItems {
    double Width = 0;     // 0: none
    bool Summed = false;
    std::string Format;
};

struct TLayout {
    int Id;
    int Group;
    std::string Title;
    bool Landscape;
    std::string Period;   // a line under the title naming d1's period (empty: none)
    std::vector<TColumn> Columns;
    TItems Items;
    std::vector<TColumn> After;   // columns after the item columns
};

const double kRow = 20;
// Room between a cell's lines and its text, so that neither touches.
const double kGapX = 5;
const double kGapY = 2;
// Room between the line of the date printed and the table's top line.
const double kClear = 8;
// The least pixel height a narrowed column's font is given (about 7 points).
const int kLeastFontHeight = 9;
const std::string kDate = "yyyy-mm-dd";
const std::string kMoney = "#,##0.00";
const std::string kTick = "√,";

TfrxMemoView* Memo(TfrxComponent* parent, const std::string& name, double left, double top, double width,
                   double height, const std::string& text)
{
    auto* m = new TfrxMemoView(parent);
    m->SetName(name);
    m->SetBounds(left, top, width, height);
    m->SetText(text);
    m->Font()->SetName("宋体");
    m->Font()->SetSize(9);
    m->VAlign = frxClass::vaCenter;
    m->GapX = kGapX;
    m->GapY = kGapY;
    return m;
}

void Boxed(TfrxMemoView* m) { m->Frame()->Typ = TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom}; }

// A number ("#,##0.00"), a date ("yyyy-mm-dd") or a yes/no ("√," is a tick
// for yes and nothing for no).
void Formatted(TfrxMemoView* m, const std::string& format)
{
    if (format.empty()) return;
    if (format == kTick)
        m->DisplayFormat()->Kind = fkBoolean;
    else if (format.find('#') != std::string::npos)
        m->DisplayFormat()->Kind = fkNumeric;
    else
        m->DisplayFormat()->Kind = fkDateTime;
    m->DisplayFormat()->FormatStr = format;
}

template <class B> B* Band(TfrxReportPage* page, const std::string& name, double top, double height)
{
    auto* b = new B(page);
    b->SetName(name);
    b->SetTop(top);
    b->SetHeight(height);
    return b;
}

// The memos of one column: its caption, its cell and (summed) its sum, with
// the column's width as designed.
struct TPlaced {
    std::vector<std::string> Names;
    double Left = 0, Width = 0;
};

// The script of a layout with item columns, one per item field of d0 (the
// school's own exam or fee items), made when the report runs: each column
// keeps its share of the designed widths, stretched or narrowed so that the
// table fills the printable width however many items there are; narrowed,
// a column's font shrinks with the room its text has (to no less than about
// 7 points; two pixels spare for glyphs that do not scale evenly, such as
// bold ones), so that its texts still fit between its lines. The
// header, cell and (summed) sum of an item column are copies of hidden
// templates; the columns before the items keep their places, those after
// follow the last item.
std::string ItemScript(const std::vector<TPlaced>& before, double itemWidth, bool summed,
                       const std::vector<TPlaced>& after, double pageWidth)
{
    const std::string gaps = FloatToStr(2 * kGapX);
    double fixed = 0;
    for (const auto* columns : {&before, &after})
        for (const TPlaced& c : *columns) fixed += c.Width;
    std::string s =
        "var\r\n"
        "  Names: TStringList;\r\n"
        "  Data: TfrxDataSet;\r\n"
        "  I, N: Integer;\r\n"
        "  X, K: Extended;\r\n"
        "  Name: String;\r\n"
        "\r\n"
        "procedure Place(M: TfrxMemoView; L, W: Extended);\r\n"
        "var\r\n"
        "  H: Integer;\r\n"
        "begin\r\n"
        "  M.Left := L * K;\r\n"
        "  M.Width := W * K;\r\n"
        "  if K < 1 then\r\n"
        "  begin\r\n"
        "    H := Trunc(-M.Font.Height * (W * K - " + gaps + " - 2) / (W - " + gaps + "));\r\n"
        "    if H < " + IntToStr(kLeastFontHeight) + " then H := " + IntToStr(kLeastFontHeight) + ";\r\n"
        "    if H < -M.Font.Height then M.Font.Height := -H;\r\n"
        "  end;\r\n"
        "end;\r\n"
        "\r\n"
        "procedure AddCell(Template: TfrxMemoView; Band: TfrxBand; Left: Extended; Text: String);\r\n"
        "var\r\n"
        "  M: TfrxMemoView;\r\n"
        "begin\r\n"
        "  M := TfrxMemoView.Create(Band);\r\n"
        "  M.Assign(Template);\r\n"
        "  M.Name := '';\r\n"
        "  Place(M, Left, " + FloatToStr(itemWidth) + ");\r\n"
        "  M.Visible := True;\r\n"
        "  M.Text := Text;\r\n"
        "end;\r\n"
        "\r\n"
        "begin\r\n"
        "  Data := Report.GetDataset('d0');\r\n"
        "  Names := TStringList.Create;\r\n"
        "  Data.GetFieldList(Names);\r\n"
        "  N := 0;\r\n"
        "  for I := 0 to Names.Count - 1 do\r\n"
        "    if Copy(Names[I], 1, 4) = 'Item' then N := N + 1;\r\n"
        "  K := " + FloatToStr(pageWidth) + " / (" + FloatToStr(fixed) + " + N * " + FloatToStr(itemWidth) + ");\r\n";
    double x = 0;
    for (const TPlaced& c : before) {
        for (const std::string& name : c.Names)
            s += "  Place(" + name + ", " + FloatToStr(c.Left) + ", " + FloatToStr(c.Width) + ");\r\n";
        x = c.Left + c.Width;
    }
    s += "  X := " + FloatToStr(x) + ";\r\n"
         "  for I := 0 to Names.Count - 1 do\r\n"
         "  begin\r\n"
         "    Name := Names[I];\r\n"
         "    if Copy(Name, 1, 4) = 'Item' then\r\n"
         "    begin\r\n"
         "      AddCell(ItemHeader, PageHeader1, X, Data.DisplayLabel[Name]);\r\n"
         "      AddCell(ItemCell, MasterData1, X, '[d0.\"' + Name + '\"]');\r\n";
    if (summed) s += "      AddCell(ItemSum, Footer1, X, '[SUM(<d0.\"' + Name + '\">, MasterData1)]');\r\n";
    s += "      X := X + " + FloatToStr(itemWidth) + ";\r\n"
         "    end;\r\n"
         "  end;\r\n"
         "  Names.Free;\r\n";
    double offset = 0;
    for (const TPlaced& c : after) {
        for (const std::string& name : c.Names)
            s += "  Place(" + name + ", X + " + FloatToStr(offset) + ", " + FloatToStr(c.Width) + ");\r\n";
        offset += c.Width;
    }
    s += "end.\r\n";
    return s;
}

// The designed widths stretched to fill the printable width, in whole
// pixels; what rounding leaves goes to the widest column.
std::vector<double> Filled(const std::vector<const TColumn*>& columns, double room)
{
    double total = 0;
    for (const TColumn* c : columns) total += c->Width;
    std::vector<double> widths;
    double used = 0;
    size_t widest = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        widths.push_back(std::floor(columns[i]->Width * room / total));
        used += widths.back();
        if (columns[i]->Width > columns[widest]->Width) widest = i;
    }
    if (!widths.empty()) widths[widest] += room - used;
    return widths;
}

std::string Build(const TLayout& l)
{
    TfrxReport report(nullptr);
    report.Clear();
    // The data sets the layout names; the program puts its own behind the names.
    std::vector<std::unique_ptr<TfrxUserDataSet>> names;
    for (const char* n : {"d0", "d1", "u"}) {
        auto ds = std::make_unique<TfrxUserDataSet>(nullptr);
        ds->SetUserName(n);
        report.DataSets()->Add(ds.get());
        names.push_back(std::move(ds));
    }
    report.EngineOptions()->DoublePass = true;   // "共 n 页" needs the page count
    // An empty value prints as nothing (a date or a fee item never paid, not 0).
    report.EngineOptions()->ConvertNulls = false;
    report.ReportOptions()->Name = l.Title;
    auto* page = new TfrxReportPage(&report);
    page->SetName("Page1");
    page->SetDefaults();
    if (l.Landscape) page->SetOrientation(frxEnums::poLandscape);
    // The table fills the printable width (whole pixels, so that the lines
    // of neighbouring cells fall on one another), and the lines over and
    // under it span it.
    const double width = std::floor((page->PaperWidth() - page->LeftMargin - page->RightMargin) * fr01cm);

    // The school, the title, the period (when the window searches by one)
    // and who printed it when, each on a line of its own, the last clear of
    // the table under it.
    double top = 0;
    auto* title = Band<TfrxReportTitle>(page, "ReportTitle1", top, 0);
    TfrxMemoView* school = Memo(title, "SchoolName", 0, 0, width, 32, "[u.\"u_Company\"]");
    school->Font()->SetSize(15);
    school->Font()->SetStyle(TfrxFont::Bold);
    school->HAlign = frxClass::haCenter;
    TfrxMemoView* caption = Memo(title, "Title", 0, 34, width, 26, l.Title);
    caption->Font()->SetSize(12);
    caption->HAlign = frxClass::haCenter;
    double line = 62;
    if (!l.Period.empty()) {
        TfrxMemoView* period = Memo(title, "Period", 0, line, width, 20, l.Period);
        period->HAlign = frxClass::haCenter;
        Formatted(period, kDate);
        line += 22;
    }
    Memo(title, "Printed", 0, line, width, 20, "制表: [u.\"u_Operator\"]    打印日期: [Date]")->HAlign =
        frxClass::haRight;
    const double titleHeight = line + 20 + kClear;
    title->SetHeight(titleHeight);
    top += titleHeight + 4;

    auto* header = Band<TfrxPageHeader>(page, "PageHeader1", top, kRow);
    top += kRow + 4;
    auto* data = Band<TfrxMasterData>(page, "MasterData1", top, kRow);
    data->SetDataSetName("d0");
    top += kRow + 4;
    const bool summed = l.Items.Summed ||
                        [&] {
                            for (const auto& c : l.Columns)
                                if (!c.Sum.empty()) return true;
                            for (const auto& c : l.After)
                                if (!c.Sum.empty()) return true;
                            return false;
                        }();
    TfrxBand* footer = nullptr;
    if (summed) {
        footer = Band<TfrxFooter>(page, "Footer1", top, kRow);
        top += kRow + 4;
    }
    auto* pageFooter = Band<TfrxPageFooter>(page, "PageFooter1", top, 24);
    Memo(pageFooter, "PageNo", 0, 4, width, 20, "第 [Page#] 页 / 共 [TotalPages#] 页")->HAlign = frxClass::haCenter;

    // A layout without item columns gets its widths here; one with them as
    // designed, which its script stretches when it knows the items.
    std::vector<const TColumn*> all;
    for (const auto* columns : {&l.Columns, &l.After})
        for (const TColumn& c : *columns) all.push_back(&c);
    std::vector<double> widths;
    if (l.Items.Width > 0)
        for (const TColumn* c : all) widths.push_back(c->Width);
    else
        widths = Filled(all, width);

    int n = 0;
    double x = 0;
    auto place = [&](const TColumn& c, double left, double w) {
        ++n;
        TPlaced placed{{}, left, w};
        TfrxMemoView* h = Memo(header, Format("Header%d", {n}), left, 0, w, kRow, c.Caption);
        Boxed(h);
        h->HAlign = frxClass::haCenter;
        h->Font()->SetStyle(TfrxFont::Bold);
        h->Color = TColor(0xE0E0E0);
        placed.Names.push_back(h->Name());
        TfrxMemoView* cell = Memo(data, Format("Cell%d", {n}), left, 0, w, kRow, c.Text);
        Boxed(cell);
        cell->HAlign = c.Align;
        cell->WordWrap = false;
        Formatted(cell, c.Format);
        placed.Names.push_back(cell->Name());
        if (footer && !c.Sum.empty()) {
            TfrxMemoView* s = Memo(footer, Format("Sum%d", {n}), left, 0, w, kRow, c.Sum);
            Boxed(s);
            s->HAlign = c.Align;
            Formatted(s, c.Format);
            placed.Names.push_back(s->Name());
        }
        return placed;
    };
    std::vector<TPlaced> before;
    for (const auto& c : l.Columns) {
        before.push_back(place(c, x, widths[size_t(n)]));
        x += before.back().Width;
    }
    if (footer) {
        // "合计" under the first column.
        TfrxMemoView* total = Memo(footer, "Total", 0, 0, before.front().Width, kRow, "合计");
        Boxed(total);
        total->HAlign = frxClass::haCenter;
        total->Font()->SetStyle(TfrxFont::Bold);
        before.front().Names.push_back("Total");
    }
    if (l.Items.Width > 0) {
        // Hidden templates of the item columns; the script copies them.
        TfrxMemoView* h = Memo(header, "ItemHeader", x, 0, l.Items.Width, kRow, "");
        Boxed(h);
        h->HAlign = frxClass::haCenter;
        h->Font()->SetStyle(TfrxFont::Bold);
        h->Color = TColor(0xE0E0E0);
        h->SetVisible(false);
        TfrxMemoView* cell = Memo(data, "ItemCell", x, 0, l.Items.Width, kRow, "");
        Boxed(cell);
        cell->HAlign = frxClass::haCenter;
        cell->WordWrap = false;
        cell->HideZeros = l.Items.Summed;
        Formatted(cell, l.Items.Format);
        cell->SetVisible(false);
        if (footer) {
            TfrxMemoView* s = Memo(footer, "ItemSum", x, 0, l.Items.Width, kRow, "");
            Boxed(s);
            s->HAlign = frxClass::haCenter;
            Formatted(s, l.Items.Format);
            s->SetVisible(false);
        }
    }
    std::vector<TPlaced> after;
    for (const auto& c : l.After) {
        after.push_back(place(c, x, widths[size_t(n)]));
        x += after.back().Width;
    }
    if (l.Items.Width > 0)
        report.ScriptText()->SetText(ItemScript(before, l.Items.Width, l.Items.Summed, after, width));
    TMemoryStream stream;
    report.SaveToStream(&stream, true, false);
    report.Clear();
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::vector<TLayout> Layouts()
{
    using frxClass::haCenter;
    using frxClass::haRight;
    const TColumn name{"学员姓名", "[d0.\"StudentName\"]", 80};
    const TColumn sex{"性别", "[d0.\"Sex\"]", 36, haCenter};
    const TColumn drivetype{"驾照类型", "[d0.\"Drivetype\"]", 60, haCenter};
    const TColumn classname{"班级类别", "[d0.\"Classname\"]", 70};
    const TColumn tel{"联系电话", "[d0.\"LinkTel\"]", 96};
    const TColumn signdate{"报名日期", "[d0.\"Signdate\"]", 76, haCenter, "", kDate};
    return {
        {1, 1001, "退学学员记录表", false, "退学日期: [d1.\"Dropdate1\"] 至 [d1.\"Dropdate2\"]",
         {name, sex, drivetype, classname,
          {"退学日期", "[d0.\"Dropdate\"]", 76, haCenter, "", kDate},
          {"退学原因", "[d0.\"Reasons\"]", 160},
          {"退还费用", "[d0.\"Retfund\"]", 76, haRight, "[SUM(<d0.\"Retfund\">, MasterData1)]", kMoney},
          {"经办人", "[d0.\"Handman\"]", 64}},
         {}, {}},
        {2, 1002, "毕业学员名册", true, "领证日期: [d1.\"Grantdate1\"] 至 [d1.\"Grantdate2\"]",
         {name, sex, tel, classname,
          {"驾照类型", "[d0.\"Drivetype\"]", 60, haCenter},
          {"领证日期", "[d0.\"Grantdate\"]", 76, haCenter, "", kDate},
          {"有效起始日期", "[d0.\"Validate\"]", 86, haCenter, "", kDate},
          {"档案编号", "[d0.\"DocumentNo\"]", 110},
          {"领取日期", "[d0.\"Takedate\"]", 76, haCenter, "", kDate},
          {"经办人", "[d0.\"Handman\"]", 64},
          {"备注", "[d0.\"Notes\"]", 150}},
         {}, {}},
        {3, 1003, "收费明细表", false, "收费日期: [d1.\"Recdate1\"] 至 [d1.\"Recdate2\"]",
         {name, classname,
          {"收费日期", "[d0.\"Recdate\"]", 76, haCenter, "", kDate},
          {"收费项目", "[d0.\"RecItemName\"]", 90},
          {"方向", "[IIF(<d0.\"RecSign\"> < 0, '退款', '收款')]", 44, haCenter},
          {"金额", "[<d0.\"RecSign\"> * <d0.\"Recfund\">]", 84, haRight,
           "[SUM(<d0.\"RecSign\"> * <d0.\"Recfund\">, MasterData1)]", kMoney},
          {"收款人", "[d0.\"Treasurer\"]", 64},
          {"备注", "[d0.\"dlNote\"]", 206}},
         {}, {}},
        {4, 1004, "考试明细表", false, "考试日期: [d1.\"Examdate1\"] 至 [d1.\"Examdate2\"]",
         {name, sex, drivetype,
          {"科目", "[d0.\"ItemName\"]", 90},
          {"预约日期", "[d0.\"Appdate\"]", 76, haCenter, "", kDate},
          {"考试日期", "[d0.\"Examdate\"]", 76, haCenter, "", kDate},
          {"分数", "[d0.\"Point\"]", 44, haCenter},
          {"是否通过", "[IIF(<d0.\"IsPass\">, '通过', '')]", 60, haCenter},
          {"备注", "[d0.\"dlNote\"]", 172}},
         {}, {}},
        {5, 1005, "学员考试情况表", true, "报名日期: [d1.\"Signdate1\"] 至 [d1.\"Signdate2\"]",
         {name, sex, signdate, drivetype, classname, tel},
         {64, false, kTick}, {}},
        {6, 1006, "学员收费一览表", true, "收费日期: [d1.\"Recdate1\"] 至 [d1.\"Recdate2\"]",
         {name, sex, signdate, drivetype, classname},
         {72, true, kMoney},
         {{"小计", "[d0.\"Amount\"]", 84, haRight, "[SUM(<d0.\"Amount\">, MasterData1)]", kMoney}}},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <script.sql>\n", argv[0]);
        return 2;
    }
    try {
        frxClass::Initialize();
        std::string sql = "-- The first layout of every report group (made by qzmkreports).\n";
        for (const TLayout& l : Layouts())
            sql += Format("insert into report (Id, GrpId, Title, Fr3File) values (%d, %d, %s, X'%s');\n",
                          {l.Id, l.Group, Quoted(l.Title), Hex(Build(l))});
        const std::string target = argv[1];
        const std::string temp = target + ".tmp";
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (!f || std::fwrite(sql.data(), 1, sql.size(), f) != sql.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "%s: cannot write the script\n", temp.c_str());
            std::remove(temp.c_str());
            return 1;
        }
        if (std::rename(temp.c_str(), target.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot move the script into place\n", target.c_str());
            std::remove(temp.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qzmkreports: %s\n", e.what());
        return 1;
    }
    return 0;
}
