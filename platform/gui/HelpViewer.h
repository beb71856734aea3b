// The program's own help window: help pages (HTML files) and text files
// (the read-me files) shown inside the program, with a contents button,
// links between pages and back and forward, so that help never depends on
// another program being installed. Web and mail links on a page go to the
// desktop's opener (OpenAddress).
#pragma once

#include <string>
#include <string_view>

namespace HelpViewer {

// Shows a file in the help window, opening the window when it is not up and
// bringing it forward; 目录 leads to contents (disabled when empty). Pages
// and text files may be UTF-8 or GBK. False, and nothing shown, when the
// file cannot be read.
bool Show(const std::string& file, const std::string& contents = {});

// What the window shows: whether it is up, the file of the page (empty when
// none), the page's title and its text as plain text.
bool Visible();
std::string CurrentFile();
std::string PageTitle();
std::string PageText();
// The three buttons of the window.
bool CanGoBack();
bool CanGoForward();
void Back();
void Forward();
void GoToContents();
// Follows the first link of the page whose text is text, as a click on it
// does; false when the page has no such link.
bool FollowLink(const std::string& text);
// Closes the window (it keeps its history for the next Show).
void Close();

// Hands a web page or mail link ("http…", "mailto:…") to the desktop's
// opener; when nothing can open it the operator is told so, with the address
// in a box to copy it from. False when it was not opened.
bool OpenAddress(const std::string& address);

// The text of a file the program ships or the desktop keeps (help pages,
// read-me and tips files): UTF-8, with or without its byte-order mark, when
// it is well formed, else the 8-bit text of older files, GBK.
std::string DecodeText(std::string_view bytes);

}  // namespace HelpViewer
