/*
 * Provides three dialogs: a feedback form that posts the operator's remarks and contact details
 * over HTTP, a tip-of-the-day window showing random lines from a text file in the data folder, and
 * an about box with links. The qzProj part finds desktop programs to stand in for a text editor
 * and a calculator. It builds an ordered list of candidate commands from an environment variable,
 * the desktop's plain-text association and common program names, then starts the first one that
 * starts. The feedback and tips check boxes write their settings through GKeyValue2 on each click.
 */
#include "InfoDlgs.h"

#include "HelpViewer.h"
#include "Http.h"
#include "Objs.h"
#include "RtlRandom.h"
#include "SmallDlgs.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "qzLib.h"
#include "qzProj.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

QZ_CLASS_IMPL(TFeedbackFrm, TADlgFrm)
QZ_CLASS_IMPL(TTipsFrm, TaFrm)
QZ_CLASS_IMPL(TaboutFrm, TaFrm)

namespace {

// The text of a file the program ships or the desktop keeps (UTF-8 or GBK).
// Empty when it cannot be read; a file beyond the bound is not one of these
// and is read no further.
std::string ReadTextFile(const std::string& file)
{
    constexpr size_t kMaxBytes = 1 << 20;
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    // The whole buffer is filled by one read and then cut to what arrived, so a longer file yields
    // only its first kMaxBytes bytes.
    std::string bytes(kMaxBytes, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return HelpViewer::DecodeText(bytes);
}

const char* const FeedbackFailed =
    "对不起,发送失败,请检查网络后重试,或者将反馈内容以电子邮件发送到 support@hengyue.example.";

}  // namespace

// ---- feedback ------------------------------------------------------------------------------

TFeedbackFrm::TFeedbackFrm(TComponent* owner) : TADlgFrm(owner)
{
    SetName("FeedbackFrm");
    SetCaption("用户反馈表");
    SetPosition(poScreenCenter);
    SetClientSize(520, 470);
    UiKit::MakeLabel(this, this, "感谢", 16, 10)->Font()->SetStyle({fsBold});
    UiKit::MakeLabel(this, this, "您安装使用恒岳软件，希望本软件能满足您的要求，并给您的工作带来一份轻松愉快。", 16, 30);
    const char* topics[] = {"1.您希望添加哪些新功能", "2.您认为哪些功能需要改进", "3.您在使用中遇到了哪些问题",
                            "4.您对界面和操作有什么建议", "5.您对我们的服务有什么意见",
                            "6.您的需求及其他值得反馈的内容"};
    // Two topics per row: i % 2 picks the column and i / 2 the row, so i = 3 lands at x 266, y 70.
    for (int i = 0; i < 6; ++i) UiKit::MakeLabel(this, this, topics[i], 16 + (i % 2) * 250, 52 + (i / 2) * 18);
    MmNote1 = UiKit::Make<TqzMemo>(this, this, 16, 110, 488, 120);
    UiKit::MakeLabel(this, this, "请留下您的联系方式(不是必须)", 16, 240);
    // Each contact field is a caption plus a 164-wide edit. Columns are 250 apart and rows 28
    // apart, with the edit 3 pixels above its caption.
    auto field = [this](const char* caption, int col, int row) {
        UiKit::MakeLabel(this, this, caption, 16 + col * 250, 264 + row * 28);
        return UiKit::Make<TqzEdit>(this, this, 90 + col * 250, 261 + row * 28, 164, 21);
    };
    edtCompany1 = field("用户名称：", 0, 0);
    edtAddress1 = field("通信地址：", 1, 0);
    edtZip1 = field("邮政编码：", 0, 1);
    edtLinkman1 = field("联系人：", 1, 1);
    edtLinkTel1 = field("联系电话：", 0, 2);
    edtEmail1 = field("E-mail：", 1, 2);
    CheckBox1 = UiKit::Make<TCheckBox>(this, this, 16, 352, 300, 20);
    CheckBox1->SetCaption("退出系统时请显示此反馈表单");
    CheckBox1->SetChecked(GKeyValue2 && GKeyValue2->FeedbackPrompt());
    CheckBox1->OnClick = [this](TObject*) {
        // The setting is written on each click, not when the form closes, so it holds even if the
        // form is cancelled.
        if (GKeyValue2) GKeyValue2->SetFeedbackPrompt(CheckBox1->Checked());
    };
    // The contact fields start from the stored company data; the email field is left for the
    // operator.
    if (GCompany) {
        edtCompany1->SetText(GCompany->CompanyName);
        edtAddress1->SetText(GCompany->Address);
        edtZip1->SetText(GCompany->Zip);
        edtLinkman1->SetText(GCompany->Manager);
        edtLinkTel1->SetText(GCompany->Tel);
    }
    OkBtn1->SetCaption("提交(&S)");
    // With no ModalResult the submit button does not close the form by itself. The form closes
    // only when Submit reports success, so a failed send keeps what was typed.
    OkBtn1->SetModalResult(mrNone);
    OkBtn1->OnClick = [this](TObject*) {
        if (Submit()) SetModalResult(mrOk);
    };
    PlaceButtons();
}

std::string TFeedbackFrm::FeedbackText() const
{
    const std::string rule(45, '-');
    std::string s;
    // Each line ends in CR LF, and the labels are right-aligned to a 13-character column.
    auto line = [&s](const std::string& t) { s += t + "\r\n"; };
    line("      Company: " + edtCompany1->GetText());
    line("      Address: " + edtAddress1->GetText());
    line("          Zip: " + edtZip1->GetText());
    line("      Linkman: " + edtLinkman1->GetText());
    line("      LinkTel: " + edtLinkTel1->GetText());
    line("        Email: " + edtEmail1->GetText());
    line("         Note: ");
    line(rule);
    line(MmNote1->GetText());
    line(rule);
    return s;
}

bool TFeedbackFrm::Submit()
{
    const TCursor old = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    THttper http;
    http.Fields()->SetValues("Data", FeedbackText());
    std::string reply;
    const bool ok = http.Post(reply, Url);
    // The cursor is restored before the message box, so it does not stay an hourglass while the
    // message waits.
    Screen->SetCursor(old);
    // On failure, the server's reply is shown when there is one; otherwise the fixed failure
    // message is shown.
    ShowMessage(ok ? std::string(":) 反馈成功！谢谢您的支持！") : (reply.empty() ? std::string(FeedbackFailed) : reply));
    return ok;
}

namespace Feedback {

void ShowFeedback()
{
    std::unique_ptr<TFeedbackFrm> f(new TFeedbackFrm(nullptr));
    f->ShowModal();
}

}  // namespace Feedback

// ---- tips ----------------------------------------------------------------------------------

TTipsFrm::TTipsFrm(TComponent* owner) : TaFrm(owner), FTips(std::make_unique<TStringList>())
{
    SetName("TipsFrm");
    SetCaption("每日一贴");
    SetBorderStyle(fbsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(420, 230);
    Label1 = UiKit::MakeLabel(this, this, "您知道吗？", 16, 12);
    Label1->Font()->SetStyle({fsBold});
    Memo1 = UiKit::Make<TqzMemo>(this, this, 16, 34, 388, 140);
    Memo1->SetReadOnly(true);
    CheckBox1 = UiKit::Make<TCheckBox>(this, this, 16, 196, 150, 20);
    CheckBox1->SetCaption("启动时显示每日一贴");
    CheckBox1->SetChecked(GKeyValue2 && GKeyValue2->DailyTipPrompt());
    CheckBox1->OnClick = [this](TObject*) {
        if (GKeyValue2) GKeyValue2->SetDailyTipPrompt(CheckBox1->Checked());
    };
    btnPrev1 = UiKit::MakeButton(this, this, "前一贴", 170, 192, 56);
    btnNext1 = UiKit::MakeButton(this, this, "后一贴", 230, 192, 56);
    btnClose1 = UiKit::MakeButton(this, this, "关闭", 290, 192, 56);
    btnHelp1 = UiKit::MakeButton(this, this, "帮助", 350, 192, 56);
    // Previous and next both draw a random tip, and no history is kept.
    btnPrev1->OnClick = btnNext1->OnClick = [this](TObject*) { ShowRandomTip(); };
    btnClose1->SetModalResult(mrOk);
    btnClose1->SetCancel(true);
    btnHelp1->OnClick = [this](TObject*) { ShowHelp(""); };
    // One tip a line, in the tips file shipped beside the program.
    FTips->SetText(ReadTextFile(qzProj::DataFolder() + PathDelim + "tips.txt"));
    // Blank and whitespace-only lines are removed. The loop walks backwards so each deletion
    // leaves the indexes still to visit unchanged.
    for (int i = FTips->Count() - 1; i >= 0; --i)
        if (Trim(FTips->Strings(i)).empty()) FTips->Delete(i);
}

TTipsFrm::~TTipsFrm() = default;

void TTipsFrm::ShowRandomTip()
{
    if (FTips->Count() == 0) {
        Memo1->SetText("");
        return;
    }
    Randomize();
    // Random(Count) yields an index from 0 to Count - 1; the two leading line breaks set the tip
    // lower in the memo.
    Memo1->SetText("\r\n\r\n" + FTips->Strings(Random(FTips->Count())));
}

// ---- about ---------------------------------------------------------------------------------

TaboutFrm::TaboutFrm(TComponent* owner) : TaFrm(owner)
{
    SetName("aboutFrm");
    SetCaption("关于...");
    SetBorderStyle(fbsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(420, 270);
    // Each row puts a caption at x 20 and its value at x 96 on the same top, and returns the value
    // label so it can be styled as a link.
    auto row = [this](const char* caption, const std::string& value, int top) {
        UiKit::MakeLabel(this, this, caption, 20, top);
        return UiKit::MakeLabel(this, this, value, 96, top);
    };
    LblProductName1 = row("产品名称:", qzProj::ProductTitle, 16);
    LblVersion1 = row("产品版本:", Format("%s %s", {qzProj::ProductEdition, qzProj::ProductBuild}), 38);
    LblProductCode1 = row("产品代码:", qzProj::ProductCode, 60);
    lblExePath1 = row("安装路径:", qzProj::ProgramFolder(), 82);
    lblExePath1->SetLinkStyle(true);
    // Clicking the installation path opens that folder.
    lblExePath1->OnClick = [](TObject*) { ShellExecute("open", qzProj::ProgramFolder(), "", "", SW_SHOW); };
    lblDatabase1 = row("数据地址:", GDatabase ? GDatabase->GetDataSource() : std::string(), 104);
    auto link = [&row](const char* caption, const std::string& text, const std::string& target, int top) {
        TLabel* l = row(caption, text, top);
        l->SetLinkStyle(true);
        // The target is captured by value, since the link lambda's parameters are gone once the
        // constructor returns.
        l->OnClick = [target](TObject*) { HelpViewer::OpenAddress(target); };
    };
    link("官方网站:", Maker::HomePage, Maker::HomePage, 136);
    link("技术支持:", Maker::SupportMail, qzProj::MailLink(Maker::SupportMail, "关于技术问题"), 158);
    link("购买咨询:", Maker::SalesMail, qzProj::MailLink(Maker::SalesMail, "关于销售"), 180);
    Button1 = UiKit::MakeButton(this, this, "用户信息", 20, 230, 90);
    Button1->OnClick = [](TObject*) {
        if (GCompany) CompanyInfo::Edit(GCompany, true);
    };
    OkBtn1 = UiKit::MakeButton(this, this, "确定", 325, 230);
    OkBtn1->SetModalResult(mrOk);
    OkBtn1->SetCancel(true);
}

namespace about {

void ShowAbout()
{
    std::unique_ptr<TaboutFrm> f(new TaboutFrm(nullptr));
    f->ShowModal();
}

}  // namespace about

// ---- help and tool actions -----------------------------------------------------------------

namespace qzProj {

namespace {

std::string FromEnv(const char* name)
{
    const char* v = std::getenv(name);
    // An unset variable and one holding only blanks both give an empty string, which callers treat
    // as not set.
    return v ? Trim(v) : std::string();
}

// The programs commonly installed on the desktops the program runs on, in
// the order they are tried after the operator's own choice (and, for text,
// after the desktop's program for plain text).
const std::vector<std::string>& CommonEditors()
{
    static const std::vector<std::string> names{"gedit",  "gnome-text-editor", "kate",   "kwrite",
                                                "mousepad", "pluma",          "xed",    "featherpad",
                                                "leafpad", "geany",           "xedit"};
    return names;
}
const std::vector<std::string>& CommonCalculators()
{
    static const std::vector<std::string> names{"gnome-calculator", "kcalc",        "mate-calc", "galculator",
                                                "qalculate-gtk",    "qalculate-qt", "xcalc"};
    return names;
}

// What a command prints, bounded; empty when it cannot run.
std::string ReadCommand(const std::string& command)
{
    // Standard error is discarded, so a failing command adds no text of its own.
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    // The size is checked before each 512-byte read. Starting from 4095 bytes one more read can
    // still arrive, so up to 4607 bytes come back.
    for (size_t n; out.size() < 4096 && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return Trim(out);
}

// The words of a command line: blank-separated, double quotes around a word
// that holds blanks, a backslash keeping the next character inside them.
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string w;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character literally: say "a \"b\"" gives
            // the words say and a "b". Outside quotes a backslash is an ordinary character.
            if (c == '\\' && i + 1 < line.size()) w += line[++i];
            else if (c == '"') quoted = false;
            else w += c;
        } else if (c == '"') {
            // A quote starts a word or continues the current one, so a"b c" gives the single word
            // ab c, and "" alone gives one empty word.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(w);
            w.clear();
            inWord = false;
        } else {
            w += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(w);
    return words;
}

// The command of the desktop's program for plain text: the Exec line of the
// entry the desktop names for the type, without its file arguments (the
// editor opens empty). Empty when the desktop names none, or names one that
// runs in a terminal.
std::vector<std::string> DesktopTextEditor()
{
    const std::string id = ReadCommand("xdg-mime query default text/plain");
    // The answer must be a single desktop-entry file name; one containing a slash, or spanning
    // more than one line, is refused.
    if (id.empty() || id.find('/') != std::string::npos || id.find('\n') != std::string::npos) return {};
    std::vector<std::string> dirs;
    const std::string home = FromEnv("HOME");
    std::string dataHome = FromEnv("XDG_DATA_HOME");
    // Per-user entries are searched before system ones, with the standard XDG defaults used when
    // the variables are unset.
    if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
    if (!dataHome.empty()) dirs.push_back(dataHome);
    std::string dataDirs = FromEnv("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    std::istringstream in(dataDirs);
    for (std::string d; std::getline(in, d, ':');)
        if (!d.empty()) dirs.push_back(d);
    for (const std::string& d : dirs) {
        const std::string file = d + "/applications/" + id;
        // The first directory holding the entry decides, even if that entry has no Exec line.
        if (!FileExists(file)) continue;
        std::unique_ptr<TStringList> lines(new TStringList);
        lines->SetText(ReadTextFile(file));
        bool inEntry = false, terminal = false;
        std::string exec;
        for (int i = 0; i < lines->Count(); ++i) {
            const std::string l = Trim(lines->Strings(i));
            // Only keys inside the [Desktop Entry] group count, and any later group header ends
            // that group.
            if (!l.empty() && l[0] == '[') inEntry = l == "[Desktop Entry]";
            else if (inEntry && l.rfind("Exec=", 0) == 0) exec = l.substr(5);
            else if (inEntry && l.rfind("Terminal=", 0) == 0) terminal = l.substr(9) == "true";
        }
        if (terminal) return {};
        std::vector<std::string> words;
        for (std::string w : SplitCommandLine(exec)) {
            if (w.size() == 2 && w[0] == '%') continue;   // %f, %U… : the files the entry opens
            // %% stands for a literal percent. For example, gedit %U gives just gedit.
            words.push_back(StringReplace(w, "%%", "%", {rfReplaceAll}));
        }
        return words;
    }
    return {};
}

// Starts the first program of the list that starts; when none does, says so,
// naming what was looked for and how to choose a program.
bool StartFirst(const std::vector<std::vector<std::string>>& commands, const std::string& what,
                const std::vector<std::string>& lookedFor, const char* variable, const char* example)
{
    for (const auto& words : commands) {
        // Empty commands are passed over.
        if (words.empty()) continue;
        if (StartProgram(words.front(), std::vector<std::string>(words.begin() + 1, words.end()))) return true;
    }
    std::string looked;
    // The names are joined with the Chinese enumeration comma for the message.
    for (const std::string& w : lookedFor) looked += (looked.empty() ? "" : "、") + w;
    qzLib::ShowInfo(Format("没有找到可以启动的%s。\r\n已查找：%s。\r\n请安装其中一个，或者将环境变量 %s "
                           "设为要使用的程序（例如 %s=%s），然后重新启动本系统。",
                           {what, looked, std::string(variable), std::string(variable), std::string(example)}));
    return false;
}

}  // namespace

void ShowReadme() { TaFrm::ShowHelpFile(qzProj::DataFolder() + PathDelim + "readme.txt"); }
void ShowWhatsNew() { TaFrm::ShowHelpFile(qzProj::DataFolder() + PathDelim + "whatsnew.txt"); }
void OpenHomePage() { HelpViewer::OpenAddress(Maker::HomePage); }
void MailSales() { HelpViewer::OpenAddress(MailLink(Maker::SalesMail, Format("%s 购买咨询", {qzProj::ProductTitle}))); }

std::string MailLink(const std::string& address, const std::string& subject)
{
    // Form encoding writes a blank as '+', which a mail link reads as a plus sign.
    return "mailto:" + address + "?subject=" + StringReplace(Http::UrlEncode(subject), "+", "%20", {rfReplaceAll});
}

bool StartCommand(const std::string& command)
{
    std::vector<std::string> words = SplitCommandLine(command);
    // A blank command starts nothing and yields false.
    if (words.empty()) return false;
    const std::string program = words.front();
    words.erase(words.begin());
    return StartProgram(program, words);
}
void ShowFeedbackForm() { Feedback::ShowFeedback(); }
void ShowAboutBox() { about::ShowAbout(); }

void ShowTips()
{
    std::unique_ptr<TTipsFrm> f(new TTipsFrm(nullptr));
    // A tip is set before the window opens, so the window does not open with an empty memo when
    // tips exist.
    f->ShowRandomTip();
    f->ShowModal();
}

// The desktop's programs stand in for the system's own text editor and
// calculator: the one the operator names in PEMTAL_EDITOR or
// PEMTAL_CALCULATOR, then (for text) the desktop's program for plain text,
// then the common ones.
std::vector<std::vector<std::string>> TextEditorCommands()
{
    std::vector<std::vector<std::string>> commands;
    // A variable set to blanks is ignored, because FromEnv trims it to empty.
    if (std::string own = FromEnv("PEMTAL_EDITOR"); !own.empty()) commands.push_back(SplitCommandLine(own));
    if (auto desktop = DesktopTextEditor(); !desktop.empty()) commands.push_back(desktop);
    for (const std::string& name : CommonEditors()) commands.push_back({name});
    return commands;
}
std::vector<std::vector<std::string>> CalculatorCommands()
{
    std::vector<std::vector<std::string>> commands;
    if (std::string own = FromEnv("PEMTAL_CALCULATOR"); !own.empty()) commands.push_back(SplitCommandLine(own));
    for (const std::string& name : CommonCalculators()) commands.push_back({name});
    return commands;
}

// They are programs, not documents: started as processes, not opened.
bool RunNotepad()
{
    std::vector<std::string> looked;
    if (std::string own = FromEnv("PEMTAL_EDITOR"); !own.empty()) looked.push_back("PEMTAL_EDITOR 指定的 " + own);
    looked.push_back("桌面为纯文本文件设定的程序");
    // The looked-for list follows the order of TextEditorCommands; the desktop association is
    // named even when the desktop gave none.
    looked.insert(looked.end(), CommonEditors().begin(), CommonEditors().end());
    return StartFirst(TextEditorCommands(), "文本编辑器", looked, "PEMTAL_EDITOR", "mousepad");
}
bool RunCalculator()
{
    std::vector<std::string> looked;
    if (std::string own = FromEnv("PEMTAL_CALCULATOR"); !own.empty())
        looked.push_back("PEMTAL_CALCULATOR 指定的 " + own);
    // With no variable set, only the common calculator names are listed, matching
    // CalculatorCommands.
    looked.insert(looked.end(), CommonCalculators().begin(), CommonCalculators().end());
    return StartFirst(CalculatorCommands(), "计算器", looked, "PEMTAL_CALCULATOR", "galculator");
}

}  // namespace qzProj
