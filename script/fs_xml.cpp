/*
 * Reads and writes a tag-only XML form as a tree of owned items. Each item keeps its children in
 * owning pointers and a raw back pointer to its parent, and every move between trees goes through
 * Take and AddItem so that exactly one owner exists. Attribute text is stored raw and decoded only
 * when Prop asks for one value. TfsXMLDocument loads by running TfsXMLReader over a buffered
 * stream after an "<?xml" header tag. It saves by walking the tree with TfsXMLWriter, which
 * collects output in a string and writes it in blocks.
 */
#include "fs_xml.h"

#include "Exceptions.h"
#include "Streams.h"
#include "fs_common.h"

#include <algorithm>
#include <cstring>

using namespace fs_common;

QZ_CLASS_IMPL(TfsXMLItem, TObject)
QZ_CLASS_IMPL(TfsXMLDocument, TObject)

// ---- TfsXMLItem ---------------------------------------------------------------

TfsXMLItem::~TfsXMLItem()
{
    // Clear runs first and sets each child's FParent to null, so a child's own destructor does not
    // call back into this item's list while that list is being emptied.
    Clear();
    // A child freed on its own leaves its parent's list; the parent lets go
    // of it without freeing it again.
    if (FParent) FParent->Take(this).release();
}

std::unique_ptr<TfsXMLItem> TfsXMLItem::Take(TfsXMLItem* child)
{
    // Matches by address, not by name; a pointer that is not a direct child gives null and leaves
    // the list unchanged.
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == child; });
    if (it == FItems.end()) return nullptr;
    std::unique_ptr<TfsXMLItem> owned = std::move(*it);
    FItems.erase(it);
    // The parent link is cut so the caller's pointer no longer refers back here; its destructor
    // then skips the parent branch.
    owned->FParent = nullptr;
    return owned;
}

TfsXMLItem* TfsXMLItem::Add() { return AddItem(std::make_unique<TfsXMLItem>()); }

TfsXMLItem* TfsXMLItem::AddItem(std::unique_ptr<TfsXMLItem> item)
{
    if (!item) return nullptr;
    item->FParent = this;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TfsXMLItem::AddItem(TfsXMLItem* item)
{
    // A null item is ignored rather than added as an empty slot.
    if (!item) return;
    // An item may not become its own descendant: the tree would own itself.
    for (TfsXMLItem* p = this; p; p = p->FParent)
        if (p == item) throw Exception("不能把项目加到它自己的子树中");
    // An item that already has a parent is taken out of that parent's list first, so it is never
    // owned twice. A free-standing item is adopted through its raw pointer.
    AddItem(item->FParent ? item->FParent->Take(item) : std::unique_ptr<TfsXMLItem>(item));
}

void TfsXMLItem::InsertItem(int index, TfsXMLItem* item)
{
    // Appends first, then moves the new last element; an item already in this list is taken out
    // and appended again by AddItem.
    AddItem(item);
    if (!item) return;
    int n = Count();
    if (index < 0) index = 0;
    // Clamps into range: with 3 children before the call, n is 4, so index 10 becomes 3 (stays
    // last) and -2 becomes 0.
    if (index > n - 1) index = n - 1;
    std::unique_ptr<TfsXMLItem> last = std::move(FItems.back());
    FItems.pop_back();
    FItems.insert(FItems.begin() + index, std::move(last));
}

int TfsXMLItem::Find(const std::string& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameName(FItems[i]->FName, name)) return int(i);
    return -1;
}

TfsXMLItem* TfsXMLItem::FindItem(const std::string& name)
{
    int i = Find(name);
    if (i >= 0) return FItems[i].get();
    // A missing name creates and attaches an empty child, so the call never returns null.
    TfsXMLItem* item = Add();
    item->FName = name;
    return item;
}

TfsXMLItem* TfsXMLItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("列表索引越界 (" + std::to_string(index) + ")");
    return FItems[index].get();
}

std::string TfsXMLItem::Prop(const std::string& name) const
{
    // Upper-casing folds ASCII only, so offsets in the folded text are those
    // of the original one.
    std::string hay = " " + Upper(FText);
    // The trailing =" anchors the match to a whole attribute name, and the leading blank makes the
    // first attribute match too. For FText `a="1" b="x&#34;y"` and Prop("b"), the value is cut at
    // the next quote and gives x"y.
    std::string needle = " " + Upper(name) + "=\"";
    size_t p = hay.find(needle);
    if (p == std::string::npos) return std::string();
    // p indexes the padded text; removing the extra blank and adding the needle length gives p +
    // needle.size() - 1.
    size_t start = p + needle.size() - 1;   // offset in FText (one blank prepended)
    size_t end = FText.find('"', start);
    // An unclosed value runs to the end of the text.
    std::string raw = end == std::string::npos ? FText.substr(start) : FText.substr(start, end - start);
    return fs_xml::UnescapeAttributeText(raw);
}

TfsXMLItem* TfsXMLItem::Root()
{
    TfsXMLItem* p = this;
    while (p->FParent) p = p->FParent;
    return p;
}

void TfsXMLItem::Clear()
{
    while (!FItems.empty()) {
        // Taking from the back avoids shifting the vector; each popped child is freed when item
        // leaves scope.
        std::unique_ptr<TfsXMLItem> item = std::move(FItems.back());
        FItems.pop_back();
        // Cleared so the child's destructor does not search this list for it.
        item->FParent = nullptr;
    }
    FItems.shrink_to_fit();
}

void TfsXMLItem::Assign(const TfsXMLItem* source)
{
    if (source == this) return;
    Clear();
    if (!source) return;
    FName = source->FName;
    FText = source->FText;
    // Data is a raw pointer and is shared, not duplicated.
    FData = source->FData;
    // Copies children recursively, so the copy owns new items with the same names and texts.
    for (const auto& child : source->FItems) Add()->Assign(child.get());
}

// ---- escaping -------------------------------------------------------------------

std::string fs_xml::EscapeAttributeText(const std::string& s)
{
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\r': case '\n': case '"': case '<': case '>': case '&':
            // Writes the decimal code of the byte, e.g. '&' becomes "&#38;".
            r += "&#" + std::to_string(int(c)) + ";";
            break;
        default:
            r += c;
        }
    }
    return r;
}

std::string fs_xml::UnescapeAttributeText(const std::string& s)
{
    // Text without "&#" is returned unchanged, without building a new string.
    if (s.find("&#") == std::string::npos) return s;
    std::string r;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '&' && i + 2 < s.size() + 0 && s[i + 1] == '#' && i + 2 < s.size()) {
            size_t semi = s.find(';', i + 2);
            if (semi != std::string::npos) {
                std::string digits = s.substr(i + 2, semi - i - 2);
                // At most nine digits, so stoul cannot overflow.
                bool ok = !digits.empty() && digits.size() <= 9;
                for (char c : digits) ok = ok && c >= '0' && c <= '9';
                if (!ok) throw EConvertError("'" + digits + "' 不是有效的整数值");
                AppendCodePoint(r, uint32_t(std::stoul(digits)));
                i = semi + 1;
                continue;
            }
        }
        // A lone '&' or "&#" with no later ';' is kept as plain text.
        r += s[i++];
    }
    return r;
}

// ---- reading ----------------------------------------------------------------------

namespace {

[[noreturn]] void FormatError() { throw Exception(fs_xml::SInvalidFileFormat); }

class TfsXMLReader {
public:
    explicit TfsXMLReader(TStream* stream) : FStream(stream) {}
    ~TfsXMLReader()
    {
        // Give back what was read ahead into the buffer.
        try {
            // The stream is moved back by the bytes buffered but not consumed, leaving it just
            // after the last character read.
            if (FStream && FIndex < FFill) FStream->Seek(int64_t(FIndex) - FFill, soCurrent);
        } catch (...) {
        }
    }

    // Reads the next tag; false at the end of the stream outside a tag.
    bool ReadTag(std::string& name, std::string& text)
    {
        name.clear();
        text.clear();
        int c;
        for (;;) {
            // character data up to the next '<'
            do {
                c = Next();
                if (c < 0) {
                    FEnded = true;
                    return false;
                }
            } while (c != '<');
            std::string tag;
            bool comment = false;
            for (;;) {
                c = Next();
                // End of data or a second '<' inside a tag makes the document invalid.
                if (c < 0) FormatError();
                if (c == '>') break;
                if (c == '<') FormatError();
                tag += char(c);
                // A comment is detected as soon as "!--" is read, before its text could contain
                // '>'.
                if (tag.size() == 3 && tag == "!--") {
                    comment = true;
                    break;
                }
            }
            if (comment) {
                int dashes = 0;
                bool seen = false;
                for (;;) {
                    c = Next();
                    if (c < 0) FormatError();
                    if (seen && c == '>') break;
                    if (c == '-') {
                        if (++dashes >= 2) seen = true;
                    } else {
                        dashes = 0;
                    }
                }
                // Comments give no tag; reading goes on with the next one.
                continue;
            }
            // A trailing blank is dropped so that "<a >" gives name "a" with empty text.
            if (!tag.empty() && tag.back() == ' ') tag.pop_back();
            size_t blank = tag.find(' ');
            if (blank == std::string::npos) {
                name = tag;
            } else {
                name = tag.substr(0, blank);
                text = tag.substr(blank + 1);
            }
            return true;
        }
    }

    // Reads one element into item; false when the element is "end".
    bool ReadItem(TfsXMLItem* item)
    {
        // Nesting is bounded so that a hostile document cannot exhaust the stack.
        struct Depth {
            int& d;
            explicit Depth(int& v) : d(v)
            {
                // Each nested call raises the count and the destructor lowers it, so an error
                // thrown at any level keeps the count balanced.
                if (++d > 4096) FormatError();
            }
            ~Depth() { --d; }
        } depth(FDepth);
        std::string name, text;
        ReadTag(name, text);
        item->SetName(name);
        item->SetText(text);
        FLastTag = name;
        // An empty name (end of data) or a name starting with '/' is an end tag; the caller treats
        // it as its own closing tag.
        if (name.empty() || name[0] == '/') return false;
        if (name.back() == '/') {
            name.pop_back();
            item->SetName(name);
            return true;
        }
        // Handles a self-closing tag with attributes, such as <a x="1"/>, where the slash lands in
        // the text.
        if (!text.empty() && text.back() == '/') {
            text.pop_back();
            item->SetText(text);
            return true;
        }
        for (;;) {
            TfsXMLItem* child = item->Add();
            if (!ReadItem(child)) {
                // The returned owner is discarded, so the child holding the end tag is freed.
                item->Take(child);   // the end tag is no child: dropped
                break;
            }
        }
        // An element still open where the data ends is a cut-off document.
        if (FEnded || !SameName(FLastTag, "/" + item->Name())) FormatError();
        return true;
    }

    // The data ended outside a tag.
    bool Ended() const { return FEnded; }

private:
    int Next()
    {
        if (FIndex >= FFill) {
            // The buffer is refilled only once it is used up; a read of zero or fewer bytes means
            // end of data.
            FFill = FStream->Read(FBuffer, sizeof(FBuffer));
            FIndex = 0;
            if (FFill <= 0) {
                FFill = 0;
                return -1;
            }
        }
        // Returned as unsigned so bytes above 127 are never mistaken for the -1 end marker.
        return (unsigned char)FBuffer[FIndex++];
    }

    TStream* FStream;
    char FBuffer[4096];
    int FFill = 0;
    int FIndex = 0;
    std::string FLastTag;
    int FDepth = 0;
    bool FEnded = false;
};

class TfsXMLWriter {
public:
    TfsXMLWriter(TStream* stream, bool autoIndent) : FStream(stream), FAutoIndent(autoIndent) {}
    void WriteLine(const std::string& line)
    {
        FBuffer += line;
        // Line breaks are written only with indenting on; without it the whole document is one
        // line.
        if (FAutoIndent) FBuffer += "\r\n";
        if (FBuffer.size() > 4096) Flush();
    }
    void WriteItem(const TfsXMLItem* item, int depth)
    {
        std::string line;
        if (FAutoIndent) line.assign(size_t(depth) * 2, ' ');
        line += '<';
        line += item->Name();
        if (!item->Text().empty()) {
            // The raw attribute text is written as stored; a single blank separates it from the
            // name.
            if (item->Text()[0] != ' ') line += ' ';
            line += item->Text();
        }
        // An item without children is written self-closing, which ReadItem reads back as having no
        // children.
        if (item->Count() == 0) {
            line += "/>";
            WriteLine(line);
            return;
        }
        line += '>';
        WriteLine(line);
        for (int i = 0; i < item->Count(); ++i) WriteItem(item->Items(i), depth + 1);
        std::string close;
        if (FAutoIndent) close.assign(size_t(depth) * 2, ' ');
        WriteLine(close + "</" + item->Name() + ">");
    }
    void Flush()
    {
        if (!FBuffer.empty()) FStream->WriteBuffer(FBuffer.data(), int(FBuffer.size()));
        FBuffer.clear();
    }

private:
    TStream* FStream;
    bool FAutoIndent;
    std::string FBuffer;
};

}  // namespace

// ---- TfsXMLDocument -------------------------------------------------------------------

TfsXMLDocument::TfsXMLDocument() : FRoot(std::make_unique<TfsXMLItem>()) {}

TfsXMLDocument::~TfsXMLDocument() = default;

void TfsXMLDocument::LoadFromStream(TStream* stream)
{
    // The old tree is cleared before reading, so a failed load leaves a partly filled root.
    FRoot->Clear();
    FRoot->SetName("");
    FRoot->SetText("");
    TfsXMLReader reader(stream);
    std::string name, text;
    // The header tag's attributes are not checked; only the "?xml" prefix of its name is.
    if (!reader.ReadTag(name, text) || name.compare(0, 4, "?xml") != 0) FormatError();
    // Data that ends before its top element is a cut-off document too.
    if (!reader.ReadItem(FRoot.get()) && reader.Ended()) FormatError();
}

void TfsXMLDocument::SaveToStream(TStream* stream) const
{
    TfsXMLWriter writer(stream, FAutoIndent);
    // The header is always version 1.0, and the root item follows at depth 0.
    writer.WriteLine("<?xml version=\"1.0\"?>");
    writer.WriteItem(FRoot.get(), 0);
    // The final block is written explicitly, since WriteLine flushes only past 4096 bytes.
    writer.Flush();
}

void TfsXMLDocument::LoadFromFile(const std::string& fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TfsXMLDocument::SaveToFile(const std::string& fileName) const
{
    SaveFileWhole(fileName, [&](TStream* s) { SaveToStream(s); });
}

void TfsXMLDocument::LoadFromString(const std::string& text)
{
    TStringStream stream(text);
    LoadFromStream(&stream);
}

std::string TfsXMLDocument::SaveToString() const
{
    TStringStream stream;
    SaveToStream(&stream);
    return stream.DataString();
}
