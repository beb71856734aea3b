// Expected texts of the CommaText, DelimitedText, Text and Names tables come
// from tests/golden/stringlists_golden.pas (see there how to rerun it).
// Deliberate differences from its output:
//  - Text ends every line with CR LF (the program's text files), where the
//    golden program on this platform prints LF;
//  - ValueFromIndex of a line without a separator is empty, like Values of
//    it, where the golden program returns the whole line.
#include "CollationCases.h"
#include "Exceptions.h"
#include "StringLists.h"
#include "Streams.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Copies the lines in index order so that a whole list can be compared in one EXPECT_EQ with a
// readable diff.
std::vector<std::string> ItemsOf(const TStrings& l)
{
    std::vector<std::string> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(l[i]);
    return r;
}

// Clears first so that old lines go; items are then appended in the given order on the unsorted
// lists where this is used.
void Fill(TStrings& l, const std::vector<std::string>& items)
{
    l.Clear();
    for (const auto& s : items) l.Add(s);
}

// An object that counts how often it is freed.
class TStrListProbe : public TObject {
    QZ_CLASS(TStrListProbe, TObject)
public:
    // Keeps a pointer to the caller's counter, which the destructor increments, so a test can
    // count how many probes a list has deleted.
    explicit TStrListProbe(int* freed) : FFreed(freed) {}
    ~TStrListProbe() override { ++*FFreed; }
private:
    int* FFreed;
};
QZ_CLASS_IMPL(TStrListProbe, TObject)

}  // namespace

// ---- text forms (golden) ------------------------------------------------------------

TEST(StringListText, CommaTextParses)
{
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Without StrictDelimiter, blanks and tabs split items just as commas do, and blank runs
    // collapse, so "  " gives nothing while "," gives two empty items. A quoted item ends at its
    // closing quote, and whatever follows starts a new item, so "a"b gives a and b. A quote inside
    // an unquoted item is kept literally, and an unterminated quote takes the rest of the text.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"", {}},
        {"a b,c", {"a", "b", "c"}},
        {" a , b ", {"a", "b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"a\"\"b\",c", {"a\"b", "c"}},
        {"\"a\"b,c", {"a", "b", "c"}},
        {"a\"b\",c", {"a\"b\"", "c"}},
        {"a,,b", {"a", "", "b"}},
        {",", {"", ""}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"unterminated", {"unterminated"}},
        {"\"\"", {""}},
        {"\"\",\"\"", {"", ""}},
        {"a\tb", {"a", "b"}},
        {"\"x,y\" z", {"x,y", "z"}},
        {"  ", {}},
        {"张三 李四,\"王 五\"", {"张三", "李四", "王 五"}},
    };
    for (const Case& c : cases) {
        TStringList l;
        // Each list starts with one line, so the test also shows that SetCommaText replaces the
        // contents rather than appending.
        l.Add("old");
        l.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(l), c.items) << c.text;
    }
}

TEST(StringListText, CommaTextQuotesWhatNeedsIt)
{
    struct Case {
        std::vector<std::string> items;
        const char* text;
    };
    // An item is quoted when it holds a blank, tab, comma or double quote, with inner quotes
    // doubled; a single quote needs nothing. Empty items between others are written bare, as in
    // ",", but a lone empty item must be quoted as "" or it would parse back as no items.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"", ""}, ","},
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"a,b"}, "\"a,b\""},
        {{"a\"b"}, "\"a\"\"b\""},
        {{"\"a\""}, "\"\"\"a\"\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{"tab\tx"}, "\"tab\tx\""},
        {{"a=b c"}, "\"a=b c\""},
        {{"a'b"}, "a'b"},
        {{"科目一", "科目 二"}, "科目一,\"科目 二\""},
    };
    for (const Case& c : cases) {
        TStringList l;
        Fill(l, c.items);
        EXPECT_EQ(l.CommaText(), c.text);
        // and back again
        TStringList back;
        // Parsing the joined text must give back the same items, so quoting and parsing stay
        // inverses of each other.
        back.SetCommaText(l.CommaText());
        EXPECT_EQ(ItemsOf(back), c.items) << c.text;
    }
}

TEST(StringListText, CommaTextUnderStrictDelimiter)
{
    struct Case {
        const char* text;
        std::vector<std::string> parsed, items;
        const char* joined;
    };
    // With StrictDelimiter only commas split, so "a b" stays whole and " c" keeps its leading
    // blank. Joining still quotes an item that holds a blank or a comma, and an empty last item is
    // written bare.
    const Case cases[] = {
        {"a b, c", {"a b", " c"}, {"a b", "c"}, "\"a b\",c"},
        {"\"a b\",c", {"a b", "c"}, {"a,b", ""}, "\"a,b\","},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetStrictDelimiter(true);
        l.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(l), c.parsed) << c.text;
        Fill(l, c.items);
        EXPECT_EQ(l.CommaText(), c.joined);
    }
}

TEST(StringListText, DelimitedTextParses)
{
    struct Case {
        const char* text;
        char delimiter, quote;
        bool strict;
        std::vector<std::string> items;
    };
    // Under strict mode the blanks around items survive, while non-strict mode also splits at
    // blanks. The chosen quote character groups and doubles just as the double quote does in
    // CommaText.
    const Case cases[] = {
        {"a;b c;d", ';', '"', false, {"a", "b", "c", "d"}},
        {"a;b c;d", ';', '"', true, {"a", "b c", "d"}},
        {" a ; b ", ';', '"', true, {" a ", " b "}},
        {"'a;b';c", ';', '\'', false, {"a;b", "c"}},
        {"'a''b';c", ';', '\'', true, {"a'b", "c"}},
        {"a|b||c", '|', '"', true, {"a", "b", "", "c"}},
        {"\"a|b\"|c", '|', '"', true, {"a|b", "c"}},
        {"", ';', '"', true, {}},
        {";", ';', '"', true, {"", ""}},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetDelimiter(c.delimiter);
        l.SetQuoteChar(c.quote);
        l.SetStrictDelimiter(c.strict);
        l.SetDelimitedText(c.text);
        EXPECT_EQ(ItemsOf(l), c.items) << c.text << (c.strict ? " strict" : "");
    }
}

TEST(StringListText, DelimitedTextJoins)
{
    struct Case {
        std::vector<std::string> items;
        char delimiter, quote;
        bool strict;
        const char* text;
    };
    // Non-strict joining quotes items that contain blanks. Strict joining quotes only items
    // containing the delimiter or the quote character. A quote character inside an item is always
    // doubled and forces quoting, and a lone empty item becomes two quote characters.
    const Case cases[] = {
        {{"a", "b c", "d;e"}, ';', '"', false, "a;\"b c\";\"d;e\""},
        {{"a", "b c", "d;e"}, ';', '"', true, "a;b c;\"d;e\""},
        {{"a'b", "c"}, ';', '\'', false, "'a''b';c"},
        {{"a'b", "c"}, ';', '\'', true, "'a''b';c"},
        {{"x\"y", "z"}, '|', '"', true, "\"x\"\"y\"|z"},
        {{""}, ';', '"', true, "\"\""},
        {{"", "a"}, ';', '"', true, ";a"},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetDelimiter(c.delimiter);
        l.SetQuoteChar(c.quote);
        l.SetStrictDelimiter(c.strict);
        Fill(l, c.items);
        EXPECT_EQ(l.DelimitedText(), c.text);
    }
    // CommaText ignores Delimiter and QuoteChar.
    TStringList l;
    l.SetDelimiter(';');
    l.SetQuoteChar('\'');
    Fill(l, {"a b", "c"});
    EXPECT_EQ(l.CommaText(), "\"a b\",c");
    // The same items joined with the list's own ';' and single quote, unlike the CommaText above.
    EXPECT_EQ(l.DelimitedText(), "'a b';c");
}

TEST(StringListText, TextSplitsAnyLineBreakAndJoinsWithCrLf)
{
    struct Case {
        const char* text;
        std::vector<std::string> items;
        const char* joined;
    };
    // CR LF, a lone LF or a lone CR each end a line. A final break adds no empty line, so "a\r\n"
    // is one item. LF CR counts as two breaks, and so does CR CR LF, which gives an empty middle
    // line. Text ends every line with CR LF, the last one included.
    const Case cases[] = {
        {"", {}, ""},
        {"a", {"a"}, "a\r\n"},
        {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\rb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\r\n", {"a"}, "a\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"a\r\n\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"驾校\r\n学员", {"驾校", "学员"}, "驾校\r\n学员\r\n"},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetText(c.text);
        EXPECT_EQ(ItemsOf(l), c.items) << c.text;
        EXPECT_EQ(l.Text(), c.joined);
    }
}

// ---- name=value pairs --------------------------------------------------------------

TEST(StringListValues, NamesAndValueFromIndex)
{
    struct Case {
        const char* line;
        const char* name;
        const char* value;
    };
    // The name is the text before the first '=' and the value is everything after it, so "a=b=c"
    // has value "b=c". A line without '=' has an empty name.
    const Case cases[] = {
        {"a=1", "a", "1"}, {"a=", "a", ""},      {"=x", "", "x"},
        {"noeq", "", ""},  {"a=b=c", "a", "b=c"}, {"", "", ""},
        {"姓名=张三", "姓名", "张三"},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.Add(c.line);
        EXPECT_EQ(l.Names(0), c.name) << c.line;
        EXPECT_EQ(l.ValueFromIndex(0), c.value) << c.line;
    }
}

TEST(StringListValues, LookupSetAndDelete)
{
    TStringList l;
    // SetStrings with a list replaces all the lines.
    l.SetStrings({"Host=local", "noeq", "Port=80", "port=81"});
    EXPECT_EQ(l.Values("HOST"), "local") << "names compare ignoring case";
    EXPECT_EQ(l.Values("port"), "80") << "the first of two equal names wins";
    EXPECT_EQ(l.IndexOfName("PORT"), 2);
    EXPECT_EQ(l.Values("noeq"), "");
    EXPECT_EQ(l.IndexOfName("noeq"), -1);
    EXPECT_EQ(l.Values("missing"), "");

    l.SetValues("port", "8080");
    EXPECT_EQ(l[2], "port=8080") << "the line is rewritten under the given name";
    l.SetValues("User", "sa");
    EXPECT_EQ(l[4], "User=sa");
    // An empty value deletes the line for that name, so "Host=local" goes and the indexes shift
    // down.
    l.SetValues("host", "");
    EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{"noeq", "port=8080", "port=81", "User=sa"}));
    // An empty value for a name that is not present adds nothing.
    l.SetValues("absent", "");
    EXPECT_EQ(l.Count(), 4);

    l.SetValueFromIndex(3, "admin");
    EXPECT_EQ(l[3], "User=admin");
    // Index -1 appends a new line with an empty name, giving "=x" at index 4.
    l.SetValueFromIndex(-1, "x");
    EXPECT_EQ(l[4], "=x");
    // An empty value deletes the line at that index, so "noeq" goes and "port=8080" moves to 0.
    l.SetValueFromIndex(0, "");
    EXPECT_EQ(l[0], "port=8080");

    l.SetNameValueSeparator(':');
    l.SetText("a:1\r\nb=2:3");
    EXPECT_EQ(l.Values("a"), "1");
    EXPECT_EQ(l.Names(1), "b=2");
    // With ':' as the separator, '=' is ordinary text, so the second line's name is "b=2" and
    // looking up "b" finds nothing.
    EXPECT_EQ(l.Values("b"), "");
}

// ---- sorted lists ----------------------------------------------------------------------

TEST(StringListSorted, ChineseFollowsTheChineseCollation)
{
    // The school's names as typed, sorted with and without regard to case:
    // both give the collation's order (pinyin for every character, Latin
    // before Chinese, case and width breaking ties only).
    const std::vector<std::string> want(std::begin(CollationCases::kNamesInOrder),
                                        std::end(CollationCases::kNamesInOrder));
    for (bool caseSensitive : {false, true}) {
        TStringList l;
        l.SetCaseSensitive(caseSensitive);
        for (auto s : CollationCases::kNamesAsEntered) l.Add(std::string(s));
        // Turning Sorted on after the Adds sorts the existing lines in place.
        l.SetSorted(true);
        EXPECT_EQ(ItemsOf(l), want) << "case sensitive " << caseSensitive;
        for (size_t k = 0; k < want.size(); ++k) {
            int i = -1;
            // Find must locate every line at exactly its index in the expected order.
            EXPECT_TRUE(l.Find(want[k], i)) << want[k];
            EXPECT_EQ(i, int(k)) << want[k];
        }
        // 王 孙 sun: after 陈 李 刘, before 王.
        int i = -1;
        EXPECT_FALSE(l.Find("孙七", i));
        EXPECT_EQ(i, 8);
        // Find reports false together with the insertion index for an absent text, and Add then
        // puts the text at that same index.
        EXPECT_EQ(l.Add("孙七"), 8);
        EXPECT_EQ(l.IndexOf("孙七"), 8);
    }

    // Without regard to case, texts alike but for case are one line; texts
    // alike but for width are two, the narrow first, each found as itself
    // only; twins stay two.
    TStringList l;
    l.SetSorted(true);
    for (const auto& p : CollationCases::kAlikeButForCase) {
        l.Clear();
        l.Add(std::string(p.First));
        // The default duplicate mode drops an Add equal to an existing line without regard to case
        // and returns that line's index, 0; the count stays 1.
        EXPECT_EQ(l.Add(std::string(p.Second)), 0) << p.First << " " << p.Second;
        EXPECT_EQ(l.Count(), 1);
        EXPECT_EQ(l.IndexOf(std::string(p.Second)), 0);
    }
    for (const auto& p : CollationCases::kAlikeButForWidth) {
        l.Clear();
        l.Add(std::string(p.Second));
        // The narrow form is added second yet ends up first, so width decides the order and does
        // not make the texts equal.
        EXPECT_EQ(l.Add(std::string(p.First)), 0) << p.First << " " << p.Second;
        EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{std::string(p.First), std::string(p.Second)}));
        int i = -1;
        EXPECT_TRUE(l.Find(std::string(p.First), i));
        EXPECT_EQ(i, 0) << p.First;
        EXPECT_TRUE(l.Find(std::string(p.Second), i));
        EXPECT_EQ(i, 1) << p.Second;
    }
    // The school's clerk types a class name once in full width, once not.
    l.Clear();
    for (auto s : {"ＡＢＣ", "ABC", "abc", "ａｂｃ"}) l.Add(s);
    // Case variants of each width collapse into whichever was added first, leaving one narrow and
    // one full-width line. Lookups in either case find the line of the same width.
    EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{"ABC", "ＡＢＣ"}));
    EXPECT_EQ(l.IndexOf("ABC"), 0);
    EXPECT_EQ(l.IndexOf("ＡＢＣ"), 1);
    EXPECT_EQ(l.IndexOf("abc"), 0);
    EXPECT_EQ(l.IndexOf("ａｂｃ"), 1);
    l.Clear();
    for (const auto& p : CollationCases::kTwins) {
        l.Add(std::string(p.Second));
        l.Add(std::string(p.First));
    }
    // Each pair is added second member first, and the list must end up holding exactly these two
    // names. Two distinct characters that sort alike thus stay separate lines instead of one being
    // dropped as a duplicate.
    EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{"王琤", "王珺"}));
}

TEST(StringListSorted, DuplicatesAndCase)
{
    TStringList l;
    l.SetSorted(true);
    l.Add("b");
    l.Add("a");
    EXPECT_EQ(l.Add("B"), 1) << "dupIgnore answers the existing line";
    EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{"a", "b"}));

    l.SetDuplicates(dupError);
    try {
        // Under dupError a case variant of an existing line raises, and the list keeps its two
        // lines.
        l.Add("A");
        FAIL() << "duplicate accepted";
    } catch (const EStringListError& e) {
        EXPECT_STREQ(e.what(), "字符串列表不允许重复项");
    }
    EXPECT_EQ(l.Count(), 2);

    l.SetDuplicates(dupAccept);
    int obj1 = 0;
    TStrListProbe first(&obj1);
    // The list does not own objects, so this stack probe is never freed by it.
    l.AddObject("B", &first);
    l.Add("b");
    l.Add("c");
    int i = -1;
    EXPECT_TRUE(l.Find("b", i));
    // Under dupAccept, "B" and "b" join the existing "b" as three equal lines, and Find answers 1,
    // the first of them, right after "a".
    EXPECT_EQ(i, 1) << "Find answers the first of equal lines";
    EXPECT_EQ(l.Count(), 5);

    TStringList cs;
    cs.SetCaseSensitive(true);
    cs.SetSorted(true);
    cs.Add("a");
    cs.Add("A");
    EXPECT_EQ(cs.Count(), 2);
    // Case-sensitive lists keep "a" and "A" as two lines at different indexes; the test does not
    // fix which comes first.
    EXPECT_NE(cs.IndexOf("a"), cs.IndexOf("A"));
    EXPECT_GE(cs.IndexOf("a"), 0);
    EXPECT_GE(cs.IndexOf("A"), 0);
    EXPECT_EQ(cs.IndexOf("b"), -1);
}

TEST(StringListSorted, ChangingCaseSensitivityResorts)
{
    TStringList l;
    l.SetStrings({"b", "B", "a", "A"});
    l.SetCaseSensitive(true);
    l.SetSorted(true);
    // Switching to case-insensitive on a sorted list must re-sort, because the case-sensitive
    // order need not agree with the folded one.
    l.SetCaseSensitive(false);
    // Under the folding order the list must still be searchable.
    for (const char* s : {"a", "A", "b", "B"}) EXPECT_GE(l.IndexOf(s), 0) << s;
    for (int i = 1; i < l.Count(); ++i) EXPECT_LE(AnsiCompareText(l[i - 1], l[i]), 0);
}

TEST(StringListSorted, EditsThatWouldBreakTheOrderAreRefusedWithoutLoss)
{
    int freed = 0;
    // The true argument makes the list own its objects, so a probe freed by a refused edit would
    // show up in freed.
    TStringList l(true);
    l.SetSorted(true);
    l.AddObject("a", new TStrListProbe(&freed));
    l.AddObject("b", new TStrListProbe(&freed));
    // Each operation that could put a line out of order must raise before changing anything.
    auto expectRefused = [&](auto op) {
        try {
            op();
            ADD_FAILURE() << "allowed on a sorted list";
        } catch (const EStringListError& e) {
            EXPECT_STREQ(e.what(), "已排序的列表不允许此操作");
        }
    };
    expectRefused([&] { l.Insert(0, "z"); });
    expectRefused([&] { l.InsertObject(0, "z", nullptr); });
    // Replacing a line's text by index is refused too, since the new text might belong elsewhere.
    expectRefused([&] { l.SetStrings(0, "z"); });
    expectRefused([&] { l.Move(0, 1); });
    EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(freed, 0);
    ASSERT_NE(l.Objects(0), nullptr);
}

TEST(StringListSorted, SortAndCustomSort)
{
    TStringList l;
    l.SetStrings({"ccc", "a", "bb", "dd", "e"});
    // Returns the difference in length, which is negative, zero or positive like a usual compare.
    // "a" and "e" tie at 1 and keep their input order, as do "bb" and "dd", so the sort is stable.
    l.CustomSort([](TStringList* list, int i, int j) {
        return int(list->Strings(i).size()) - int(list->Strings(j).size());
    });
    EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{"a", "e", "bb", "dd", "ccc"}))
        << "equal keys keep their order";
    l.Sort();
    EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{"a", "bb", "ccc", "dd", "e"}));
    // Neither Sort nor CustomSort turns the Sorted property on.
    EXPECT_FALSE(l.Sorted());
}

// ---- events -------------------------------------------------------------------------------

TEST(StringListEvents, ChangeEventsAndUpdateBrackets)
{
    TStringList l;
    std::string log;
    // OnChanging fires before a change, with the list as sender, and OnChange fires after it, so
    // each change logs "<>".
    l.OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, &l);
        log += '<';
    };
    l.OnChange = [&](TObject*) { log += '>'; };

    struct Step {
        const char* what;
        std::function<void()> op;
        const char* log;
    };
    const Step steps[] = {
        {"add", [&] { l.Add("x"); }, "<>"},
        {"put", [&] { l.SetStrings(0, "y"); }, "<>"},
        {"object", [&] { l.SetObjects(0, nullptr); }, "<>"},
        {"insert", [&] { l.Insert(0, "w"); }, "<>"},
        {"exchange", [&] { l.Exchange(0, 1); }, "<>"},
        {"move", [&] { l.Move(0, 1); }, "<>"},
        {"sort", [&] { l.Sort(); }, "<>"},
        {"delete", [&] { l.Delete(0); }, "<>"},
        {"clear", [&] { l.Clear(); }, "<>"},
        {"clear empty", [&] { l.Clear(); }, ""},
        {"text", [&] { l.SetText("1\r\n2\r\n3"); }, "<>"},
        {"comma text", [&] { l.SetCommaText("1,2,3"); }, "<>"},
        {"assign", [&] {
             TStringList src;
             src.Add("q");
             l.Assign(&src);
         }, "<>"},
        {"bracket", [&] {
             l.BeginUpdate();
             l.BeginUpdate();
             // Nested BeginUpdate calls fire OnChanging only at the first one, and OnChange only
             // once the count returns to zero, so both Adds together log a single "<>".
             l.Add("1");
             l.Add("2");
             EXPECT_EQ(l.UpdateCount(), 2);
             l.EndUpdate();
             EXPECT_EQ(log, "<");
             l.EndUpdate();
         }, "<>"},
        {"failed index", [&] { EXPECT_THROW(l.Delete(99), EStringListError); }, ""},
    };
    for (const Step& s : steps) {
        log.clear();
        s.op();
        EXPECT_EQ(log, s.log) << s.what;
    }
    l.EndUpdate();   // unbalanced: ignored
    EXPECT_EQ(l.UpdateCount(), 0);
}

// ---- objects and ownership ----------------------------------------------------------------

TEST(StringListObjects, OwnedObjectsAreFreedWhenTheirLineGoes)
{
    int freed = 0;
    {
        TStringList l(true);
        for (const char* s : {"a", "b", "c", "d"}) l.AddObject(s, new TStrListProbe(&freed));
        TObject* c = l.Objects(2);
        EXPECT_EQ(l.IndexOfObject(c), 2);
        l.Move(2, 0);
        l.Exchange(1, 3);
        EXPECT_EQ(freed, 0) << "moving keeps objects alive";
        EXPECT_EQ(l.Objects(0), c);
        l.SetStrings(0, "c2");
        EXPECT_EQ(l.Objects(0), c) << "replacing the text keeps the object";
        // Delete frees the object of the deleted line, and Clear then frees the other three,
        // making 4.
        l.Delete(0);
        EXPECT_EQ(freed, 1);
        l.Clear();
        EXPECT_EQ(freed, 4);
        l.AddObject("e", new TStrListProbe(&freed));
    }
    // The list's destructor freed the last owned probe, bringing the count to 5.
    EXPECT_EQ(freed, 5);

    TStrListProbe kept(&freed);
    {
        TStringList l;   // not owning
        l.AddObject("k", &kept);
        l.Delete(0);
        // Re-adding the probe after Delete works only because the non-owning list left it alive;
        // the count stays 5.
        l.AddObject("k", &kept);
    }
    EXPECT_EQ(freed, 5);
}

TEST(StringListObjects, AssignAddStringsAndEquals)
{
    int freed = 0;
    TStrListProbe o(&freed);
    TStringList src;
    src.SetDelimiter(';');
    src.AddObject("x", &o);
    src.Add("y");
    TStringList dst;
    dst.Add("old");
    // Assign replaces the old lines and copies the object pointers and the delimiter setting.
    dst.Assign(&src);
    EXPECT_EQ(ItemsOf(dst), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(dst.Objects(0), &o);
    EXPECT_EQ(dst.Delimiter(), ';');
    EXPECT_TRUE(dst.Equals(&src));
    // Adding a list to itself copies the two original lines once, giving four rather than growing
    // without end.
    dst.AddStrings(&dst);
    EXPECT_EQ(ItemsOf(dst), (std::vector<std::string>{"x", "y", "x", "y"}));
    EXPECT_FALSE(dst.Equals(&src));
    EXPECT_FALSE(dst.Equals(nullptr));

    // A sorted list that refuses duplicates keeps its lines when Assign fails.
    TStringList strict;
    strict.SetSorted(true);
    strict.SetDuplicates(dupError);
    strict.Add("keep");
    // dst holds "x" and "y" twice, so the duplicate raises partway through.
    EXPECT_THROW(strict.Assign(&dst), EStringListError);
    EXPECT_EQ(ItemsOf(strict), (std::vector<std::string>{"keep"}));

    // A null source raises EConvertError instead of clearing the list.
    EXPECT_THROW(dst.Assign(nullptr), EConvertError);
}

TEST(StringListObjects, CreatedByClassRecordOwnsNothing)
{
    // Creating by name hands the owner to constructors that take one.
    TComponent owner(nullptr);
    // unique_ptr takes the new list and frees it at the end of the test; OwnsObjects stays false
    // even though a non-null argument was passed.
    std::unique_ptr<TObject> o(TStringList::StaticClass()->Create(&owner));
    auto* l = DynamicCast<TStringList>(o.get());
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->OwnsObjects());
    EXPECT_EQ(l->ClassName(), "TStringList");
    EXPECT_TRUE(l->InheritsFrom(TStrings::StaticClass()));
}

TEST(StringListObjects, IndexErrors)
{
    TStringList l;
    l.SetStrings({"a", "b"});
    // Each call uses index 5 or -1 on a two-line list. Each must raise EStringListError with the
    // bad index in its message, and Line is checked at both ends.
    const std::function<void()> ops[] = {
        [&] { l.Strings(5); },        [&] { l.SetStrings(-1, "x"); },
        [&] { l.Objects(5); },        [&] { l.SetObjects(5, nullptr); },
        [&] { l.Delete(5); },         [&] { l.Insert(5, "x"); },
        [&] { l.Exchange(0, 5); },    [&] { l.Move(5, 0); },
        [&] { l.Names(5); },          [&] { l.ValueFromIndex(5); },
        [&] { l.Line(5); },           [&] { l.Line(-1); },
    };
    for (const auto& op : ops) {
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const EStringListError& e) {
            std::string m = e.what();
            EXPECT_TRUE(m == "列表索引越界 (5)" || m == "列表索引越界 (-1)") << m;
        }
    }
    // None of the failed calls changed the list.
    EXPECT_EQ(ItemsOf(l), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(l.Line(1), "b");
    l.Insert(2, "c");   // inserting at the end is allowed
    EXPECT_EQ(l[2], "c");
}

// ---- 8-bit text in streams and files --------------------------------------------------------

TEST(StringListFiles, StreamsHoldGbkWithCrLf)
{
    TStringList l;
    l.SetStrings({"驾校", "abc"});
    TMemoryStream ms;
    // SaveToStream writes GBK bytes and puts CR LF after every line, the last one included.
    l.SaveToStream(&ms);
    // 驾 = BC DD, 校 = D0 A3 in GBK
    EXPECT_EQ(std::string(static_cast<char*>(ms.Memory()), size_t(ms.Size())),
              "\xBC\xDD\xD0\xA3\r\nabc\r\n");

    TStringStream gbk("x\n\xD1\xA7\xD4\xB1\r\n");   // 学员
    gbk.SetPosition(2);                               // loads from the position on
    TStringList back;
    back.LoadFromStream(&gbk);
    EXPECT_EQ(ItemsOf(back), (std::vector<std::string>{"学员"}));

    TStringStream utf8("\xEF\xBB\xBF学员\r\n科目");
    back.LoadFromStream(&utf8);
    // A UTF-8 byte order mark switches decoding to UTF-8; the last line needs no line break; and
    // the load replaces what the list held before.
    EXPECT_EQ(ItemsOf(back), (std::vector<std::string>{"学员", "科目"}));

    // A stream that cannot tell its size (a pipe) is read to its end.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        THandleStream w(fds[1]);
        w.WriteString("a\r\n\xBF\xC6\xC4\xBF");   // 科目
        ::close(fds[1]);
    }
    THandleStream r(fds[0]);
    back.LoadFromStream(&r);
    ::close(fds[0]);
    EXPECT_EQ(ItemsOf(back), (std::vector<std::string>{"a", "科目"}));
}

TEST(StringListFiles, FileRoundTripAndErrors)
{
    char tmpl[] = "/tmp/qz-strlist-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string name = dir + "/list.txt";

    TStringList l;
    l.SetStrings({"姓名=张三", "", "电话=123"});
    l.SaveToFile(name);
    TStringList back;
    back.LoadFromFile(name);
    // Saving and loading keeps the empty line and the text, so the loaded list equals the
    // original.
    EXPECT_TRUE(back.Equals(&l));
    EXPECT_EQ(back.Values("电话"), "123");

    try {
        back.LoadFromFile(dir + "/missing.txt");
        ADD_FAILURE() << "loaded a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "无法打开文件 \"" + dir + "/missing.txt\"。系统找不到指定的文件。");
    }
    EXPECT_TRUE(back.Equals(&l)) << "a failed load keeps the lines";
    // A missing folder makes the save raise EFCreateError.
    EXPECT_THROW(l.SaveToFile(dir + "/no/such.txt"), EFCreateError);
    // This test has no fixture, so it removes its own folder.
    std::filesystem::remove_all(dir);
}
