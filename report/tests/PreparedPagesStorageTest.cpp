// How the prepared pages hold what a run builds: the elements of the page
// tree (made and freed by the tens of thousands, from shared slabs) and the
// escaped attribute texts of the objects.
#include "EngineFixture.h"

#include "Streams.h"
#include "StringLists.h"
#include "frxXML.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace enginetest;

namespace {

// Escaping one byte at a time, as the file format defines it.
std::string Escaped(const std::string& text)
{
    std::string r;
    for (char c : text) {
        switch (c) {
        case '\n': r += "&#10;"; break;
        case '\r': r += "&#13;"; break;
        case '"': r += "&#34;"; break;
        case '&': r += "&#38;"; break;
        case '<': r += "&#60;"; break;
        case '>': r += "&#62;"; break;
        default: r += c;
        }
    }
    return r;
}

std::string Appended(const std::string& prefix, const std::string& text)
{
    std::string out = prefix;
    frxXML::AppendXMLText(out, text);
    return out;
}

}  // namespace

// Texts are scanned many bytes at a time: a marked byte must be found
// wherever it stands, in a short text, in a whole block, in the last bytes
// that overlap the block before, and next to bytes that only look alike.
TEST(PreparedPagesStorage, EscapingFindsEveryMarkedByteWhereverItStands)
{
    const std::string marked = "\n\r\"&<>";
    // Neighbours of the marked bytes, and bytes a wide compare might mistake.
    const std::string plain = std::string("\t\x0b\x0c!#%'=?;:0 ") + std::string(1, '\0') + "\xE5\x9B\xBE\x7F";
    for (size_t length = 1; length <= 49; ++length) {
        std::string base;
        for (size_t i = 0; i < length; ++i) base += char('a' + i % 26);
        ASSERT_EQ(Appended("", base), base) << length;
        for (size_t at = 0; at < length; ++at) {
            for (char c : marked + plain) {
                std::string text = base;
                text[at] = c;
                ASSERT_EQ(Appended("x=", text), "x=" + Escaped(text))
                    << "length " << length << ", byte " << int(c) << " at " << at;
            }
            // Two marked bytes: the first and a later one.
            std::string two = base;
            two[at] = '<';
            two[length - 1] = '"';
            ASSERT_EQ(Appended("", two), Escaped(two)) << length << " " << at;
        }
    }
    EXPECT_EQ(Appended("keep", ""), "keep");
    const std::string all(64, '&');
    EXPECT_EQ(Appended("", all), Escaped(all));
    const std::string chinese = "第 1 页 <共 3 页>";
    EXPECT_EQ(Appended("", chinese), "第 1 页 &#60;共 3 页&#62;");
}

// Elements come from shared slabs and go back when freed, one by one, a
// whole subtree at a time, or moved between parents; none may ever share
// its memory with a live one.
TEST(PreparedPagesStorage, ElementsKeepTheirContentsWhileOthersComeAndGo)
{
    auto root = std::make_unique<TfrxXMLItem>();
    TfrxXMLItem other;   // an element on the stack holds children of the slabs too
    std::vector<TfrxXMLItem*> kept;
    std::vector<std::string> keptNames;
    auto add = [&](TfrxXMLItem* parent, int n) {
        TfrxXMLItem* item = parent->Add();
        item->Name = "e" + std::to_string(n);
        item->Text = "x=\"" + std::string(size_t(n % 40), char('a' + n % 26)) + "\"";
        return item;
    };
    // More than a few slabs' worth, some with children of their own.
    for (int n = 0; n < 3000; ++n) {
        TfrxXMLItem* item = add(root.get(), n);
        if (n % 10 == 0)
            for (int k = 0; k < 5; ++k) add(item, 100000 + n * 10 + k);
    }
    // Every third goes, which leaves holes in every slab.
    for (int i = root->Count() - 1; i >= 0; i -= 3) delete root->Items(i);
    // Every seventh moves to the other parent.
    for (int i = root->Count() - 1; i >= 0; i -= 7) other.AddItem(root->Items(i));
    // New elements fill the holes.
    for (int n = 3000; n < 4500; ++n) add(root.get(), n);

    std::set<const TfrxXMLItem*> live;
    std::function<void(const TfrxXMLItem*)> check = [&](const TfrxXMLItem* item) {
        ASSERT_TRUE(live.insert(item).second) << "two elements share " << item;
        for (int i = 0; i < item->Count(); ++i) {
            const TfrxXMLItem* c = item->Items(i);
            ASSERT_EQ(c->Parent, item);
            const int n = std::stoi(c->Name.substr(1));
            ASSERT_EQ(c->Text, "x=\"" + std::string(size_t(n % 40), char('a' + n % 26)) + "\"") << c->Name;
            check(c);
        }
    };
    check(root.get());
    check(&other);
    EXPECT_GT(live.size(), size_t(3500));

    // The surviving order: the original ones in order, then the new ones.
    int last = -1;
    for (int i = 0; i < root->Count(); ++i) {
        const int n = std::stoi(root->Items(i)->Name.substr(1));
        EXPECT_GT(n, last);
        last = n;
    }
    root->Clear();
    EXPECT_EQ(root->Count(), 0);
    live.clear();
    check(&other);
    // A cleared tree's slabs serve the next one.
    for (int n = 0; n < 2000; ++n) add(root.get(), n);
    live.clear();
    check(root.get());
    check(&other);
}

// A report prepared again clears the pages of the run before and builds new
// ones in the freed elements: the pages and the saved file are the same.
TEST(PreparedPagesStorage, APreparedReportBuiltAgainSavesTheSameFile)
{
    TReportFixture f;
    f.Data.push_back(NumberedStudents(300));
    TfrxDBDataset* s = f.AddDataSet(f.Data.back().get(), "s");
    auto* md = f.AddBand<TfrxMasterData>(f.Page, "MasterData1", 0, 20);
    md->SetDataSet(s);
    f.AddMemo(md, "Name", 0, 0, 200, 18, "[s.\"Name\"] <&> \"[s.\"Id\"]\"");
    f.AddMemo(md, "Id", 210, 0, 80, 18, "[s.\"Id\"]");
    auto saved = [&] {
        TMemoryStream ms;
        f.Pages()->SaveToStream(&ms);
        return std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
    };
    ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
    const std::string dump = f.Dump();
    const std::string file = saved();
    EXPECT_NE(file.find("&#60;&#38;&#62;"), std::string::npos) << "texts are escaped once, as written";
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(f.Report->PrepareReport()) << f.Report->Errors()->Text();
        EXPECT_EQ(f.Dump(), dump) << run;
        EXPECT_EQ(saved(), file) << run;
    }
}
