/*
 * Tests TcxDataStorage, its value type classes, TcxLookupList and the value type registry with
 * GoogleTest. Most cases add a value definition through Definitions()->Add, size the records with
 * SetRecordCount, then write, read and compare cells. The values must still match after
 * definitions are added or deleted, after loads, and after record deletes. Each TEST_F gets a
 * fresh fixture storage. The stream cases instead call a value type class's StoreVariant,
 * WriteValueTo, ReadValueFrom and LoadVariant directly on a bare one-slot cell array, and release
 * the cells themselves.
 */
#include "Streams.h"
#include "TextUtils.h"
#include "cxDataStorage.h"
#include "cxVariants.h"

#include <gtest/gtest.h>

namespace {

struct Fixture : ::testing::Test {
    TcxDataStorage storage;
    // Adds a definition of class t to the fixture's storage. keepText decides whether a text is
    // kept beside each value, as KeptTextIsStoredBesideTheValue shows. Every Add call in this file
    // passes true as the second argument.
    TcxValueDef* Add(TcxValueTypeClass t, bool keepText = false)
    {
        return storage.Definitions()->Add(t, true, keepText, nullptr);
    }
};

}  // namespace

using StorageTest = Fixture;

TEST_F(StorageTest, NewRecordsReadNullAndSortFirst)
{
    TcxValueDef* d = Add(TcxIntegerValueType::Class());
    storage.SetRecordCount(3);
    // New records start Null. ReadText replaces the caller's "x" with an empty string instead of
    // leaving it as it was.
    EXPECT_TRUE(storage.ReadValue(0, d).IsNull());
    std::string t = "x";
    storage.ReadText(0, d, t);
    EXPECT_EQ(t, "");
    // Two records that were never written compare equal.
    EXPECT_EQ(storage.CompareRecords(0, 1, d), 0);
    storage.WriteValue(2, d, Variant(5));
    // A Null cell sorts before any value: record 0 is Null and record 2 holds 5.
    EXPECT_LT(storage.CompareRecords(0, 2, d), 0);
    storage.WriteValue(1, d, Null());   // a buffer with a Null cell
    // Record 1 now has a buffer whose cell is Null, and it still sorts below the 5 in record 2.
    EXPECT_LT(storage.CompareRecords(1, 2, d), 0);
    // A Null cell inside a buffer sorts after record 0, which was never written, so the two kinds
    // of Null are not equal in order.
    EXPECT_GT(storage.CompareRecords(1, 0, d), 0);
}

TEST_F(StorageTest, ValueTypesCompareAndConvert)
{
    // Each case gives a type, two values in ascending order, the variant type a read returns, and
    // the type's caption. FMTBcd reads back as varDouble and SQLTimeStamp as varDate.
    struct Case {
        TcxValueTypeClass type;
        Variant low, high;
        TVarType loadedType;
        std::string caption;
    } cases[] = {
        {TcxStringValueType::Class(), Variant("abc"), Variant("abd"), varString, "String"},
        {TcxWideStringValueType::Class(), Variant::FromWide("a"), Variant::FromWide("b"), varOleStr, "WideString"},
        {TcxSmallintValueType::Class(), Variant(-5), Variant(7), varSmallint, "Smallint"},
        {TcxIntegerValueType::Class(), Variant(-2000000000), Variant(2000000000), varInteger, "Integer"},
        {TcxWordValueType::Class(), Variant(1), Variant(65535), varWord, "Word"},
        {TcxBooleanValueType::Class(), Variant(false), Variant(true), varBoolean, "Boolean"},
        {TcxFloatValueType::Class(), Variant(1.5), Variant(2.25), varDouble, "Float"},
        {TcxCurrencyValueType::Class(), Variant(Currency::FromRaw(1)), Variant(Currency::FromRaw(2)), varCurrency, "Currency"},
        {TcxDateTimeValueType::Class(), Variant::FromDate(100.5), Variant::FromDate(101), varDate, "DateTime"},
        {TcxLargeIntValueType::Class(), Variant(1), Variant::FromInt64(4294967296LL), varInt64, "LargeInt"},
        {TcxFMTBcdValueType::Class(), Variant(1.25), Variant(3.5), varDouble, "FMTBcd"},
        {TcxSQLTimeStampValueType::Class(), Variant::FromDate(40000.25), Variant::FromDate(40001.5), varDate, "SQLTimeStamp"},
        {TcxVariantValueType::Class(), Variant(1), Variant(2), varInteger, "Variant"},
    };
    // A fresh storage for each case keeps that type's definition the only one in it.
    for (const auto& c : cases) {
        TcxDataStorage st;
        TcxValueDef* d = st.Definitions()->Add(c.type, true, false, nullptr);
        st.SetRecordCount(2);
        st.WriteValue(0, d, c.low);
        st.WriteValue(1, d, c.high);
        EXPECT_LT(st.CompareRecords(0, 1, d), 0) << c.caption;
        EXPECT_GT(st.CompareRecords(1, 0, d), 0) << c.caption;
        // ReadValue gives the type's own variant type, not the type it was written with. For
        // example, a Smallint cell written from an int variant reads back as varSmallint.
        EXPECT_EQ(st.ReadValue(1, d).VType(), c.loadedType) << c.caption;
        EXPECT_EQ(cxVariants::VarCompare(st.ReadValue(1, d), c.high), 0) << c.caption;
        EXPECT_EQ(c.type->TypeCaption(), c.caption);
    }
}

TEST_F(StorageTest, NullAndEmptyStringAreDifferent)
{
    TcxValueDef* d = Add(TcxStringValueType::Class());
    storage.SetRecordCount(1);
    storage.WriteValue(0, d, Variant("abc"));
    // Null written over a string drops the text, and the cell reads Null.
    storage.WriteValue(0, d, Null());
    EXPECT_TRUE(storage.ReadValue(0, d).IsNull());
    // An empty string is a value, so after it the cell is no longer Null.
    storage.WriteValue(0, d, Variant(""));
    EXPECT_FALSE(storage.ReadValue(0, d).IsNull());
    EXPECT_EQ(storage.ReadValue(0, d).AsString(), "");
}

TEST_F(StorageTest, FailedWriteLeavesTheCellAsItWas)
{
    TcxValueDef* d = Add(TcxIntegerValueType::Class());
    storage.SetRecordCount(2);
    // A string that does not convert to an integer throws, and record 0 stays Null.
    EXPECT_ANY_THROW(storage.WriteValue(0, d, Variant("not a number")));
    EXPECT_TRUE(storage.ReadValue(0, d).IsNull());
    storage.WriteValue(1, d, Variant(42));
    // A failed write over an existing value keeps the 42.
    EXPECT_ANY_THROW(storage.WriteValue(1, d, Variant("x")));
    EXPECT_EQ(storage.ReadValue(1, d).AsInteger(), 42);
}

TEST_F(StorageTest, AddingAndRemovingDefinitionsKeepsValues)
{
    TcxValueDef* a = Add(TcxIntegerValueType::Class());
    storage.SetRecordCount(2);
    storage.WriteValue(0, a, Variant(1));
    storage.WriteValue(1, a, Variant(2));
    // A string definition with kept text, added after records exist, must widen each record
    // without disturbing column a.
    TcxValueDef* b = Add(TcxStringValueType::Class(), true);
    EXPECT_EQ(storage.ReadValue(0, a).AsInteger(), 1);
    EXPECT_TRUE(storage.ReadValue(0, b).IsNull());
    storage.WriteValue(1, b, Variant("two"));
    storage.WriteText(1, b, "Two");
    TcxValueDef* c = Add(TcxFloatValueType::Class());
    storage.WriteValue(1, c, Variant(2.5));
    // Deleting a definition object removes its column. The columns before and after it keep their
    // values.
    delete b;
    EXPECT_EQ(storage.ReadValue(1, a).AsInteger(), 2);
    EXPECT_EQ(storage.ReadValue(1, c).AsDouble(), 2.5);
    delete c;
    delete a;   // the only kept definition: every buffer goes, the records stay
    EXPECT_EQ(storage.RecordCount(), 2);
    // With no definitions left, the record buffers are null while RecordCount still reports 2.
    EXPECT_EQ(storage.PeekRecordBuffer(0), nullptr);
}

TEST_F(StorageTest, KeptTextIsStoredBesideTheValue)
{
    TcxValueDef* d = Add(TcxIntegerValueType::Class(), true);
    storage.SetRecordCount(1);
    storage.WriteValue(0, d, Variant(7));
    std::string t;
    storage.ReadText(0, d, t);
    // Writing a value does not set the kept text. It stays empty until WriteText is called.
    EXPECT_EQ(t, "");
    storage.WriteText(0, d, "seven");
    storage.ReadText(0, d, t);
    EXPECT_EQ(t, "seven");
    // Setting the value to Null leaves the kept text as it was.
    storage.WriteValue(0, d, Null());
    storage.ReadText(0, d, t);
    EXPECT_EQ(t, "seven");
}

TEST_F(StorageTest, InternalRecordsReuseFreedSlots)
{
    TcxValueDef* d = Add(TcxIntegerValueType::Class());
    int r1 = storage.AddInternalRecord();
    int r2 = storage.AddInternalRecord();
    // Internal records count down from -1, apart from ordinary records, which count up from 0.
    EXPECT_EQ(r1, -1);
    EXPECT_EQ(r2, -2);
    storage.WriteValue(r2, d, Variant(9));
    EXPECT_EQ(storage.ReadValue(r2, d).AsInteger(), 9);
    // Releasing -1 frees its slot, so the next AddInternalRecord returns -1 again rather than -3.
    storage.ReleaseInternalRecord(-1);
    EXPECT_EQ(storage.AddInternalRecord(), -1);
    bool cleared = false;
    // ClearInternalRecords must call this handler and leave no internal records.
    storage.OnClearInternalRecords = [&](TObject*) { cleared = true; };
    storage.ClearInternalRecords();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(storage.InternalRecordCount(), 0);
}

TEST_F(StorageTest, OrdinaryAndInternalRecordsCompareWithOneDefinition)
{
    TcxValueDef* a = Add(TcxStringValueType::Class());
    TcxValueDef* b = Add(TcxIntegerValueType::Class());
    storage.SetRecordCount(1);
    storage.WriteValue(0, b, Variant(3));
    int k = storage.AddInternalRecord();
    storage.WriteValue(k, b, Variant(3));
    // CompareRecords takes an ordinary index and an internal (negative) index in one call.
    EXPECT_EQ(storage.CompareRecords(0, k, b), 0);
    // The internal record had held only column b. Writing column a into it must work as well.
    storage.WriteValue(k, a, Variant("x"));
    EXPECT_EQ(storage.ReadValue(k, a).AsString(), "x");
}

TEST_F(StorageTest, SetRecordCountClampsAtZero)
{
    Add(TcxIntegerValueType::Class());
    storage.SetRecordCount(4);
    // A negative count clamps to zero.
    storage.SetRecordCount(-5);
    EXPECT_EQ(storage.RecordCount(), 0);
}

TEST_F(StorageTest, ReadRecordFillsFromAReader)
{
    struct Reader : TcxValueDefReader {
        // Each definition's CellOffset is returned as its value, so the test can tell which
        // definition the storage asked about.
        void ReadValue(TcxValueDef* def, Variant& v) override { v = Variant(def->CellOffset()); }
        void ReadText(TcxValueDef*, std::string& t) override { t = "t"; }
    } reader;
    TcxValueDef* a = Add(TcxIntegerValueType::Class(), true);
    storage.SetRecordCount(1);
    // ReadRecord asks the reader for each definition's value and, because keepText was set, for
    // its text as well.
    storage.ReadRecord(0, &reader, false);
    EXPECT_EQ(storage.ReadValue(0, a).AsInteger(), a->CellOffset());
    std::string t;
    storage.ReadText(0, a, t);
    EXPECT_EQ(t, "t");
}

TEST_F(StorageTest, LoadedTextsHoldTheSameValuesAsTextsMadeAsValues)
{
    // A load hands the texts over as bytes (the wide ones cut from the
    // storage's arena); the cells must read, compare and sort as those
    // written from values do, and outlive rewrites, deletes and a clear.
    struct Reader : TcxValueDefReader {
        // The reader consumes these in order, each text twice: once for column w and once for
        // column s.
        std::vector<std::string> Texts;
        size_t At = 0;
        // When Peek is false, PeekTextValue refuses and the value has to come from ReadValue. Both
        // paths read Texts in the same order, so one pass tests each path.
        bool Peek = true;
        void ReadValue(TcxValueDef*, Variant& v) override { v = Variant::FromWide(Texts[At++]); }
        bool PeekTextValue(TcxValueDef*, std::string_view& t) override
        {
            if (!Peek) return false;
            t = Texts[At++];
            return true;
        }
    };
    // The texts include an empty one, a character beyond U+FFFF, a byte that is not UTF-8, and one
    // of 70000 bytes, which is more than 65535.
    const std::vector<std::string> texts = {"王五", "", "a𝄞", "\xff", std::string(70000, 'x'), "李四"};
    TcxValueDef* w = Add(TcxWideStringValueType::Class());
    TcxValueDef* s = Add(TcxStringValueType::Class());
    TcxDataStorage made;
    TcxValueDef* mw = made.Definitions()->Add(TcxWideStringValueType::Class(), true, false, nullptr);
    TcxValueDef* ms = made.Definitions()->Add(TcxStringValueType::Class(), true, false, nullptr);
    // Each pass clears both storages first, so the peek and non-peek loads are checked apart.
    for (bool peek : {true, false}) {
        storage.Clear(false);
        made.Clear(false);
        Reader reader;
        reader.Peek = peek;
        for (const std::string& t : texts) reader.Texts.insert(reader.Texts.end(), {t, t});
        // BeginLoad and EndLoad bracket the appends, and each record is appended and then filled
        // from the reader.
        storage.BeginLoad();
        for (size_t i = 0; i < texts.size(); ++i) storage.ReadRecord(storage.AppendRecord(), &reader, false);
        storage.EndLoad();
        // The storage made holds the same texts written as values. It serves as the reference for
        // every check below.
        made.SetRecordCount(int(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i) {
            made.WriteValue(int(i), mw, Variant::FromWide(texts[i]));
            made.WriteValue(int(i), ms, Variant(texts[i]));
        }
        for (int i = 0; i < int(texts.size()); ++i) {
            EXPECT_EQ(storage.ReadValue(i, w), made.ReadValue(i, mw)) << i;
            EXPECT_EQ(storage.ReadValue(i, w).VType(), varOleStr) << i;
            EXPECT_EQ(storage.ReadValue(i, s), made.ReadValue(i, ms)) << i;
            for (int j = 0; j < int(texts.size()); ++j) {
                // Every ordered pair is compared, so loaded cells must sort exactly as written
                // ones do, including the empty text and the invalid bytes.
                EXPECT_EQ(storage.CompareRecords(i, j, w), made.CompareRecords(i, j, mw)) << i << " " << j;
                EXPECT_EQ(storage.CompareRecords(i, j, s), made.CompareRecords(i, j, ms)) << i << " " << j;
            }
        }
        // A loaded cell written over, one deleted, one made Null: the rest stay.
        storage.WriteValue(0, w, Variant::FromWide("赵六"));
        // Deleting record 1 moves the old record 2 into index 1, which is then set Null. Record 4
        // is the old record 5 and must still hold its loaded text.
        storage.DeleteRecord(1);
        storage.WriteValue(1, w, Null());
        EXPECT_EQ(storage.ReadValue(0, w).AsString(), "赵六");
        EXPECT_TRUE(storage.ReadValue(1, w).IsNull());
        EXPECT_EQ(storage.ReadValue(4, w).AsString(), "李四");
    }
}

TEST(ValueTypeStreams, WideStringKeepsEveryUnit)
{
    // Characters outside GBK (here a musical symbol and an emoji) must survive.
    TcxValueTypeClass t = TcxWideStringValueType::Class();
    // A one-slot cell array, as the value type methods take a pointer to the cell.
    void* cell[1] = {nullptr};
    t->StoreVariant(cell, Variant::FromWide("a𝄞😀"));
    TMemoryStream ms;
    t->WriteValueTo(cell, &ms);
    // The stream holds a 4-byte length, then 2 bytes per UTF-16 unit. 'a' is one unit and each
    // character beyond U+FFFF is two, so 4 + 2 * 5 = 14 bytes.
    EXPECT_EQ(ms.Size(), 4 + 2 * 5);
    ms.SetPosition(0);
    void* back[1] = {nullptr};
    t->ReadValueFrom(back, &ms);
    Variant v;
    t->LoadVariant(back, v);
    EXPECT_EQ(v.AsString(), "a𝄞😀");
    // Both cells own their strings and must be released by hand.
    t->ReleaseValue(cell);
    t->ReleaseValue(back);
}

TEST_F(StorageTest, WideStringsSortByTheirUtf16Units)
{
    // UTF-16 puts the characters beyond U+FFFF (surrogate units D800 to
    // DFFF) between U+D7FF and U+E000, where code point order puts them last.
    struct Case {
        const char* low;
        const char* high;
    } cases[] = {
        {"", "a"},
        {"ab", "abc"},
        {"张三", "张四"},
        {"\uD7FF", "𝄞"},
        {"𝄞", "\uE000"},
        {"😀", "\uFFFD"},
        {"a𝄞", "a\uFF01"},
        {"𝄞", "😀"},
    };
    // For example, U+1D11E is stored as D834 DD1E, which is below E000. So it sorts before U+E000
    // even though its code point is larger. U+1F600 becomes D83D DE00 and sorts before U+FFFD.
    TcxValueDef* d = Add(TcxWideStringValueType::Class());
    storage.SetRecordCount(2);
    // Each pair is written over the same two records, so every case also rewrites existing cells.
    for (const Case& c : cases) {
        storage.WriteValue(0, d, Variant::FromWide(c.low));
        storage.WriteValue(1, d, Variant::FromWide(c.high));
        EXPECT_LT(storage.CompareRecords(0, 1, d), 0) << c.low << " " << c.high;
        EXPECT_GT(storage.CompareRecords(1, 0, d), 0) << c.low << " " << c.high;
        // A cell compares equal to itself.
        EXPECT_EQ(storage.CompareRecords(1, 1, d), 0) << c.high;
    }
}

TEST_F(StorageTest, WideStringKeepsWhatUtf16Holds)
{
    // Bytes that are not UTF-8 come back as their UTF-16 form gives them.
    TcxValueDef* d = Add(TcxWideStringValueType::Class());
    storage.SetRecordCount(1);
    // Overlong forms, surrogates, beyond U+10FFFF, cut short, stray bytes;
    // then the same after and inside runs of ASCII longer than a word, and
    // three-byte characters with a bad second or third byte, beside good ones
    // of every lead byte class (E0, E1-EC, ED, EE-EF).
    const std::string texts[] = {"abc", "驾校", "𝄞\xF4\x8F\xBF\xBF", "a\xB0\xA1z", "\xE5\xBC", "\xC0\x80",
                                 "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80",
                                 "\xF5\x80\x80\x80", "x\x80", "\xE9\xA9",
                                 "0123456789abcdef\xFF", "01234567\x80" "89abcdefghij", "0123456789abcdef\xE4\xB8",
                                 "驾\xE4\x41\xAD校", "驾\xE4\xB8\x41校", "驾\xE4\xB8\xC0校", "驾\xE4\xF8\xAD",
                                 "\xE0\xA0\x80\xE1\x80\x80\xEC\xBF\xBF\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD" "12345678"};
    // A narrow variant goes in and is stored as UTF-16. The expected bytes are the text taken
    // through Utf8ToUtf16 and back, so invalid input must turn out exactly as those converters
    // turn it.
    for (const std::string& text : texts) {
        storage.WriteValue(0, d, Variant(text));
        const Variant v = storage.ReadValue(0, d);
        // The read gives a wide string variant even though a narrow one was written.
        EXPECT_EQ(v.VType(), varOleStr);
        EXPECT_EQ(v.RawString(), Utf16ToUtf8(Utf8ToUtf16(text)));
    }
}

TEST(ValueTypeStreams, FixedTypesWriteTheirBytes)
{
    TMemoryStream ms;
    // Integers are written low byte first: 0x01020304 gives 04 at byte 0 and 01 at byte 3.
    int32_t i = 0x01020304;
    TcxIntegerValueType::Class()->WriteValueTo(&i, &ms);
    uint8_t b = 1;
    // A Boolean writes one byte, so the stream totals 4 + 1 = 5 bytes.
    TcxBooleanValueType::Class()->WriteValueTo(&b, &ms);
    const uint8_t* m = static_cast<const uint8_t*>(ms.Memory());
    ASSERT_EQ(ms.Size(), 5);
    EXPECT_EQ(m[0], 0x04);
    EXPECT_EQ(m[3], 0x01);
    EXPECT_EQ(m[4], 0x01);
}

TEST(ValueTypeObjects, ObjectsAreOwnedAndSeenAsHandles)
{
    TcxDataStorage st;
    TcxValueDef* d = st.Definitions()->Add(TcxObjectValueType::Class(), true, false, nullptr);
    // An object cell holds a pointer, so the value size is sizeof(void*).
    EXPECT_EQ(d->ValueSize(), int(sizeof(void*)));
    st.SetRecordCount(1);
    TObject* o = new TObject();
    // The weak reference turns false once the object is freed. That is how the test sees that the
    // cell owned it.
    TWeakRef<TObject> ref(o);
    uint32_t h = ObjectHandles::HandleOf(o);
    // The cell is written with the object's handle as an int, and it reads back as that handle.
    st.WriteValue(0, d, Variant(int(h)));
    EXPECT_EQ(uint32_t(st.ReadValue(0, d).AsInt64()), h);
    st.WriteValue(0, d, Null());   // releasing the cell frees the object
    EXPECT_FALSE(ref);
    // So does clearing the records, among cells that hold nothing outside
    // them and texts kept beside values.
    TcxValueDef* n = st.Definitions()->Add(TcxIntegerValueType::Class(), true, true, nullptr);
    st.SetRecordCount(3);
    std::vector<TWeakRef<TObject>> refs;
    for (int r = 0; r < 3; ++r) {
        TObject* other = new TObject();
        refs.emplace_back(other);
        st.WriteValue(r, d, Variant(int(ObjectHandles::HandleOf(other))));
        st.WriteValue(r, n, Variant(r));
        st.WriteText(r, n, std::to_string(r));
    }
    // ClearRecords(true) frees every held object and drops all records.
    st.ClearRecords(true);
    for (const auto& r : refs) EXPECT_FALSE(r);
    EXPECT_EQ(st.RecordCount(), 0);
}

TEST(LookupList, FindReportsTheInsertionIndex)
{
    TcxLookupList list;
    int index = -1;
    // On an empty list, Find fails and reports 0 as the insertion index.
    EXPECT_FALSE(list.Find(Variant(1), index));
    EXPECT_EQ(index, 0);
    for (int k : {1, 3, 5}) {
        // Find followed by Insert at the reported index keeps the keys ordered as 1, 3, 5.
        list.Find(Variant(k), index);
        list.Insert(index, Variant(k), std::to_string(k));
    }
    // 4 belongs between 3 and 5, at index 2.
    EXPECT_FALSE(list.Find(Variant(4), index));
    EXPECT_EQ(index, 2);
    // A key that is found reports its own index.
    EXPECT_TRUE(list.Find(Variant(5), index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.GetItem(1)->DisplayText, "3");
    // Keys that cannot be ordered against the others still end inside the list.
    EXPECT_FALSE(list.Find(Variant("x"), index));
    // The index stays within 0 to Count.
    EXPECT_GE(index, 0);
    EXPECT_LE(index, 3);
}

TEST(ValueTypeRegistry, HoldsTheFourteenTypesOnce)
{
    TcxValueTypeClassList* r = cxValueTypeClassList();
    // The registry holds 14 classes. Adding one that is already there leaves the count at 14.
    EXPECT_EQ(r->Count(), 14);
    r->Add(TcxStringValueType::Class());
    EXPECT_EQ(r->Count(), 14);
    // The object type derives from the integer type, which matches object cells being written as
    // integer handles.
    EXPECT_TRUE(TcxObjectValueType::Class()->InheritsFrom(TcxIntegerValueType::Class()));
    EXPECT_TRUE(TcxWideStringValueType::Class()->IsText());
}
