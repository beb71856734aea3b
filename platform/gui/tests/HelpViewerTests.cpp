// The help window: pages and text files shown inside the program, driven by
// clicks on its buttons and on the links of a page, as an operator does.
#include "Forms.h"
#include "GuiTesting.h"
#include "HelpViewer.h"
#include "HostServices.h"
#include "RecordingHost.h"
#include "TextUtils.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::Init();
        Dir = fs::temp_directory_path() / ("qz-help-" + std::to_string(getpid()));
        fs::remove_all(Dir);
        // The contents page (UTF-8) links to a page written in GBK, to the
        // read-me beside the help folder and to the maker's web page.
        WriteBytes(Dir / "help" / "main.htm",
                   "<html><head><meta charset=\"utf-8\"><title>帮助目录</title></head><body>"
                   "<p><a href=\"fees.htm\">收费管理</a></p><p><a href=\"../readme.txt\">自述文件</a></p>"
                   "<p><a href=\"missing.htm\">旧页面</a></p>"
                   "<p><a href=\"http://www.hengyue.example/\">官方网站</a></p></body></html>");
        WriteBytes(Dir / "help" / "fees.htm",
                   Utf8ToGbk("<html><head><title>收费管理</title></head><body><p>收费项目在资料菜单中设置。</p>"
                             "<p><a href=\"main.htm\">返回目录</a></p></body></html>"));
        // A text file whose text looks like markup stays text.
        WriteBytes(Dir / "readme.txt", "\xEF\xBB\xBF恒岳驾校管理系统 自述文件\r\n<b>初次使用</b> 以 sa 登录\r\n");
    }
    void TearDown() override
    {
        HelpViewer::Close();
        GuiTest::ProcessEvents();
        fs::remove_all(Dir);
    }

    static QWidget* Window()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("qzHelpWindow")) return w;
        return nullptr;
    }
    static QPushButton* Button(const char* name)
    {
        QWidget* w = Window();
        return w ? w->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    static void ClickButton(const char* name)
    {
        QPushButton* b = Button(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        GuiTest::ProcessEvents();
    }
    // A click in the middle of the link whose text is text, on the page as laid out.
    static bool ClickLink(const std::string& text)
    {
        auto* browser = Window() ? Window()->findChild<QTextBrowser*>(QStringLiteral("helpPage")) : nullptr;
        if (!browser) return false;
        QTextDocument* doc = browser->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.charFormat().isAnchor() || f.text().toStdString() != text) continue;
                QTextCursor c(doc);
                c.setPosition(f.position() + f.length() / 2);
                const QPoint at = browser->cursorRect(c).center();
                QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
                GuiTest::ProcessEvents();
                return true;
            }
        return false;
    }

    std::string Path(const fs::path& p) const { return p.string(); }
    fs::path Dir;
};

TEST_F(HelpViewerTest, ContentsLinksBackAndForward)
{
    ASSERT_TRUE(HelpViewer::Show(Path(Dir / "help" / "fees.htm"), Path(Dir / "help" / "main.htm")));
    GuiTest::ProcessEvents();
    ASSERT_TRUE(HelpViewer::Visible());
    // The GBK page reads as Chinese, its title on the window.
    EXPECT_EQ(HelpViewer::PageTitle(), "收费管理");
    EXPECT_NE(HelpViewer::PageText().find("收费项目在资料菜单中设置。"), std::string::npos);
    EXPECT_EQ(Window()->windowTitle().toStdString(), "收费管理");
    EXPECT_FALSE(Button("helpBack")->isEnabled());

    ClickButton("helpContents");
    EXPECT_EQ(HelpViewer::CurrentFile(), Path(Dir / "help" / "main.htm"));
    EXPECT_EQ(HelpViewer::PageTitle(), "帮助目录");
    EXPECT_TRUE(Button("helpBack")->isEnabled());

    // A link to a page beside it, and one to the read-me a folder up.
    ASSERT_TRUE(ClickLink("自述文件"));
    EXPECT_EQ(HelpViewer::CurrentFile(), Path(Dir / "readme.txt"));
    EXPECT_NE(HelpViewer::PageText().find("<b>初次使用</b> 以 sa 登录"), std::string::npos);
    EXPECT_EQ(HelpViewer::PageText().find("\xEF\xBB\xBF"), std::string::npos);

    ClickButton("helpBack");
    EXPECT_EQ(HelpViewer::CurrentFile(), Path(Dir / "help" / "main.htm"));
    EXPECT_TRUE(Button("helpForward")->isEnabled());
    ClickButton("helpBack");
    EXPECT_EQ(HelpViewer::CurrentFile(), Path(Dir / "help" / "fees.htm"));
    EXPECT_FALSE(Button("helpBack")->isEnabled());
    ClickButton("helpForward");
    ClickButton("helpForward");
    EXPECT_EQ(HelpViewer::CurrentFile(), Path(Dir / "readme.txt"));
    EXPECT_FALSE(Button("helpForward")->isEnabled());

    ClickButton("helpContents");
    ASSERT_TRUE(ClickLink("收费管理"));
    EXPECT_EQ(HelpViewer::CurrentFile(), Path(Dir / "help" / "fees.htm"));
    ASSERT_TRUE(ClickLink("返回目录"));
    EXPECT_EQ(HelpViewer::PageTitle(), "帮助目录");

    if (!GuiTest::KeepPicturesDir().empty()) {
        const fs::path shot = Dir / "help-window.png";
        ASSERT_TRUE(Window()->grab().save(QString::fromStdString(shot.string())));
        GuiTest::KeepFile(shot.string());
    }
}

TEST_F(HelpViewerTest, WhatCannotBeShownIsSaid)
{
    auto rec = std::make_shared<TRecordingHost>();
    THostScope scope(rec);
    // No file, nothing shown.
    EXPECT_FALSE(HelpViewer::Show(Path(Dir / "help" / "none.htm"), Path(Dir / "help" / "main.htm")));
    EXPECT_FALSE(HelpViewer::Visible());
    // Without a contents page the contents button stays off.
    ASSERT_TRUE(HelpViewer::Show(Path(Dir / "readme.txt")));
    EXPECT_FALSE(Button("helpContents")->isEnabled());
    ASSERT_TRUE(HelpViewer::Show(Path(Dir / "help" / "main.htm"), Path(Dir / "help" / "main.htm")));
    EXPECT_TRUE(Button("helpContents")->isEnabled());
    // A link to a page that is not there names the file; the page stays.
    ASSERT_TRUE(ClickLink("旧页面"));
    ASSERT_EQ(rec->Messages().size(), 1u);
    EXPECT_EQ(rec->Messages()[0], "找不到帮助文件 " + Path(Dir / "help" / "missing.htm"));
    EXPECT_EQ(HelpViewer::CurrentFile(), Path(Dir / "help" / "main.htm"));

    // The web page goes to the desktop; when nothing opens it the operator
    // gets the address to copy.
    rec->QueueShellExecute(31);
    ASSERT_TRUE(ClickLink("官方网站"));
    auto shell = rec->CallsOf(THostCallKind::ShellExecute);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].Text, "http://www.hengyue.example/");
    auto asked = rec->CallsOf(THostCallKind::InputQuery);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Value, "http://www.hengyue.example/");
    EXPECT_NE(asked[0].Text.find("浏览器"), std::string::npos);
    EXPECT_EQ(HelpViewer::CurrentFile(), Path(Dir / "help" / "main.htm"));
    // Opened, nothing more is said.
    rec->QueueShellExecute(42);
    EXPECT_TRUE(HelpViewer::OpenAddress("http://www.hengyue.example/"));
    EXPECT_EQ(rec->CallsOf(THostCallKind::InputQuery).size(), 1u);
    // A mail link: the address alone, without the subject.
    rec->QueueShellExecute(31);
    EXPECT_FALSE(HelpViewer::OpenAddress("mailto:sales@hengyue.example?subject=%E8%B4%AD%E4%B9%B0"));
    asked = rec->CallsOf(THostCallKind::InputQuery);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Value, "sales@hengyue.example");
    EXPECT_NE(asked[1].Text.find("电子邮件"), std::string::npos);
}

TEST_F(HelpViewerTest, HelpFromAModalDialogTakesInput)
{
    // F1 in a dialog that shuts out the other windows: the help window
    // opened from it still takes clicks.
    THostScope real(MakeWindowSystemHost());
    std::unique_ptr<TForm> dlg(new TForm(nullptr));
    dlg->SetBounds(100, 100, 300, 200);
    bool shown = false;
    std::string after;
    GuiTest::Later([&] {
        shown = HelpCommand(Path(Dir / "help" / "fees.htm"), HELP_CONTEXT, 0);
        GuiTest::ProcessEvents();
        if (QWidget* w = Window()) {
            // Through the window system, where a modal dialog's blocking applies.
            QPushButton* contents = Button("helpContents");
            QWindow* win = w->windowHandle();
            const QPoint at = contents->mapTo(w, contents->rect().center());
            QTest::mouseClick(win, Qt::LeftButton, {}, at);
            GuiTest::ProcessEvents();
        }
        after = HelpViewer::CurrentFile();
        dlg->SetModalResult(mrOk);
    });
    Application->SetHelpFile(Path(Dir / "help" / "main.htm"));
    dlg->ShowModal();
    Application->SetHelpFile("");
    EXPECT_TRUE(shown);
    // The contents button led to the application's help file.
    EXPECT_EQ(after, Path(Dir / "help" / "main.htm"));
    EXPECT_FALSE(HelpCommand(Path(Dir / "help" / "none.htm"), HELP_CONTEXT, 0));
}

}  // namespace
