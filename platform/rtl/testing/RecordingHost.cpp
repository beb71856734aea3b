/*
 * Stands in for the host services in tests: each service call appends a THostCall to the public
 * Calls list, filling its fields by a per-kind mapping, and then takes the front of that kind's
 * own answer queue. When the queue is empty a fixed answer is used instead: the default button for
 * message boxes and dialogs, Cancel or false for inputs and dialogs, true for help and program
 * starts, and 42 for ShellExecute. Answers queued as functions edit the dialog data in place. The
 * find dialog replays its queued requests through the program's callback before returning. The
 * wait for another workstation is answered by counting calls rather than from a plain queue.
 */
#include "RecordingHost.h"

// Copies the matching calls in the order they were recorded; the result is empty when there is
// none of that kind.
std::vector<THostCall> TRecordingHost::CallsOf(THostCallKind kind) const
{
    std::vector<THostCall> r;
    for (const auto& c : Calls)
        if (c.Kind == kind) r.push_back(c);
    return r;
}

// The three kinds are merged in one order, so a test can check what the user was told without
// caring which service the program used.
std::vector<std::string> TRecordingHost::Messages() const
{
    std::vector<std::string> r;
    for (const auto& c : Calls)
        if (c.Kind == THostCallKind::MessageBox || c.Kind == THostCallKind::MessageDlg ||
            c.Kind == THostCallKind::ShowMessage)
            r.push_back(c.Text);
    return r;
}

int TRecordingHost::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    // The call is recorded before the queue is consulted, so a call with no queued answer still
    // appears in Calls.
    THostCall c{THostCallKind::MessageBox};
    c.Text = text;
    c.Caption = caption;
    c.Flags = flags;
    Calls.push_back(c);
    // With nothing queued, the answer comes from MessageBoxDefaultAnswer and depends on the flags
    // the program passed.
    if (FBox.empty()) return MessageBoxDefaultAnswer(flags);
    int a = FBox.front();
    FBox.pop_front();
    return a;
}

TModalResult TRecordingHost::MessageDlg(const std::string& msg, TMsgDlgType type,
                                        TMsgDlgButtons buttons, int helpCtx)
{
    THostCall c{THostCallKind::MessageDlg};
    c.Text = msg;
    // The dialog type goes in Flags, the buttons as set bits in Buttons, and the help context as
    // decimal text in Value (helpCtx 0 records "0").
    c.Flags = type;
    c.Buttons = buttons.ToInt();
    c.Value = std::to_string(helpCtx);
    Calls.push_back(c);
    if (FDlg.empty()) return MessageDlgDefaultAnswer(buttons);
    TModalResult a = FDlg.front();
    FDlg.pop_front();
    return a;
}

void TRecordingHost::ShowMessage(const std::string& msg)
{
    THostCall c{THostCallKind::ShowMessage};
    c.Text = msg;
    Calls.push_back(c);
}

bool TRecordingHost::InputQuery(const std::string& caption, const std::string& prompt,
                                std::string& value)
{
    THostCall c{THostCallKind::InputQuery};
    c.Text = prompt;
    c.Caption = caption;
    // Value keeps the proposed text as it was on entry; value is overwritten only by an OK answer,
    // so on Cancel or an empty queue the caller's text is left as it was.
    c.Value = value;
    Calls.push_back(c);
    if (FInput.empty()) return false;
    auto a = FInput.front();
    FInput.pop_front();
    if (a.first) value = a.second;
    return a.first;
}

namespace {
bool AnswerFileDialog(std::deque<std::vector<std::string>>& queue, TFileDialogResult& result,
                      const TFileDialogRequest& req)
{
    // An empty queue and a queued empty list both mean Cancel, and result is then left untouched.
    if (queue.empty()) return false;
    std::vector<std::string> files = std::move(queue.front());
    queue.pop_front();
    if (files.empty()) return false;
    // Without ofAllowMultiSelect only the first queued file is kept: {"a", "b"} answers Files
    // {"a"}. The filter index is echoed from the request.
    if (!req.Options.Contains(ofAllowMultiSelect)) files.resize(1);
    result.Files = std::move(files);
    result.FilterIndex = req.FilterIndex;
    return true;
}
}   // namespace

bool TRecordingHost::OpenFileDialog(const TFileDialogRequest& req, TFileDialogResult& result)
{
    THostCall c{THostCallKind::OpenFile};
    // The title goes in Caption, the initial directory in Value and the proposed file name in Dir;
    // the whole request is kept as well.
    c.Caption = req.Title;
    c.Value = req.InitialDir;
    c.Dir = req.FileName;
    c.Request = req;
    Calls.push_back(c);
    return AnswerFileDialog(FOpen, result, req);
}

bool TRecordingHost::SaveFileDialog(const TFileDialogRequest& req, TFileDialogResult& result)
{
    THostCall c{THostCallKind::SaveFile};
    c.Caption = req.Title;
    c.Value = req.InitialDir;
    c.Dir = req.FileName;
    c.Request = req;
    Calls.push_back(c);
    return AnswerFileDialog(FSave, result, req);
}

bool TRecordingHost::SelectDirectory(const std::string& caption, const std::string& root,
                                     std::string& directory)
{
    THostCall c{THostCallKind::SelectDirectory};
    c.Caption = caption;
    c.Text = root;
    // Follows the InputQuery pattern: directory changes only when the queued answer is OK.
    c.Value = directory;
    Calls.push_back(c);
    if (FDir.empty()) return false;
    auto a = FDir.front();
    FDir.pop_front();
    if (a.first) directory = a.second;
    return a.first;
}

bool TRecordingHost::StartProgram(const std::string& program, const std::vector<std::string>& args)
{
    // No program is ever started; only the answer to the caller comes from the queue.
    THostCall c{THostCallKind::StartProgram};
    c.Text = program;
    c.Args = args;
    Calls.push_back(c);
    if (FStart.empty()) return true;   // started, as far as the program knows
    const bool a = FStart.front();
    FStart.pop_front();
    return a;
}

bool TRecordingHost::WaitForOtherWorkstation(bool waiting)
{
    THostCall c{THostCallKind::WaitForOtherWorkstation};
    // A call with true counts one more step of the current wait; a call with false ends the wait,
    // is recorded with Flags 0 and resets the count.
    c.Flags = waiting ? 1 : 0;
    Calls.push_back(c);
    if (!waiting) {
        FWaitCalls = 0;
        return true;
    }
    ++FWaitCalls;
    // With 3 at the front of the queue, the first and second waiting calls return true; the third
    // returns false and pops the 3. The count restarts only at a call with false.
    if (FGiveUp.empty() || FWaitCalls < FGiveUp.front()) return true;
    FGiveUp.pop_front();
    return false;
}

int TRecordingHost::ShellExecute(const std::string& operation, const std::string& file,
                                 const std::string& params, const std::string& dir, int showCmd)
{
    THostCall c{THostCallKind::ShellExecute};
    c.Caption = operation;
    c.Text = file;
    c.Value = params;
    c.Dir = dir;
    c.Flags = showCmd;
    Calls.push_back(c);
    if (FShell.empty()) return 42;   // opened
    int a = FShell.front();
    FShell.pop_front();
    return a;
}

bool TRecordingHost::HelpCommand(const std::string& helpFile, unsigned command, int64_t data)
{
    THostCall c{THostCallKind::Help};
    c.Text = helpFile;
    c.Flags = command;
    // The help data is converted to unsigned, so a negative value such as -1 is recorded with all
    // bits set.
    c.Buttons = uint64_t(data);
    Calls.push_back(c);
    if (FHelp.empty()) return true;
    bool a = FHelp.front();
    FHelp.pop_front();
    return a;
}

// Print dialogs the test queued no answer for are cancelled, as by a user.
static bool AnswerPrint(std::vector<THostCall>& calls, THostCallKind kind,
                        std::deque<TRecordingHost::TPrintAnswer>& queue, TPrintDialogData& data)
{
    THostCall c{kind};
    // The record takes a copy of the data before the answer edits it, so it holds what the program
    // asked for.
    c.Print = data;
    calls.push_back(c);
    if (queue.empty()) return false;
    TRecordingHost::TPrintAnswer a = std::move(queue.front());
    queue.pop_front();
    // An empty function that was queued counts as Cancel rather than being called.
    return a && a(data);
}

bool TRecordingHost::PrintDialog(TPrintDialogData& data)
{
    // The print dialog and printer setup each have their own queue, so their answers never mix.
    return AnswerPrint(Calls, THostCallKind::PrintDialog, FPrint, data);
}

bool TRecordingHost::PrinterSetupDialog(TPrintDialogData& data)
{
    return AnswerPrint(Calls, THostCallKind::PrinterSetup, FSetup, data);
}

bool TRecordingHost::FontDialog(TFontDialogData& data)
{
    THostCall c{THostCallKind::FontDialog};
    // The copy is taken before the answer edits data, as with the print dialogs.
    c.Font = data;
    Calls.push_back(c);
    if (FFont.empty()) return false;
    TFontAnswer a = std::move(FFont.front());
    FFont.pop_front();
    return a && a(data);
}

bool TRecordingHost::ColorDialog(TColorDialogData& data)
{
    THostCall c{THostCallKind::ColorDialog};
    c.Color = data;
    Calls.push_back(c);
    if (FColor.empty()) return false;
    TColorAnswer a = std::move(FColor.front());
    FColor.pop_front();
    return a && a(data);
}

bool TRecordingHost::ShowFindDialog(const TFindDialogData& data, TFindDialogCallback callback)
{
    THostCall c{THostCallKind::FindDialog};
    c.Find = data;
    Calls.push_back(c);
    // The callback is stored even when nothing is queued, so FindDialogOpen stays true and the
    // dialog counts as still shown.
    FFindCallback = callback;
    if (FFind.empty()) return true;
    auto requests = std::move(FFind.front());
    FFind.pop_front();
    // The user's requests, as the dialog would send them while it is up.
    for (auto& [request, d] : requests) {
        // The loop stops once the dialog is closed, either by a Close request or by the program
        // calling CloseFindDialog from inside the callback; requests after that are dropped.
        if (!FFindCallback) break;
        // The call goes through a copy because a Close request clears the stored callback first,
        // and the callback itself may clear it while it is running.
        TFindDialogCallback keep = FFindCallback;
        if (request == TFindRequest::Close) FFindCallback = nullptr;
        keep(request, d);
    }
    return true;
}
