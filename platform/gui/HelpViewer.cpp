// The help window over Qt's text browser: the browser keeps the history and
// lays the pages out; the window decides how files are read (UTF-8 or GBK,
// text files as text) and where links lead.
#include "HelpViewer.h"

#include "Forms.h"
#include "HostServices.h"
#include "QzGuiPrivate.h"
#include "TextUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

using namespace qzgui;

namespace {

// A help page or read-me file is a few pages of text; a file far beyond
// that is not one, and is not read whole into the window.
constexpr qint64 kMaxHelpFileBytes = 8 * 1024 * 1024;

bool IsPageFile(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html");
}

bool IsExternal(const QUrl& url)
{
    return !url.isRelative() && !url.isLocalFile() && url.scheme().size() > 1;
}

class QzHelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // Local files are read here: a page in the encoding it is written in,
    // a text file as text (the browser would take a text holding '<' for a
    // page), both bounded.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::HtmlResource || !name.isLocalFile()) return QTextBrowser::loadResource(type, name);
        const QString file = name.toLocalFile();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return QVariant();
        const QByteArray bytes = f.read(kMaxHelpFileBytes);
        const QString text = QS(HelpViewer::DecodeText(std::string_view(bytes.constData(), size_t(bytes.size()))));
        if (IsPageFile(file)) return text;
        return QStringLiteral("<html><head><title>%1</title></head><body><pre style=\"white-space: pre-wrap\">%2"
                              "</pre></body></html>")
            .arg(QFileInfo(file).fileName().toHtmlEscaped(), text.toHtmlEscaped());
    }
};

class QzHelpWindow : public QWidget {
public:
    QzHelpWindow()
    {
        setObjectName(QStringLiteral("qzHelpWindow"));
        setWindowTitle(QStringLiteral("帮助"));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(6, 6, 6, 6);
        auto* bar = new QHBoxLayout;
        ContentsBtn = MakeButton(bar, "helpContents", "目录");
        BackBtn = MakeButton(bar, "helpBack", "后退");
        ForwardBtn = MakeButton(bar, "helpForward", "前进");
        bar->addStretch(1);
        box->addLayout(bar);
        Browser = new QzHelpBrowser(this);
        Browser->setObjectName(QStringLiteral("helpPage"));
        Browser->setOpenLinks(false);
        box->addWidget(Browser, 1);
        QObject::connect(ContentsBtn, &QPushButton::clicked, this, [this] { GoToContents(); });
        QObject::connect(BackBtn, &QPushButton::clicked, Browser, &QTextBrowser::backward);
        QObject::connect(ForwardBtn, &QPushButton::clicked, Browser, &QTextBrowser::forward);
        QObject::connect(Browser, &QTextBrowser::backwardAvailable, BackBtn, &QWidget::setEnabled);
        QObject::connect(Browser, &QTextBrowser::forwardAvailable, ForwardBtn, &QWidget::setEnabled);
        QObject::connect(Browser, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
        QObject::connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Follow(url); });
        BackBtn->setEnabled(false);
        ForwardBtn->setEnabled(false);
        ContentsBtn->setEnabled(false);
        resize(720, 560);
    }

    QzHelpBrowser* Browser = nullptr;
    QPushButton* ContentsBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* ForwardBtn = nullptr;
    QString Contents;

    void SetContents(const QString& file)
    {
        Contents = file;
        ContentsBtn->setEnabled(!file.isEmpty());
    }

    void GoToContents()
    {
        if (!Contents.isEmpty()) Open(QUrl::fromLocalFile(Contents));
    }

    void Open(const QUrl& url)
    {
        Browser->setSource(url, QTextDocument::HtmlResource);
    }

    // A link: a page or file of the help opens in the window, an anchor on
    // the page scrolls to it, a web or mail address goes to the desktop.
    void Follow(const QUrl& link)
    {
        if (IsExternal(link)) {
            HelpViewer::OpenAddress(US(link.toString()));
            return;
        }
        const QUrl url = Browser->source().resolved(link);
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
            ::MessageBox("找不到帮助文件 " + US(QDir::toNativeSeparators(url.toLocalFile())), "帮助",
                         MB_OK | MB_ICONWARNING);
            return;
        }
        Open(url);
    }

    void UpdateTitle()
    {
        const QString title = Browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("帮助") : title);
    }

private:
    QPushButton* MakeButton(QHBoxLayout* bar, const char* name, const char* caption)
    {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    }
};

QPointer<QzHelpWindow>& Window()
{
    static QPointer<QzHelpWindow> w;
    return w;
}

QzHelpWindow* Made()
{
    auto& w = Window();
    if (!w) {
        InitGui();
        w = new QzHelpWindow;
        // The window lives until the application ends, like the program's forms.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w.data(), &QObject::deleteLater);
    }
    return w;
}

// The text of a link, and where it leads, for the links of the page.
struct TLink {
    QString Text, Href;
};

std::vector<TLink> LinksOf(QTextDocument* doc)
{
    std::vector<TLink> links;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat fmt = frag.charFormat();
            if (!fmt.isAnchor() || fmt.anchorHref().isEmpty()) continue;
            if (!links.empty() && links.back().Href == fmt.anchorHref() && it != b.begin()) {
                links.back().Text += frag.text();
                continue;
            }
            links.push_back({frag.text(), fmt.anchorHref()});
        }
    }
    return links;
}

}  // namespace

namespace HelpViewer {

std::string DecodeText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return IsValidUtf8(bytes) ? std::string(bytes) : GbkToUtf8(bytes);
}

bool Show(const std::string& file, const std::string& contents)
{
    const QString path = QS(file);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) return false;
    QzHelpWindow* w = Made();
    const QFileInfo home(QS(contents));
    w->SetContents(!contents.empty() && home.isFile() ? home.absoluteFilePath() : QString());
    w->Open(QUrl::fromLocalFile(info.absoluteFilePath()));
    // Opened from a dialog that shuts out the other windows, the help
    // belongs to that dialog and takes input; opened from a window that
    // stays on top, it stays on top too, or it would open behind it.
    w->winId();
    if (QWindow* self = w->windowHandle()) {
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal != self) self->setTransientParent(modal);
    }
    QWidget* owner = OwnerWindow(w);
    const bool onTop = StaysOnTop(owner);
    if (bool(w->windowFlags() & Qt::WindowStaysOnTopHint) != onTop) w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (!w->isVisible()) {
        const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect r = screen->availableGeometry();
            w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
        }
    }
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

bool Visible() { return Window() && Window()->isVisible(); }

std::string CurrentFile()
{
    if (!Window()) return {};
    const QUrl url = Window()->Browser->source();
    return url.isLocalFile() ? US(QDir::toNativeSeparators(url.toLocalFile())) : std::string();
}

std::string PageTitle() { return Window() ? US(Window()->Browser->documentTitle()) : std::string(); }

std::string PageText() { return Window() ? US(Window()->Browser->toPlainText()) : std::string(); }

bool CanGoBack() { return Window() && Window()->Browser->isBackwardAvailable(); }

bool CanGoForward() { return Window() && Window()->Browser->isForwardAvailable(); }

void Back()
{
    if (Window()) Window()->Browser->backward();
}

void Forward()
{
    if (Window()) Window()->Browser->forward();
}

void GoToContents()
{
    if (Window()) Window()->GoToContents();
}

bool FollowLink(const std::string& text)
{
    if (!Window()) return false;
    for (const TLink& l : LinksOf(Window()->Browser->document())) {
        if (US(l.Text.trimmed()) != text) continue;
        Window()->Follow(QUrl(l.Href));
        return true;
    }
    return false;
}

void Close()
{
    if (Window()) Window()->close();
}

bool OpenAddress(const std::string& address)
{
    if (ShellExecute("open", address, "", "", SW_SHOW) > 32) return true;
    const bool mail = address.rfind("mailto:", 0) == 0;
    std::string shown = mail ? address.substr(7) : address;
    if (mail) shown = shown.substr(0, shown.find('?'));
    std::string value = shown;
    InputQuery(mail ? "电子邮件" : "网页",
               mail ? "本机没有可以写电子邮件的程序。请复制下面的地址，用您的邮件程序或网页邮箱写信："
                    : "本机没有可以打开网页的程序（浏览器）。请复制下面的地址，在浏览器中打开：",
               value);
    return false;
}

}  // namespace HelpViewer
