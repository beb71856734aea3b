// The host services of the run-time library over Qt's dialogs: message
// boxes, input boxes, file and folder dialogs and the shell.
#include "QzGuiPrivate.h"
#include "BusyWait.h"
#include "Forms.h"
#include "HelpViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>

using namespace qzgui;

namespace {

// A dialog coming up ends what the mouse was doing (dragging, a held button,
// an open drop-down), as the platform tells the window holding the mouse. It
// belongs to the window it was opened from, so the window manager keeps it
// above that one.
QWidget* DialogParent()
{
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
    if (GetCapture()) ReleaseCapture();
    CancelDrag();
    return OwnerWindow();
}

// A dialog of a window that stays on top stays on top as well: a window
// manager keeps those apart and would show it under its owner.
template <class D>
D& AboveOwner(D& dlg)
{
    // Only the owner's flag is read, so a dialog must already have its parent. The dialog is
    // returned, which allows calls such as AboveOwner(Dressed(dlg)).
    if (StaysOnTop(dlg.parentWidget())) dlg.setWindowFlag(Qt::WindowStaysOnTopHint);
    return dlg;
}

// The file list of a file dialog shows the sizes of files in the
// operator's language and when they were changed as the program shows its
// dates, whatever the machine's locale (the toolkit takes the machine's).
class QzFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // These are QFileSystemModel's column numbers, which the identity proxy keeps unchanged: 0 is
    // the name, 1 the size, 2 the type and 3 the modification date.
    enum { SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };
    // The pattern is fixed and does not depend on the locale. Dressed measures a sample made by
    // this same function, so the column width and the shown dates stay in step.
    static QString Date(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only display text is rewritten, and only when the source is a file system model. Every
        // other role and source passes through unchanged.
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            const QModelIndex at = mapToSource(index);
            if (index.column() == DateColumn) return Date(files->lastModified(at));
            // Folders keep the toolkit's own text. Files get one decimal and 1024-based units, so
            // 1536 bytes reads as 1.5 KB in an English locale.
            if (index.column() == SizeColumn && !files->isDir(at))
                return QLocale().formattedDataSize(files->size(at), 1, QLocale::DataSizeTraditionalFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// A file or folder dialog of the toolkit in the program's ways: its list
// as above, its type and date columns wide enough for what they show.
QFileDialog& Dressed(QFileDialog& dlg)
{
    // The proxy is parented to the dialog and is deleted with it.
    dlg.setProxyModel(new QzFileList(&dlg));
    // The details view is found by the object name Qt's widget dialog gives it. When no such child
    // exists, the columns keep their default widths.
    if (auto* details = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Each measured text gets the style's focus frame margin on both sides plus 16 pixels. A
        // margin of 2 gives 20 pixels.
        const int margin = 2 * details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 16;
        auto widen = [&](int column, const QString& widest) {
            const int room = details->fontMetrics().horizontalAdvance(widest) + margin;
            // Columns only grow: the larger of the measured room and the current width is kept.
            details->header()->resizeSection(column, std::max(room, details->header()->sectionSize(column)));
        };
        widen(QzFileList::DateColumn, QzFileList::Date(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58))));
        // A long type name in wide CJK characters sets the least width of the type column.
        widen(QzFileList::TypeColumn, QString::fromUtf8("电子表格文档"));
    }
    return dlg;
}

// "Text (*.txt)|*.txt|All (*.*)|*.*" in Qt's form: "Text (*.txt);;All (*.*)".
QStringList QtFilters(const std::string& filter)
{
    QStringList parts = QS(filter).split(QLatin1Char('|'));
    QStringList out;
    // Entries are read as name and pattern pairs. A trailing name with no pattern after it is
    // dropped, so "A|*.a|B" gives only "A".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        QString pats = parts[i + 1];
        // Qt separates patterns with blanks, so "*.png;*.jpg" becomes "*.png *.jpg".
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the brackets of the name: a name that
        // shows them already stays as it is, others get them added.
        int open = int(name.lastIndexOf(QLatin1Char('('))), close = int(name.lastIndexOf(QLatin1Char(')')));
        // This is the text inside the name's last bracket pair with blanks collapsed. It is empty
        // when the name has no closed pair.
        QString shown = open >= 0 && close > open ? name.mid(open + 1, close - open - 1).simplified() : QString();
        shown.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "Images (*.png;*.jpg)" with patterns "*.png;*.jpg" reads "*.png *.jpg" on both sides and
        // is kept as it is. "All" with "*.*" becomes "All (*.*)".
        if (shown == pats.simplified()) out << name;
        else out << name + QStringLiteral(" (") + pats + QStringLiteral(")");
    }
    return out;
}

// The host services over Qt. Each modal method takes its owner from DialogParent, applies
// AboveOwner and runs exec(). It writes results back only when the dialog is accepted. The find
// dialog is modeless and is tracked in FFind.
class TQtHost : public IHostServices {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        QMessageBox box(DialogParent());
        AboveOwner(box);
        box.setWindowTitle(QS(caption));
        box.setText(QS(text));
        // Only the icon bits are compared. Flags with no known icon leave the box without one.
        switch (flags & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct TB { const char* Text; int Id; };
        std::vector<TB> buttons;
        // The type bits choose the buttons and the id each returns. An unknown type gets a single
        // OK button.
        switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {{"确定", IDOK}, {"取消", IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE: buttons = {{"中止(&A)", IDABORT}, {"重试(&R)", IDRETRY}, {"忽略(&I)", IDIGNORE}}; break;
        case MB_YESNOCANCEL: buttons = {{"是(&Y)", IDYES}, {"否(&N)", IDNO}, {"取消", IDCANCEL}}; break;
        case MB_YESNO: buttons = {{"是(&Y)", IDYES}, {"否(&N)", IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{"重试(&R)", IDRETRY}, {"取消", IDCANCEL}}; break;
        default: buttons = {{"确定", IDOK}}; break;
        }
        std::vector<std::pair<QAbstractButton*, int>> made;
        for (auto& b : buttons) {
            // Cancel takes the reject role, OK and Yes accept, and Abort, Retry, Ignore and No are
            // plain action buttons.
            QMessageBox::ButtonRole role = b.Id == IDCANCEL ? QMessageBox::RejectRole
                                           : (b.Id == IDOK || b.Id == IDYES) ? QMessageBox::AcceptRole
                                                                            : QMessageBox::ActionRole;
            made.push_back({box.addButton(QString::fromUtf8(b.Text), role), b.Id});
        }
        // The default-button field counts from zero in button order. A field of 0x100 gives def 1,
        // the second button. A value past the last button leaves Qt's own choice.
        size_t def = (flags & MB_DEFMASK) >> 8;
        if (def < made.size()) box.setDefaultButton(static_cast<QPushButton*>(made[def].first));
        // Only the button whose id equals MessageBoxDefaultAnswer's result becomes the escape
        // button.
        int esc = MessageBoxDefaultAnswer(flags);
        for (auto& [btn, id] : made)
            if (id == esc) box.setEscapeButton(btn);
        // This applies even when the owner is not topmost.
        if (flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        // The id of the clicked button is returned. When none of the made buttons was clicked, the
        // escape answer is returned instead.
        for (auto& [btn, id] : made)
            if (box.clickedButton() == btn) return id;
        return esc;
    }

    TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) override
    {
        QMessageBox box(DialogParent());
        AboveOwner(box);
        // titles is indexed by the type, so its order must follow TMsgDlgType. A custom type takes
        // the application title, or the empty last entry when there is no application.
        static const char* titles[] = {"警告", "错误", "信息", "确认", ""};
        box.setWindowTitle(type == mtCustom && Application ? QS(Application->Title()) : QString::fromUtf8(titles[type]));
        box.setText(QS(msg));
        switch (type) {
        case mtWarning: box.setIcon(QMessageBox::Warning); break;
        case mtError: box.setIcon(QMessageBox::Critical); break;
        case mtInformation: box.setIcon(QMessageBox::Information); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); break;
        default: break;
        }
        // names is indexed by the button value, so its entries must follow TMsgDlgBtn from mbYes
        // to mbHelp.
        static const char* names[] = {"是(&Y)", "否(&N)", "确定", "取消", "中止(&A)", "重试(&R)", "忽略(&I)",
                                      "全部(&A)", "全否(&O)", "全是(&Y)", "帮助(&H)"};
        std::vector<std::pair<QAbstractButton*, TModalResult>> made;
        // Buttons appear in enum order, whatever order the set lists them in.
        for (int b = mbYes; b <= mbHelp; ++b) {
            if (!buttons.Contains(TMsgDlgBtn(b))) continue;
            // Only Cancel rejects. Every other button, OK and Yes included, is an action button
            // that returns the result ModalResultOf gives for it.
            auto* btn = box.addButton(QString::fromUtf8(names[b]), b == mbCancel ? QMessageBox::RejectRole : QMessageBox::ActionRole);
            made.push_back({btn, ModalResultOf(TMsgDlgBtn(b))});
        }
        // An empty button set still shows one OK button, which returns mrOk.
        if (made.empty()) made.push_back({box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole), mrOk});
        // The first button added is the default, such as Yes in a Yes/No set.
        box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
        TModalResult esc = MessageDlgDefaultAnswer(buttons);
        for (auto& [btn, r] : made)
            if (r == esc) box.setEscapeButton(btn);
        box.exec();
        for (auto& [btn, r] : made)
            if (box.clickedButton() == btn) return r;
        return esc;
    }

    void ShowMessage(const std::string& msg) override
    {
        // A plain OK box titled with the application title, or untitled when there is no
        // application.
        MessageBox(msg, Application ? Application->Title() : std::string(), MB_OK);
    }

    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        // The buttons carry the same texts as every message box of the
        // program, not the toolkit's own.
        QInputDialog dlg(DialogParent());
        AboveOwner(dlg);
        dlg.setWindowTitle(QS(caption));
        dlg.setLabelText(QS(prompt));
        dlg.setTextValue(QS(value));
        dlg.setOkButtonText(QString::fromUtf8("确定"));
        dlg.setCancelButtonText(QString::fromUtf8("取消"));
        // On cancel, value is left untouched.
        if (dlg.exec() != QDialog::Accepted) return false;
        value = US(dlg.textValue());
        return true;
    }

    bool FileDialog(const TFileDialogRequest& req, TFileDialogResult& result, bool save)
    {
        QFileDialog dlg(DialogParent(), QS(req.Title));
        AboveOwner(Dressed(dlg));
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QStringList filters = QtFilters(req.Filter);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            // FilterIndex counts from 1, so 2 selects the second filter. 0 or a value out of range
            // keeps Qt's first filter.
            int idx = req.FilterIndex - 1;
            if (idx >= 0 && idx < filters.size()) dlg.selectNameFilter(filters[idx]);
        }
        if (!req.InitialDir.empty()) dlg.setDirectory(QS(req.InitialDir));
        if (!req.FileName.empty()) dlg.selectFile(QS(req.FileName));
        if (!req.DefaultExt.empty()) dlg.setDefaultSuffix(QS(req.DefaultExt));
        if (save) {
            dlg.setFileMode(QFileDialog::AnyFile);
            // A save dialog asks before overwriting only when ofOverwritePrompt is set.
            if (!req.Options.Contains(ofOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            // Multi-select takes precedence over ofFileMustExist. With neither option, an open
            // dialog also accepts names that do not exist yet.
            dlg.setFileMode(req.Options.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                            : req.Options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
        }
        if (dlg.exec() != QDialog::Accepted) return false;
        result.Files.clear();
        for (const QString& f : dlg.selectedFiles()) result.Files.push_back(US(QDir::toNativeSeparators(f)));
        int fi = int(filters.indexOf(dlg.selectedNameFilter()));
        // The filter index is returned counting from 1 again. When the chosen filter is not in the
        // list, for example when none was given, the request's index is kept.
        result.FilterIndex = fi >= 0 ? fi + 1 : req.FilterIndex;
        // An accepted dialog with no file still reports failure.
        return !result.Files.empty();
    }

    bool OpenFileDialog(const TFileDialogRequest& req, TFileDialogResult& result) override
    {
        return FileDialog(req, result, false);
    }
    bool SaveFileDialog(const TFileDialogRequest& req, TFileDialogResult& result) override
    {
        return FileDialog(req, result, true);
    }

    bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory) override
    {
        // The dialog starts at the current directory value when it is set, else at root.
        QString start = QS(directory.empty() ? root : directory);
        QFileDialog dlg(DialogParent(), QS(caption), start);
        AboveOwner(Dressed(dlg));
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        // On cancel or an empty selection, directory is left unchanged.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        QString r = dlg.selectedFiles().first();
        if (r.isEmpty()) return false;
        directory = US(QDir::toNativeSeparators(r));
        return true;
    }

    int ShellExecute(const std::string& operation, const std::string& file, const std::string&,
                     const std::string& dir, int) override
    {
        QString f = QS(file);
        QUrl url = QUrl(f, QUrl::StrictMode);
        // Text with no scheme, or a one-letter one, counts as a path. "C:\a.txt" parses with
        // scheme "c" and is taken as a drive path, while "mailto:x" is opened as an address.
        if (url.scheme().size() <= 1) {
            // A path: relative ones count from the given folder; a missing file is error 2.
            QFileInfo fi(dir.empty() || QFileInfo(f).isAbsolute() ? f : QDir(QS(dir)).filePath(f));
            // A missing file returns 2 before any opener is tried.
            if (!fi.exists()) return 2;
            url = QUrl::fromLocalFile(fi.absoluteFilePath());
        }
        (void)operation;
        if (!QStandardPaths::findExecutable("xdg-open").isEmpty()) {
            // The desktop's opener, the same on every window system. It is
            // started apart and tells nothing back: a file of a type nothing
            // opens, or a web or mail address on a desktop without a browser
            // or mail program, looked opened while nothing showed.
            if (url.isLocalFile() ? !HasDesktopHandler(url.toLocalFile()) : !HasSchemeHandler(url.scheme()))
                return 31;   // no association
            // A local file is passed as a path and an address as its given text. The result is 42
            // when the process started and 31 when it did not.
            return QProcess::startDetached("xdg-open", {url.isLocalFile() ? url.toLocalFile() : f}) ? 42 : 31;
        }
        // Without xdg-open, Qt's desktop services open the target, with the same two results.
        return QDesktopServices::openUrl(url) ? 42 : 31;
    }

    static QString DesktopQuery(const QStringList& args)
    {
        QProcess p;
        p.start("xdg-mime", args);
        // The query waits up to ten seconds. On timeout the process is killed and reaped, and the
        // empty result reads as no handler.
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return QString();
        }
        // Trimming removes the trailing newline, so an answer of only blanks counts as empty.
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Whether the desktop has a program for web or mail addresses of the
    // scheme. Without the desktop's type tools the opener decides alone.
    static bool HasSchemeHandler(const QString& scheme)
    {
        if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) return true;
        return !DesktopQuery({"query", "default", "x-scheme-handler/" + scheme.toLower()}).isEmpty();
    }

    // Whether the desktop has a program for the file's type. Without the
    // desktop's type tools the opener decides alone.
    static bool HasDesktopHandler(const QString& file)
    {
        if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) return true;
        // The type is the text before the first ';' of the answer.
        const QString type = DesktopQuery({"query", "filetype", file}).section(';', 0, 0);
        // Both the type and its default program must be known, or the result is false.
        return !type.isEmpty() && !DesktopQuery({"query", "default", type}).isEmpty();
    }

    // Help shows in the program's own help window, whose contents button
    // leads to the application's help file.
    bool HelpCommand(const std::string& helpFile, unsigned, int64_t) override
    {
        return HelpViewer::Show(helpFile, Application ? Application->HelpFile() : std::string());
    }

    bool FontDialog(TFontDialogData& d) override
    {
        QFont start(QS(d.Name));
        // A zero or negative size starts the dialog at 1 point.
        start.setPointSize(std::max(1, d.Size));
        start.setBold(d.Bold);
        start.setItalic(d.Italic);
        start.setUnderline(d.Underline);
        start.setStrikeOut(d.StrikeOut);
        QFontDialog dlg(start, DialogParent());
        AboveOwner(dlg);
        if (dlg.exec() != QDialog::Accepted) return false;
        QFont q = dlg.selectedFont();
        d.Name = US(q.family());
        // A font chosen in pixels has no point size and is converted at 96 per inch. 16 px gives
        // 16*72/96 = 12 points, and the result is never below 1.
        d.Size = q.pointSize() > 0 ? q.pointSize() : std::max(1, q.pixelSize() * 72 / 96);
        d.Bold = q.bold();
        d.Italic = q.italic();
        d.Underline = q.underline();
        d.StrikeOut = q.strikeOut();
        return true;
    }

    bool ColorDialog(TColorDialogData& d) override
    {
        QColorDialog dlg(QCol(TColor(d.Color)), DialogParent());
        AboveOwner(dlg);
        // QColorDialog's custom colours are static and shared across the application. Only as many
        // as it holds are set.
        for (size_t i = 0; i < d.CustomColors.size() && int(i) < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(int(i), QCol(TColor(d.CustomColors[i])));
        if (dlg.exec() != QDialog::Accepted) return false;
        d.Color = TC(dlg.selectedColor());
        d.CustomColors.clear();
        // At most 16 custom colours are returned, replacing the old list.
        for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
            d.CustomColors.push_back(TC(QColorDialog::customColor(i)));
        return true;
    }

    // The find and replace dialog: a small window that stays up beside the
    // program's, sending each request back.
    bool ShowFindDialog(const TFindDialogData& data, TFindDialogCallback callback) override
    {
        // Only one find dialog exists at a time. An earlier one is closed without a Close request.
        CloseFindDialog();
        auto* dlg = new QDialog(DialogParent());
        AboveOwner(*dlg);
        // The dialog is deleted when it closes, and FFind, a QPointer, then reads null.
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setWindowTitle(QString::fromUtf8(data.Replace ? "替换" : "查找"));
        auto* grid = new QGridLayout(dlg);
        auto* find = new QLineEdit(QS(data.FindText));
        auto* repl = new QLineEdit(QS(data.ReplaceText));
        grid->addWidget(new QLabel(QString::fromUtf8("查找内容(&N):")), 0, 0);
        grid->addWidget(find, 0, 1);
        if (data.Replace) {
            grid->addWidget(new QLabel(QString::fromUtf8("替换为(&P):")), 1, 0);
            grid->addWidget(repl, 1, 1);
        }
        auto* matchCase = new QCheckBox(QString::fromUtf8("区分大小写(&C)"));
        auto* whole = new QCheckBox(QString::fromUtf8("全字匹配(&W)"));
        auto* up = new QRadioButton(QString::fromUtf8("向上(&U)"));
        auto* down = new QRadioButton(QString::fromUtf8("向下(&D)"));
        matchCase->setChecked(data.MatchCase);
        whole->setChecked(data.WholeWord);
        (data.Down ? down : up)->setChecked(true);
        matchCase->setVisible(!data.HideMatchCase);
        matchCase->setEnabled(!data.DisableMatchCase);
        whole->setVisible(!data.HideWholeWord);
        whole->setEnabled(!data.DisableWholeWord);
        for (auto* r : {up, down}) {
            // The direction is hidden in replace mode, where searches always go down.
            r->setVisible(!data.HideUpDown && !data.Replace);
            r->setEnabled(!data.DisableUpDown);
        }
        grid->addWidget(whole, 2, 0);
        grid->addWidget(matchCase, 3, 0);
        grid->addWidget(up, 2, 1);
        grid->addWidget(down, 3, 1);
        auto* next = new QPushButton(QString::fromUtf8("查找下一个(&F)"));
        next->setDefault(true);
        grid->addWidget(next, 0, 2);
        auto* cancel = new QPushButton(QString::fromUtf8("取消"));
        // Each request starts from a copy of data, so fields the dialog does not show, such as the
        // hide and disable flags, pass back unchanged.
        auto current = [=] {
            TFindDialogData d = data;
            d.FindText = US(find->text());
            d.ReplaceText = US(repl->text());
            d.MatchCase = matchCase->isChecked();
            d.WholeWord = whole->isChecked();
            d.Down = data.Replace || down->isChecked();
            return d;
        };
        // With dlg as the context, these connections end when the dialog is deleted.
        QObject::connect(next, &QPushButton::clicked, dlg, [=] { callback(TFindRequest::FindNext, current()); });
        if (data.Replace) {
            auto* one = new QPushButton(QString::fromUtf8("替换(&R)"));
            auto* all = new QPushButton(QString::fromUtf8("全部替换(&A)"));
            grid->addWidget(one, 1, 2);
            grid->addWidget(all, 2, 2);
            QObject::connect(one, &QPushButton::clicked, dlg, [=] { callback(TFindRequest::Replace, current()); });
            QObject::connect(all, &QPushButton::clicked, dlg, [=] { callback(TFindRequest::ReplaceAll, current()); });
        }
        grid->addWidget(cancel, 3, 2);
        // Cancel rejects, which emits finished just as closing the window does.
        QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
        // FFind is cleared before the callback runs, so the callback already sees no find dialog
        // open.
        QObject::connect(dlg, &QDialog::finished, dlg, [this, callback, current] {
            FFind = nullptr;
            callback(TFindRequest::Close, current());
        });
        FFind = dlg;
        dlg->show();
        return true;
    }

    void CloseFindDialog() override
    {
        if (!FFind) return;
        QDialog* d = FFind;
        // FFind is cleared before closing, so a later call does nothing.
        FFind = nullptr;
        // Closed by the program: no request comes back.
        QObject::disconnect(d, &QDialog::finished, nullptr, nullptr);
        // Closing a visible dialog goes through reject and finished, which is why finished was
        // disconnected first. WA_DeleteOnClose then deletes the dialog.
        d->close();
    }

    bool WaitForOtherWorkstation(bool waiting) override { return BusyWait::ForOtherWorkstation(waiting); }
    bool PrintDialog(TPrintDialogData& d) override { return RunPrintDialog(d, false); }
    bool PrinterSetupDialog(TPrintDialogData& d) override { return RunPrintDialog(d, true); }

private:
    // The pointer becomes null by itself when the dialog is deleted, so a stale dialog is never
    // closed.
    QPointer<QDialog> FFind;
    // The dialogs edit a printer set up from the data; the last entry of the
    // list is the PDF-file printer, which Qt shows as its PDF output.
    static bool RunPrintDialog(TPrintDialogData& d, bool setup)
    {
        QWidget* parent = DialogParent();
        QPrinter printer(QPrinter::HighResolution);
        // The last entry or a negative index selects PDF output. With three printers, index 2 or
        // -1 gives PDF and 0 or 1 names a real printer. An empty list always gives PDF.
        bool pdf = d.PrinterIndex < 0 || d.PrinterIndex + 1 >= int(d.Printers.size());
        if (pdf) printer.setOutputFormat(QPrinter::PdfFormat);
        else printer.setPrinterName(QS(d.Printers[size_t(d.PrinterIndex)]));
        printer.setPageOrientation(d.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Codes 1 to 255 are read as Windows paper codes. Any other value keeps Qt's default page
        // size.
        if (d.PaperSize > 0 && d.PaperSize < 256) printer.setPageSize(QPageSize(QPageSize::id(d.PaperSize)));
        printer.setCopyCount(d.Copies);
        printer.setCollateCopies(d.Collate);
        if (setup) {
            QPageSetupDialog dlg(&printer, parent);
            AboveOwner(dlg);
            if (dlg.exec() != QDialog::Accepted) return false;
        } else {
            QPrintDialog dlg(&printer, parent);
            AboveOwner(dlg);
            // Collation is always offered. Page ranges, selection and printing to a file appear
            // only when allowed.
            QAbstractPrintDialog::PrintDialogOptions o = QAbstractPrintDialog::PrintCollateCopies;
            if (d.AllowPageNums) o |= QAbstractPrintDialog::PrintPageRange;
            if (d.AllowSelection) o |= QAbstractPrintDialog::PrintSelection;
            if (d.AllowPrintToFile) o |= QAbstractPrintDialog::PrintToFile;
            dlg.setOptions(o);
            // Page bounds apply only when MaxPage is positive, and the minimum is at least 1.
            // MinPage 0 with MaxPage 10 gives 1 to 10.
            if (d.MaxPage > 0) dlg.setMinMax(std::max(1, d.MinPage), d.MaxPage);
            // The range is preset before exec so the dialog opens with it.
            if (d.PrintRange == prPageNums) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(d.FromPage, d.ToPage);
            }
            if (dlg.exec() != QDialog::Accepted) return false;
            // Any other range the printer reports counts as all pages.
            d.PrintRange = printer.printRange() == QPrinter::PageRange ? prPageNums
                           : printer.printRange() == QPrinter::Selection ? prSelection
                                                                         : prAllPages;
            d.FromPage = printer.fromPage();
            d.ToPage = printer.toPage();
            d.Copies = printer.copyCount();
            d.Collate = printer.collateCopies();
            d.PrintToFile = !printer.outputFileName().isEmpty();
        }
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            // With an empty list this sets -1.
            d.PrinterIndex = int(d.Printers.size()) - 1;
        } else {
            // The printer is matched by name. An unknown name leaves PrinterIndex as it was.
            for (size_t i = 0; i < d.Printers.size(); ++i)
                if (QS(d.Printers[i]) == printer.printerName()) d.PrinterIndex = int(i);
        }
        d.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        // windowsId is 0 for sizes with no Windows code, and PaperSize is kept then.
        int code = printer.pageLayout().pageSize().windowsId();
        if (code > 0) d.PaperSize = code;
        return true;
    }
};

} // namespace

// Each call makes a new host instance.
std::shared_ptr<IHostServices> MakeWindowSystemHost() { return std::make_shared<TQtHost>(); }

void qzgui::InstallHostServices() { SetHostServices(MakeWindowSystemHost()); }
