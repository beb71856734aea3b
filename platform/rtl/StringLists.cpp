/*
 * Implements the string-list behaviour shared by every TStrings descendant on top of a few virtual
 * storage methods (Get, GetCount, Insert, Delete, Clear, plus GetObject, PutObject and Put), and
 * TStringList, which keeps string/object pairs in a vector. Bulk edits run inside
 * BeginUpdate/EndUpdate, which calls SetUpdateState once at the first begin and once at the last
 * end. TStringList turns that into OnChanging/OnChange, and its own single edits fire the same
 * events only while no update is open. A sorted TStringList keeps its vector in CompareStrings
 * order, places new strings through Find and refuses positional edits. The text, delimited and
 * stream forms all end in Add, SetText or GetText.
 */
#include "StringLists.h"
#include "Exceptions.h"
#include "Streams.h"
#include "TextUtils.h"

#include <algorithm>
#include <numeric>
#include <utility>

QZ_CLASS_IMPL(TStrings, TPersistent)
QZ_CLASS_IMPL(TStringList, TStrings)

namespace {

// Raised by TStringList when Put, Insert or Move is used on a sorted list.
const char* const SSortedListError = "已排序的列表不允许此操作";
// Raised by AddObject on a sorted list whose Duplicates is dupError when an equal string is
// already present.
const char* const SDuplicateString = "字符串列表不允许重复项";

// Blanks and control characters; bytes of multi-byte characters are not.
bool IsBlank(char c)
{
    // The cast matters: with a signed char, bytes of 0x80 and above would be negative and count as
    // blanks, splitting multi-byte text.
    return static_cast<unsigned char>(c) <= ' ';
}

// Runs body inside a BeginUpdate/EndUpdate bracket; the bracket is closed
// even when body throws, so a failed edit never leaves the list frozen.
template <class Body>
void WithinUpdate(TStrings& list, Body&& body)
{
    list.BeginUpdate();
    try {
        body();
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

}  // namespace

// ---- TStrings: storage defaults ------------------------------------------------

void TStrings::IndexError(int index)
{
    throw EStringListError("列表索引越界 (" + std::to_string(index) + ")");
}

TObject* TStrings::GetObject(int) const
{
    // The base stores no objects, so Put, Move and AddStrings carry a null object through
    // descendants that do not override this.
    return nullptr;
}

void TStrings::Put(int index, const std::string& s)
{
    // The object is read before Delete removes the line, and InsertObject puts the new string back
    // at the same index with it, so only the text changes.
    TObject* obj = GetObject(index);
    WithinUpdate(*this, [&] {
        Delete(index);
        InsertObject(index, s, obj);
    });
}

// Objects are dropped silently here; only a descendant with storage keeps them.
void TStrings::PutObject(int, TObject*) {}

int TStrings::CompareStrings(const std::string& s1, const std::string& s2) const
{
    // The case-insensitive base collation; TStringList overrides it.
    return AnsiCompareText(s1, s2);
}

// ---- TStrings: adding and moving ----------------------------------------------------

void TStrings::SetStrings(std::initializer_list<std::string> items)
{
    // Clear and every Add share one bracket, so observers see one changing/changed pair for the
    // whole replacement.
    WithinUpdate(*this, [&] {
        Clear();
        for (const std::string& s : items) Add(s);
    });
}

int TStrings::Add(const std::string& s)
{
    // The index is read before Insert, so the return value is the position the line took when
    // appended.
    int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::string& s, TObject* obj)
{
    // The index comes from Add because a sorted descendant may place the string elsewhere than at
    // the end.
    int index = Add(s);
    PutObject(index, obj);
    return index;
}

void TStrings::AddStrings(const TStrings* strings)
{
    if (!strings) return;
    // Copy first: strings may be this very list.
    std::vector<std::pair<std::string, TObject*>> items;
    // Snapshot of the source lines and objects; adding to this list while walking strings would
    // never end when both are the same list.
    for (int i = 0; i < strings->Count(); ++i)
        items.emplace_back(strings->Get(i), strings->GetObject(i));
    WithinUpdate(*this, [&] {
        for (auto& [s, obj] : items) AddObject(s, obj);
    });
}

void TStrings::InsertObject(int index, const std::string& s, TObject* obj)
{
    // The object is set after the string is in place, at the index the string was inserted at.
    Insert(index, s);
    PutObject(index, obj);
}

void TStrings::Move(int curIndex, int newIndex)
{
    // Equal indexes return at once, before any range check.
    if (curIndex == newIndex) return;
    // Both indexes are checked before anything is removed, so a bad index leaves the list
    // untouched.
    if (curIndex < 0 || curIndex >= GetCount()) IndexError(curIndex);
    if (newIndex < 0 || newIndex >= GetCount()) IndexError(newIndex);
    WithinUpdate(*this, [&] {
        // String and object are copied before Delete; after it the later lines shift down by one.
        // Example: A B C D with Move(0, 2) deletes A to give B C D, then inserts at 2 to give B C
        // A D.
        std::string s = Get(curIndex);
        TObject* obj = GetObject(curIndex);
        Delete(curIndex);
        InsertObject(newIndex, s, obj);
    });
}

void TStrings::Exchange(int index1, int index2)
{
    if (index1 < 0 || index1 >= GetCount()) IndexError(index1);
    if (index2 < 0 || index2 >= GetCount()) IndexError(index2);
    WithinUpdate(*this, [&] {
        // The first line's string and object are saved before Put overwrites them, then written
        // into the second slot.
        std::string s = Get(index1);
        TObject* obj = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s);
        PutObject(index2, obj);
    });
}

// ---- TStrings: searching ------------------------------------------------------------

int TStrings::IndexOf(const std::string& s) const
{
    // Linear scan with CompareStrings; the first matching line wins, or -1 when none matches.
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        std::string s = Get(i);
        // Only the first separator splits the line, so "a=b=c" has the name "a"; lines without a
        // separator never match.
        size_t p = s.find(FNameValueSeparator);
        if (p != std::string::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const
{
    // Compares pointers only; a null obj finds the first line that holds no object.
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == obj) return i;
    return -1;
}

bool TStrings::Equals(const TStrings* strings) const
{
    // A null list or a different count is unequal; the lines are then compared byte for byte, not
    // through CompareStrings.
    if (!strings || strings->GetCount() != GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != strings->Get(i)) return false;
    return true;
}

void TStrings::Assign(TPersistent* source)
{
    // A source that is not a string list goes to TPersistent::Assign.
    auto* src = DynamicCast<TStrings>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning a list to itself returns early; otherwise Clear would empty the very source being
    // copied.
    if (src == this) return;
    // Keep the old lines so that a failure part-way (a sorted list that
    // refuses duplicates) leaves the list as it was.
    std::vector<std::pair<std::string, TObject*>> old;
    // Copy of the current lines and objects, used only to restore them if the copy fails.
    for (int i = 0; i < GetCount(); ++i) old.emplace_back(Get(i), GetObject(i));
    BeginUpdate();
    try {
        Clear();
        // The separator, delimiter, quote and strict settings are copied with the lines.
        FNameValueSeparator = src->FNameValueSeparator;
        FDelimiter = src->FDelimiter;
        FQuoteChar = src->FQuoteChar;
        FStrictDelimiter = src->FStrictDelimiter;
        AddStrings(src);
    } catch (...) {
        // The restore has its own try so that a second failure is swallowed and the original
        // exception is the one rethrown.
        try {
            Clear();
            for (auto& [s, obj] : old) AddObject(s, obj);
        } catch (...) {
        }
        // The bracket is closed on the failure path too, before rethrowing.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- TStrings: name=value pairs ---------------------------------------------------------

std::string TStrings::Names(int index) const
{
    std::string s = Get(index);
    size_t p = s.find(FNameValueSeparator);
    // The text before the first separator, or empty when the line has none.
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::Values(const std::string& name) const
{
    // IndexOfName only matches lines that hold the separator, so the find below succeeds and the
    // +1 skips it: "Port=80" gives "80".
    int i = IndexOfName(name);
    if (i < 0) return std::string();
    std::string s = Get(i);
    return s.substr(s.find(FNameValueSeparator) + 1);
}

void TStrings::SetValues(const std::string& name, const std::string& value)
{
    int i = IndexOfName(name);
    // A non-empty value rewrites the existing line or appends name, separator and value; an empty
    // value deletes the line if present and otherwise does nothing.
    if (!value.empty()) {
        std::string line = name + FNameValueSeparator + value;
        if (i < 0)
            Add(line);
        else
            Put(i, line);
    } else if (i >= 0) {
        Delete(i);
    }
}

// A line without a separator has no value (it is not all value).
std::string TStrings::ValueFromIndex(int index) const
{
    std::string s = Get(index);
    size_t p = s.find(FNameValueSeparator);
    // The text after the first separator: "a=b=c" gives "b=c".
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int index, const std::string& value)
{
    if (!value.empty()) {
        // A negative index first appends an empty line, whose name is empty, so the stored line
        // becomes the separator followed by value.
        if (index < 0) index = Add(std::string());
        Put(index, Names(index) + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

// ---- TStrings: text forms ------------------------------------------------------------------

std::string TStrings::GetText() const
{
    // Each line gets CR LF after it: ["a","b"] gives "a\r\nb\r\n", and an empty list gives an
    // empty string.
    std::string r;
    for (int i = 0; i < GetCount(); ++i) {
        r += Get(i);
        r += "\r\n";
    }
    return r;
}

void TStrings::SetText(const std::string& text)
{
    WithinUpdate(*this, [&] {
        Clear();
        size_t p = 0;
        const size_t n = text.size();
        // Example: "a\r\n\nb" gives "a", "" and "b"; an empty text leaves the list empty.
        while (p < n) {
            size_t start = p;
            while (p < n && text[p] != '\r' && text[p] != '\n') ++p;
            Add(text.substr(start, p - start));
            // CR followed by LF is taken as one break; a lone CR or lone LF is one break too,
            // while LF followed by CR counts as two.
            if (p < n && text[p] == '\r') ++p;
            if (p < n && text[p] == '\n') ++p;
        }
    });
}

std::string TStrings::DelimitedTextWith(char delimiter, char quote, bool strict) const
{
    const int count = GetCount();
    // One empty line is written as two quote chars, because an empty text would read back as no
    // lines at all.
    if (count == 1 && Get(0).empty()) return std::string(2, quote);
    std::string r;
    for (int i = 0; i < count; ++i) {
        std::string s = Get(i);
        // An item is quoted when it holds the quote char, the delimiter, or (unless strict) a
        // blank or control character.
        bool needQuote = std::any_of(s.begin(), s.end(), [&](char c) {
            return c == quote || c == delimiter || (!strict && IsBlank(c));
        });
        if (needQuote) {
            std::string q(1, quote);
            // Quote chars inside the item are doubled: a"b becomes "a""b".
            for (char c : s) {
                q += c;
                if (c == quote) q += c;
            }
            q += quote;
            s = std::move(q);
        }
        // The delimiter goes between items only, not after the last.
        if (i > 0) r += delimiter;
        r += s;
    }
    return r;
}

void TStrings::SetDelimitedTextWith(const std::string& text, char delimiter, char quote, bool strict)
{
    WithinUpdate(*this, [&] {
        Clear();
        size_t p = 0;
        const size_t n = text.size();
        // Blanks around items are skipped only when not strict; in strict mode they are part of
        // the item.
        auto skipBlanks = [&]() {
            if (!strict)
                while (p < n && IsBlank(text[p])) ++p;
        };
        skipBlanks();
        while (p < n) {
            std::string s;
            // An item starts with the quote char only at this point, after any skipped blanks; a
            // quote in the middle of an unquoted item is kept as text.
            if (text[p] == quote) {
                // Quoted item: a doubled quote stands for one; an item left
                // open runs to the end of the text.
                ++p;
                while (p < n) {
                    if (text[p] == quote) {
                        if (p + 1 < n && text[p + 1] == quote) {
                            s += quote;
                            p += 2;
                        } else {
                            ++p;
                            break;
                        }
                    } else {
                        s += text[p++];
                    }
                }
            } else {
                size_t start = p;
                while (p < n && text[p] != delimiter && (strict || !IsBlank(text[p]))) ++p;
                s = text.substr(start, p - start);
            }
            Add(s);
            skipBlanks();
            // At most one delimiter is consumed per item, so "a,,b" gives "a", "" and "b".
            if (p < n && text[p] == delimiter) {
                // A delimiter at the very end adds a trailing empty item: "a," gives "a" and "".
                if (p + 1 == n) Add(std::string());
                ++p;
                skipBlanks();
            }
        }
    });
}

std::string TStrings::DelimitedText() const
{
    // Uses the list's own delimiter, quote char and strict setting.
    return DelimitedTextWith(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const std::string& text)
{
    SetDelimitedTextWith(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

// Written for any reader: blanks are quoted even under StrictDelimiter, so
// that lists that do not split at blanks read the text back alike.
std::string TStrings::CommaText() const
{
    return DelimitedTextWith(',', '"', false);
}

void TStrings::SetCommaText(const std::string& text)
{
    // Reading takes comma and double quote regardless of the list's settings, but keeps its
    // StrictDelimiter.
    SetDelimitedTextWith(text, ',', '"', FStrictDelimiter);
}

// ---- TStrings: updates ----------------------------------------------------------------------

void TStrings::BeginUpdate()
{
    // SetUpdateState(true) runs while the count is still zero, so TStringList's Changing sees no
    // open update and fires OnChanging.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
    if (FUpdateCount <= 0) return;
    --FUpdateCount;
    // The count is decremented first, so Changed sees zero and fires OnChange.
    if (FUpdateCount == 0) SetUpdateState(false);
}

// ---- TStrings: streams and files --------------------------------------------------------------

void TStrings::LoadFromStream(TStream* stream)
{
    // Read to the end in pieces: the stream may not know its size, and a
    // failing read leaves the list as it was.
    std::string bytes;
    char buf[0x10000];
    for (;;) {
        int n = stream->Read(buf, sizeof buf);
        // A read returning zero or less ends the loop.
        if (n <= 0) break;
        bytes.append(buf, size_t(n));
    }
    std::string text;
    // After the three-byte UTF-8 byte order mark the bytes are taken as UTF-8 unchanged; anything
    // else is converted from GBK.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text = bytes.substr(3);
    else
        text = GbkToUtf8(bytes);
    // The list is replaced only after the whole stream has been read.
    SetText(text);
}

void TStrings::LoadFromFile(const std::string& fileName)
{
    // The file is opened read-only, denying other writers while it is loaded.
    TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&fs);
}

void TStrings::SaveToStream(TStream* stream) const
{
    // Lines go out CR LF terminated and converted to GBK; no byte order mark is written.
    stream->WriteString(Utf8ToGbk(GetText()));
}

void TStrings::SaveToFile(const std::string& fileName) const
{
    // The whole text is converted to GBK and handed over in one call.
    SaveFileWhole(fileName, Utf8ToGbk(GetText()));
}

// ---- TStringList ------------------------------------------------------------------------------

TStringList::~TStringList()
{
    // The handlers are cleared first; owned objects are then freed directly, without
    // Changing/Changed.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (auto& item : FList) FreeAndNil(item.FObject);
}

void TStringList::CheckIndex(int index) const
{
    // Valid indexes are 0 to Count-1.
    if (index < 0 || index >= int(FList.size())) IndexError(index);
}

void TStringList::Changed()
{
    // Inside an update bracket the event waits for the final EndUpdate.
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating)
{
    // Maps the outermost bracket to OnChanging and OnChange.
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const std::string& s1, const std::string& s2) const
{
    // CaseSensitive picks AnsiCompareStr; otherwise the case-insensitive base collation applies.
    return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

std::string TStringList::Get(int index) const
{
    CheckIndex(index);
    // Returns a copy; Line returns a reference instead.
    return FList[size_t(index)].FString;
}

const std::string& TStringList::Line(int index) const
{
    CheckIndex(index);
    return FList[size_t(index)].FString;
}

int TStringList::GetCount() const
{
    return int(FList.size());
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return FList[size_t(index)].FObject;
}

void TStringList::Put(int index, const std::string& s)
{
    // Refused on a sorted list even when the new string would keep the order; checked before the
    // index.
    if (FSorted) throw EStringListError(SSortedListError);
    CheckIndex(index);
    Changing();
    FList[size_t(index)].FString = s;
    Changed();
}

void TStringList::PutObject(int index, TObject* obj)
{
    CheckIndex(index);
    Changing();
    FList[size_t(index)].FObject = obj;
    Changed();
}

int TStringList::Add(const std::string& s)
{
    // Add routes through AddObject so sorted placement and duplicate handling apply to it too.
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const std::string& s, TObject* obj)
{
    int index;
    // Unsorted lists append; sorted ones take Find's lower-bound index, so under dupAccept a
    // duplicate goes before its equals: adding "b" to ["a","b"] inserts at 1.
    if (!FSorted) {
        index = int(FList.size());
    } else if (Find(s, index)) {
        // Under dupIgnore the existing line's index is returned and nothing is added.
        if (FDuplicates == dupIgnore) return index;
        if (FDuplicates == dupError) throw EStringListError(SDuplicateString);
    }
    // Goes to InsertItem directly, since InsertObject refuses sorted lists.
    InsertItem(index, s, obj);
    return index;
}

void TStringList::Insert(int index, const std::string& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const std::string& s, TObject* obj)
{
    if (FSorted) throw EStringListError(SSortedListError);
    // The index may equal Count, which appends.
    if (index < 0 || index > int(FList.size())) IndexError(index);
    InsertItem(index, s, obj);
}

void TStringList::InsertItem(int index, const std::string& s, TObject* obj)
{
    Changing();
    // Observers are told before and after the vector changes.
    FList.insert(FList.begin() + index, TStringItem{s, obj});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    // The object is taken before erase and freed only after the line is gone.
    TObject* obj = FList[size_t(index)].FObject;
    FList.erase(FList.begin() + index);
    if (FOwnsObjects) FreeObject(obj);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list fires no events.
    if (FList.empty()) return;
    Changing();
    std::vector<TStringItem> old;
    // Swapping empties FList before any owned object is freed.
    old.swap(FList);
    if (FOwnsObjects)
        for (auto& item : old) FreeAndNil(item.FObject);
    Changed();
}

void TStringList::ExchangeItems(int index1, int index2)
{
    // No index checks here; callers check first.
    std::swap(FList[size_t(index1)], FList[size_t(index2)]);
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    ExchangeItems(index1, index2);
    Changed();
}

// Moves the line with its object in place: an owned object must survive the
// move, and a sorted list refuses before anything is taken out.
void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (FSorted) throw EStringListError(SSortedListError);
    Changing();
    // The item is moved rather than deleted, so an owned object is not freed; indexes shift as in
    // the base Move.
    TStringItem item = std::move(FList[size_t(curIndex)]);
    FList.erase(FList.begin() + curIndex);
    FList.insert(FList.begin() + newIndex, std::move(item));
    Changed();
}

int TStringList::IndexOf(const std::string& s) const
{
    // Unsorted lists fall back to the linear scan; sorted ones use the binary search.
    if (!FSorted) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const std::string& s, int& index) const
{
    // Lower bound: the first of equal strings, or the insertion point.
    int lo = 0, hi = int(FList.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        // lo and hi both stay below Count, so their sum fits in an int.
        int mid = (lo + hi) / 2;
        int c = CompareStrings(FList[size_t(mid)].FString, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            // On equality the search keeps going left. Example: ["a","b","b","c"] and "b" end with
            // lo 1, the first "b".
            if (c == 0) found = true;
        }
    }
    // When nothing matches, lo is where s would keep the order.
    index = lo;
    return found;
}

void TStringList::Sort()
{
    // Sorts by the list's own CompareStrings, so CaseSensitive decides the order.
    CustomSort([](TStringList* list, int i, int j) {
        return list->CompareStrings(list->FList[size_t(i)].FString, list->FList[size_t(j)].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    // A sorted list, fewer than two lines or an empty comparer return without events.
    if (FSorted || FList.size() < 2 || !compare) return;
    Changing();
    QuickSort(0, int(FList.size()) - 1, compare);
    Changed();
}

// Sorts an index permutation so that the comparer sees the lines at their
// original places throughout; equal lines keep their order.
void TStringList::QuickSort(int lo, int hi, const TStringListSortCompare& compare)
{
    std::vector<int> order(size_t(hi - lo + 1));
    std::iota(order.begin(), order.end(), lo);
    // The comparer gets indexes into FList, which stays untouched during the sort, and stable_sort
    // keeps equal lines in their order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<TStringItem> sorted;
    sorted.reserve(order.size());
    for (int i : order) sorted.push_back(FList[size_t(i)]);
    // Items are copied out in sorted order, then moved back over the range lo..hi.
    std::move(sorted.begin(), sorted.end(), FList.begin() + lo);
}

void TStringList::SetSorted(bool v)
{
    if (FSorted == v) return;
    // Sort runs before FSorted is set, since CustomSort skips sorted lists; turning sorting off
    // keeps the current order.
    if (v) Sort();
    FSorted = v;
}

void TStringList::SetCaseSensitive(bool v)
{
    if (FCaseSensitive == v) return;
    // The new collation is set first so the resort uses it.
    FCaseSensitive = v;
    if (FSorted) {
        // Resort under the new collation; Sort leaves sorted lists alone.
        FSorted = false;
        Sort();
        FSorted = true;
    }
}
