/*
 * Builds the start-up splash window, the dialog for editing database connection settings, the loop
 * that keeps trying to connect, and a component that holds the program's shared image lists.
 * ConnectDatabase first tries the stored settings. Only when that attempt fails does it create the
 * dialog, which takes ownership of the same settings object. The dialog copies the settings into
 * its controls when it is built (FillControls) and copies them back when OK is pressed
 * (SaveSettings), so each retry uses what the user last entered. The image lists use desktop theme
 * icons and draw a tile in place of any icon the theme lacks.
 */
#include "DBConfig.h"

#include "Database.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "qzLib.h"
#include "qzProj.h"

QZ_CLASS_IMPL(TSplashFrm, TForm)
QZ_CLASS_IMPL(TDBConfigFrm, TForm)
QZ_CLASS_IMPL(TPubFrm, TComponent)

TSplashFrm* GSplash = nullptr;
TPubFrm* PubFrm = nullptr;

// ---- splash --------------------------------------------------------------------------------

TSplashFrm::TSplashFrm(TComponent* owner) : TForm(owner)
{
    SetName("SplashFrm");
    SetBorderStyle(fbsNone);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(386, 271);
    SetColor(TColor(0x6B3A1E));
    Image1 = UiKit::Make<TImage>(this, this, 0, 0, 386, 200);
    Image1->SetAlign(alTop);
    // The splash picture is optional: without the file, or if it fails to load, the window shows
    // the title label instead.
    const std::string pic = qzProj::DataFolder() + PathDelim + "splash.jpg";
    if (FileExists(pic)) {
        try {
            Image1->Picture()->LoadFromFile(pic);
            Image1->SetAutoSize(true);
        } catch (const Exception&) {
            // A damaged picture leaves the splash plain.
        }
    }
    auto* title = UiKit::MakeLabel(this, this, qzProj::ProductTitle, 30, 90);
    title->SetTransparent(true);
    // The font changes as one: a label measures itself anew in each font
    // it is given, and loading a font the title never shows in costs the
    // start as much as the one it shows in.
    TFont font;
    font.Assign(title->Font());
    font.SetPixelsPerInch(title->Font()->PixelsPerInch());
    font.SetName("宋体");
    font.SetSize(20);
    font.SetColor(clWhite);
    font.SetStyle({fsBold});
    title->Font()->Assign(&font);
    // The title is visible only when no graphic was loaded, so it never draws over a splash
    // picture.
    title->SetVisible(Image1->Picture()->Graphic() == nullptr);
    Label1 = UiKit::MakeLabel(this, this, "正在创建数据连接...", 5, 207);
    Label1->SetTransparent(true);
    Label1->Font()->SetName("宋体");
    Label1->Font()->SetHeight(-12);
    Label1->Font()->SetColor(clSilver);
}

void TSplashFrm::ShowHint(const std::string& text)
{
    // Empty text appends a dot to the current caption as a progress tick, e.g. "正在创建数据连接..."
    // becomes "正在创建数据连接....". ProcessMessages lets the repaint show while start-up blocks the
    // message loop.
    Label1->SetCaption(text.empty() ? Label1->Caption() + "." : text);
    Label1->Repaint();
    if (Application) Application->ProcessMessages();
}

// ---- connection dialog ---------------------------------------------------------------------

TDBConfigFrm::TDBConfigFrm(TComponent* owner) : TDBConfigFrm(owner, std::make_unique<TConfiger>()) {}

// Takes ownership of the settings object. The one-argument constructor makes a fresh one, while
// ConnectDatabase hands over the one it has already tried.
TDBConfigFrm::TDBConfigFrm(TComponent* owner, std::unique_ptr<TConfiger> configer)
    : TForm(owner), FConfiger(std::move(configer))
{
    SetName("DBConfigFrm");
    SetCaption("数据库连接");
    SetBorderStyle(fbsDialog);
    SetPosition(poMainFormCenter);
    SetKeyPreview(true);
    SetColor(clBtnFace);
    Font()->SetName("宋体");
    Font()->SetSize(9);
    SetClientSize(516, 368);
    UiKit::MakeLabel(this, this, "注意，程序无法正常连接到指定的数据库。", 16, 12)->Font()->SetStyle({fsBold});
    UiKit::MakeLabel(this, this, "1.单机版用户，请检查数据库文件是否存在或者已被破坏；", 32, 34);
    UiKit::MakeLabel(this, this, "2.网络版用户，请检查网络是否畅通以及数据库服务器是否启动。", 32, 54);
    UiKit::MakeLabel(this, this, "另外，请检查以下连接参数是否正确：", 16, 78);
    UiKit::MakeLabel(this, this, "提供者", 16, 106);
    ComboBox1 = UiKit::Make<TComboBox>(this, this, 72, 102, 428, 22);
    ComboBox1->SetStyle(csOwnerDrawFixed);
    for (const char* s : {"Microsoft OLE DB Provider for Sql Server", "Microsoft Jet 4.0 OLE DB Provider",
                          "Torvan Dip Provider for Sql Server"})
        ComboBox1->Items()->Add(s);
    // The combo's item index is used directly as the notebook's page index, so the three items and
    // the three InsertPage calls must stay in the same order: SQL Server, Jet, DIP.
    ComboBox1->OnChange = [this](TObject*) {
        if (ComboBox1->ItemIndex() >= 0) Notebook1->SetPageIndex(ComboBox1->ItemIndex());
    };
    GroupBox1 = UiKit::Make<TGroupBox>(this, this, 16, 134, 484, 186);
    GroupBox1->SetCaption("参数");
    Notebook1 = UiKit::Make<TNotebook>(this, GroupBox1, 8, 18, 468, 160);
    Notebook1->Pages()->Clear();
    TPage* mssql = Notebook1->InsertPage(0, "mssql");
    TPage* jet = Notebook1->InsertPage(1, "jet4");
    TPage* dip = Notebook1->InsertPage(2, "qzdip");
    // Lays out a label and an edit on a grid whose columns are 236 px apart and whose rows are 30
    // px apart, e.g. col 1, row 2 puts the label at (244, 68) and the edit at (312, 64).
    auto field = [this](TWinControl* page, const char* caption, int col, int row, int width = 150) {
        UiKit::MakeLabel(this, page, caption, 8 + col * 236, 8 + row * 30);
        return UiKit::Make<TqzEdit>(this, page, 76 + col * 236, 4 + row * 30, width, 21);
    };
    mssqlServerEdit1 = field(mssql, "服务器", 0, 0);
    mssqlPortEdit1 = field(mssql, "端口", 1, 0);
    mssqlPortEdit1->SetText("1433");
    mssqlDbEdit1 = field(mssql, "数据库名", 0, 1);
    mssqlUserEdit1 = field(mssql, "登陆名", 0, 2);
    mssqlPwEdit1 = field(mssql, "密 码", 1, 2);
    mssqlPwEdit1->SetPasswordChar('*');
    CheckBox1 = UiKit::Make<TCheckBox>(this, mssql, 8, 100, 200, 20);
    CheckBox1->SetCaption("采用智能连接");
    jetDefaultCheckBox1 = UiKit::Make<TCheckBox>(this, jet, 8, 4, 200, 20);
    jetDefaultCheckBox1->SetCaption("使用默认连接");
    jetDefaultCheckBox1->OnClick = [this](TObject*) { JetDefaultClick(); };
    UiKit::MakeLabel(this, jet, "数据库文件:", 8, 38);
    jetfileEdit1 = UiKit::Make<TqzEdit>(this, jet, 86, 34, 330, 21);
    jetFileButton1 = UiKit::MakeButton(this, jet, "...", 420, 33, 30, 23);
    jetFileButton1->OnClick = [this](TObject*) {
        OpenDialog1->FileName = jetfileEdit1->GetText();
        if (OpenDialog1->Execute()) jetfileEdit1->SetText(OpenDialog1->FileName);
    };
    jetUserEdit1 = field(jet, "用户名:", 0, 2);
    jetPwEdit1 = field(jet, "密码:", 1, 2);
    jetPwEdit1->SetPasswordChar('*');
    edtDipUrl1 = field(dip, "DIP地址", 0, 0, 370);
    edtDipUser1 = field(dip, "DIP用户", 0, 1);
    Button1 = UiKit::MakeButton(this, this, "确定(&Y)", 336, 332);
    Button1->SetModalResult(mrOk);
    // SaveSettings errors are caught and shown here; the button's modal result is still mrOk, so
    // ConnectDatabase retries with whatever the settings object then holds.
    Button1->OnClick = [this](TObject*) {
        try {
            SaveSettings();
        } catch (const Exception& e) {
            Application->ShowException(e);
        }
    };
    Button2 = UiKit::MakeButton(this, this, "取消", 424, 332);
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = "数据库文件(*.mdb)|*.mdb|所有文件(*.*)|*.*";
    // Runs last because it writes to every control made above; it overwrites the "1433" default
    // with the stored port.
    FillControls();
}

TDBConfigFrm::~TDBConfigFrm() = default;

void TDBConfigFrm::FillControls()
{
    TConfiger& c = *FConfiger;
    mssqlServerEdit1->SetText(c.mssqlServer);
    mssqlPortEdit1->SetText(IntToStr(c.mssqlPort));
    mssqlDbEdit1->SetText(c.mssqlDb);
    mssqlUserEdit1->SetText(c.mssqlUser);
    mssqlPwEdit1->SetText(c.mssqlPw);
    jetfileEdit1->SetText(c.jetfile);
    jetUserEdit1->SetText(c.jetUser);
    jetPwEdit1->SetText(c.jetPw);
    edtDipUrl1->SetText(c.dipUrl);
    edtDipUser1->SetText(c.dipUser);
    jetDefaultCheckBox1->SetChecked(c.defaultCon);
    // Called directly so the Jet controls' enabled state and colour match the loaded checkbox
    // value.
    JetDefaultClick();
    // A stored index outside 0..2, such as -1 saved when nothing was selected, falls back to 0,
    // the SQL Server page.
    const int idx = c.providerIdx >= 0 && c.providerIdx < 3 ? c.providerIdx : 0;
    ComboBox1->SetItemIndex(idx);
    Notebook1->SetPageIndex(idx);
}

void TDBConfigFrm::JetDefaultClick()
{
    const bool on = jetDefaultCheckBox1->Checked();
    // With the default connection on, the file edit, browse button, user and password are
    // disabled. Only the three edits are recoloured grey; the button keeps its own look.
    for (TWinControl* c : std::initializer_list<TWinControl*>{jetfileEdit1, jetFileButton1, jetUserEdit1, jetPwEdit1})
        c->SetEnabled(!on);
    for (TqzEdit* e : {jetfileEdit1, jetUserEdit1, jetPwEdit1}) e->SetColor(on ? clBtnFace : clWindow);
}

std::string TDBConfigFrm::GetConnStr() { return FConfiger->GetConnStr(); }

void TDBConfigFrm::SaveSettings()
{
    // The port is parsed before any field is assigned, so non-numeric text throws and leaves the
    // settings object completely unchanged.
    const int port = StrToInt(mssqlPortEdit1->GetText());
    TConfiger& c = *FConfiger;
    c.mssqlServer = mssqlServerEdit1->GetText();
    c.mssqlPort = port;
    c.mssqlDb = mssqlDbEdit1->GetText();
    c.mssqlUser = mssqlUserEdit1->GetText();
    c.mssqlPw = mssqlPwEdit1->GetText();
    c.SmartConnect = CheckBox1->Checked();
    c.jetfile = jetfileEdit1->GetText();
    c.jetUser = jetUserEdit1->GetText();
    c.jetPw = jetPwEdit1->GetText();
    c.dipUrl = edtDipUrl1->GetText();
    c.dipUser = edtDipUser1->GetText();
    c.defaultCon = jetDefaultCheckBox1->Checked();
    // Can be -1 if no item is selected; FillControls maps that back to 0 on the next load.
    c.providerIdx = ComboBox1->ItemIndex();
    c.Save();
}

void TDBConfigFrm::KeyDown(WORD& key, TShiftState shift)
{
    TForm::KeyDown(key, shift);
    // Enter behaves like Tab and moves focus to the next control, except on the two buttons, where
    // it presses them. Clearing the key stops any further handling of it.
    if (key == VK_RETURN && ActiveControl() != Button1 && ActiveControl() != Button2) {
        PostMessage(Handle(), WM_NEXTDLGCTL, 0, 0);
        key = 0;
    }
}

namespace DBConfig {

namespace {

// One attempt with the settings: the built-in database is made from the
// template first when there is none yet (the first start, or a user who
// removed it); a failure to make it is told as a failure to connect.
bool Connect(TConfiger& settings)
{
    // Only the built-in database is created from the template; other providers connect directly
    // with the settings.
    if (settings.UsesDefaultDatabase()) {
        try {
            qzProj::MakeDefaultDatabase();
        } catch (const Exception& e) {
            qzLib::ShowInfo(Format("连接时失败,提示如下:\r\n%s", {e.Message()}));
            return false;
        }
    }
    return GDatabase->Connect(settings.GetConnStr());
}

}  // namespace

// Returns whether the database ends up connected. Each OK retries with the edited settings;
// Cancel, or closing the dialog, ends the loop with the connection state as it stands.
bool ConnectDatabase()
{
    // An installed program's first start gives the user the settings of a
    // new installation; without them the dialog asks.
    try {
        // A failure here is shown but does not stop the attempt, since the dialog can still supply
        // the settings.
        qzProj::MakeConfiguration();
    } catch (const Exception& e) {
        qzLib::ShowInfo(e.Message());
    }
    auto configer = std::make_unique<TConfiger>();
    std::unique_ptr<TDBConfigFrm> f;
    for (;;) {
        // After the move into the dialog, configer is empty, so once the dialog exists its own
        // settings object must be used.
        if (Connect(f ? *f->Configer() : *configer)) break;
        // The dialog is built once, on the first failure, and reused for every later retry.
        if (!f) f = std::make_unique<TDBConfigFrm>(nullptr, std::move(configer));
        if (f->ShowModal() != mrOk) break;
        // Lets the closed dialog disappear from the screen before the next connect attempt blocks.
        if (Application) Application->ProcessMessages();
    }
    return GDatabase->GetConnected();
}

}  // namespace DBConfig

// ---- image lists ---------------------------------------------------------------------------

namespace {

// The pictures of the commands and of the tree's nodes, by their place in
// the lists: the desktop's icons of the freedesktop names below (the same
// names the report designer uses for the same commands).
const char* const Icons16[] = {
    "list-add",                 // 0 添加
    "document-properties",      // 1 修改
    "edit-delete",              // 2 删除
    "view-refresh",             // 3 刷新
    "document-open",            // 4 导入
    "document-save-as",         // 5 导出 (培训中 in the tree: a folder)
    "document-print",           // 6 打印
    "x-office-spreadsheet",     // 7
    "preferences-system",       // 8 高级
    "application-exit",         // 9 退出
    "text-x-generic", "text-x-generic", "text-x-generic", "text-x-generic", "text-x-generic",
    "text-x-generic", "text-x-generic",   // 10..16
    "system-users",             // 17 业务员 (the group)
    "folder-saved-search",      // 18 指定车辆, 考试情况 and its groups
    "application-certificate",  // 19 驾照类型
    "accessories-text-editor",  // 20 双击输入...
    "avatar-default",           // 21
    "text-x-generic",           // 22 one salesman, car, type or subject
    "folder",                   // 23 已毕业, 已退学
    "folder",                   // 24
    "process-stop",             // 25
    "avatar-default",           // 26 教练员 (the group)
};
// The positions here are the indexes used for the 32-pixel command images; reordering them changes
// which picture each command shows.
const char* const Icons32[] = {
    "system-users",             // 0 业务员
    "avatar-default",           // 1 教练员
    "x-office-address-book",    // 2 车辆资料
    "list-add",                 // 3 添加
    "document-properties",      // 4 修改
    "edit-delete",              // 5 删除
    "edit-find",                // 6 查找
    "preferences-system",       // 7 高级
    "application-exit",         // 8 退出
};

// A picture the desktop lacks is drawn: a rounded tile with a mark, so each
// place still looks different from its neighbours.
void DrawTile(TImageList* list, int i, int size)
{
    // Seven colours in all. The fill uses i % 7 and the outline (i + 3) % 7, so the two never
    // match within a tile.
    static const TColor colours[] = {TColor(0xC08040), TColor(0x40A040), TColor(0x3050D0), TColor(0x00A0E0),
                                     TColor(0x9040A0), TColor(0x808080), TColor(0xA0A000)};
    TBitmap bmp;
    bmp.SetSize(size, size);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, size, size));
    c->Brush()->SetColor(colours[i % 7]);
    c->Pen()->SetColor(colours[(i + 3) % 7]);
    c->RoundRect(1, 1, size - 1, size - 1, size / 3, size / 3);
    c->Brush()->SetColor(clWhite);
    // The mark is a circle for odd i and a square for even i. Its radius grows with each run of
    // seven, e.g. i = 10, size 16: m = 8, r = 2 + 1 = 3, giving a white square from (5,5) to
    // (11,11).
    const int m = size / 2, r = size / 6 + (i / 7) % 3;
    if (i % 2) c->Ellipse(m - r, m - r, m + r, m + r);
    else c->Rectangle(m - r, m - r, m + r, m + r);
    list->Add(&bmp, nullptr);
}

// One image is added per array entry, either the theme icon or a drawn tile when AddThemeIcon
// returns a negative result. This keeps each image at the same index as its name.
template <size_t N>
void FillList(TImageList* list, const char* const (&icons)[N], int size, int treeFolder = -1)
{
    list->SetWidth(size);
    list->SetHeight(size);
    for (size_t i = 0; i < N; ++i)
        if (list->AddThemeIcon(int(i) == treeFolder ? "folder" : icons[i]) < 0) DrawTile(list, int(i), size);
}

}  // namespace

// The tree list reuses the 16-pixel command names but puts "folder" at index 5, where the command
// list has save-as.
TPubFrm::TPubFrm(TComponent* owner) : TComponent(owner)
{
    ImageList1 = new TImageList(this);
    FillList(ImageList1, Icons16, 16);
    ImageList32 = new TImageList(this);
    FillList(ImageList32, Icons32, 32);
    TreeImages = new TImageList(this);
    FillList(TreeImages, Icons16, 16, 5);
}
