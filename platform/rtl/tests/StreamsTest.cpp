/*
 * Exercises the stream classes: typed little-endian reads and writes, seeking with both origin
 * forms, sizing of memory and string streams, and CopyFrom. It also covers TFileStream open and
 * share modes, THandleStream over pipe descriptors, and whole-file saves that either replace the
 * target completely or leave it as it was. A hex helper turns stream contents into comparable
 * text. The file fixture gives each test a fresh temporary folder that TearDown deletes. Each test
 * builds its own streams, so tests share no state.
 */
#include "Exceptions.h"
#include "DiskFull.h"
#include "IniFiles.h"
#include "Streams.h"
#include "StringLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Renders each byte as two uppercase hex digits, high nibble first, separated by single spaces.
// For example 0xAB gives d[10] and d[11], "AB", and the bytes 12 AB give "12 AB". An empty input
// yields an empty string, because a space is only added once r is non-empty.
std::string Hex(const std::string& bytes)
{
    static const char* d = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : bytes) {
        if (!r.empty()) r += ' ';
        r += d[c >> 4];
        r += d[c & 15];
    }
    return r;
}

// Copies the whole buffer from offset 0 to Size, whatever the current Position, so the result
// shows everything written.
std::string Bytes(TMemoryStream& ms)
{
    return std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
}

// A private folder for file tests, removed afterwards.
class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the six X's in place, so the template must be a writable array; a null
        // return means no folder was made, and the test stops there.
        char tmpl[] = "/tmp/qz-streams-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
    }
    // remove_all deletes the folder together with any files a test left in it.
    void TearDown() override { fs::remove_all(Dir); }
    std::string Path(const std::string& name) const { return Dir + "/" + name; }
    // Reads the raw bytes in binary mode; a file that cannot be opened simply yields an empty
    // string.
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Truncates the file and writes exactly these bytes; binary mode prevents any line-end
    // translation.
    static void WriteAll(const std::string& path, const std::string& bytes)
    {
        std::ofstream f(path, std::ios::binary);
        f << bytes;
    }
    std::string Dir;
};

}  // namespace

// ---- typed reads and writes -------------------------------------------------

TEST(StreamTypedIO, WritesLittleEndianBytes)
{
    struct Case {
        const char* what;
        std::function<void(TStream&)> write;
        const char* hex;
    };
    // Each value is written into a fresh stream and its hex dump is compared, least significant
    // byte first. So WriteWord(0x1234) gives 34 12, and -129 as 16 bits is 0xFF7F, giving 7F FF.
    // WriteExtended emits ten bytes: a 64-bit mantissa with an explicit leading bit, then a
    // sign-and-exponent word. For 1.0 that is 80 at the mantissa's top byte and 3FFF as the
    // exponent; -2.5 sets the sign bit, giving C000.
    const Case cases[] = {
        {"byte", [](TStream& s) { s.WriteByte(0xAB); }, "AB"},
        {"shortint", [](TStream& s) { s.WriteShortInt(-128); }, "80"},
        {"word", [](TStream& s) { s.WriteWord(0x1234); }, "34 12"},
        {"smallint", [](TStream& s) { s.WriteSmallInt(-129); }, "7F FF"},
        {"int32", [](TStream& s) { s.WriteInt32(-2); }, "FE FF FF FF"},
        {"cardinal", [](TStream& s) { s.WriteCardinal(0x80000001u); }, "01 00 00 80"},
        {"int64", [](TStream& s) { s.WriteInt64(0x0102030405060708LL); }, "08 07 06 05 04 03 02 01"},
        {"single", [](TStream& s) { s.WriteSingle(1.0f); }, "00 00 80 3F"},
        {"double", [](TStream& s) { s.WriteDouble(1.5); }, "00 00 00 00 00 00 F8 3F"},
        {"extended 1", [](TStream& s) { s.WriteExtended(1.0); }, "00 00 00 00 00 00 00 80 FF 3F"},
        {"extended -2.5", [](TStream& s) { s.WriteExtended(-2.5); }, "00 00 00 00 00 00 00 A0 00 C0"},
        {"extended 0", [](TStream& s) { s.WriteExtended(0.0); }, "00 00 00 00 00 00 00 00 00 00"},
        {"extended 0.1", [](TStream& s) { s.WriteExtended(0.1); }, "00 D0 CC CC CC CC CC CC FB 3F"},
        {"extended inf", [](TStream& s) { s.WriteExtended(INFINITY); }, "00 00 00 00 00 00 00 80 FF 7F"},
        {"raw string", [](TStream& s) { s.WriteString(std::string("a\0b", 3)); }, "61 00 62"},
    };
    for (const Case& c : cases) {
        TMemoryStream ms;
        c.write(ms);
        EXPECT_EQ(Hex(Bytes(ms)), c.hex) << c.what;
    }
}

TEST(StreamTypedIO, ReadsBackWhatWasWritten)
{
    TMemoryStream ms;
    ms.WriteByte(200);
    ms.WriteShortInt(-5);
    ms.WriteWord(65535);
    ms.WriteSmallInt(-32768);
    ms.WriteInt32(std::numeric_limits<int32_t>::min());
    ms.WriteCardinal(4000000000u);
    ms.WriteInt64(-1234567890123LL);
    ms.WriteSingle(-0.25f);
    ms.WriteDouble(3.141592653589793);
    // Values that stress the ten-byte form: large and tiny exponents, the smallest subnormal
    // double, and both infinities. Each must read back as exactly the same double.
    const double extended[] = {1.0, -2.5, 0.1, 1e300, -1e-300, 4.9e-324, INFINITY, -INFINITY};
    for (double d : extended) ms.WriteExtended(d);
    // NaN is kept apart because it never compares equal; on reading back, only isnan is checked.
    ms.WriteExtended(NAN);
    // The literal is two three-byte UTF-8 characters, which is why it is read back with
    // ReadString(6).
    ms.WriteString("尾巴");

    ms.SetPosition(0);
    EXPECT_EQ(ms.ReadByte(), 200);
    EXPECT_EQ(ms.ReadShortInt(), -5);
    EXPECT_EQ(ms.ReadWord(), 65535);
    EXPECT_EQ(ms.ReadSmallInt(), -32768);
    EXPECT_EQ(ms.ReadInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ms.ReadCardinal(), 4000000000u);
    EXPECT_EQ(ms.ReadInt64(), -1234567890123LL);
    EXPECT_EQ(ms.ReadSingle(), -0.25f);
    EXPECT_EQ(ms.ReadDouble(), 3.141592653589793);
    for (double d : extended) EXPECT_EQ(ms.ReadExtended(), d);
    EXPECT_TRUE(std::isnan(ms.ReadExtended()));
    EXPECT_EQ(ms.ReadString(6), "尾巴");
    // Every byte written has been consumed, so the position ends exactly at the size.
    EXPECT_EQ(ms.Position(), ms.Size());
}

TEST(StreamTypedIO, ReadingPastTheEndRaisesReadError)
{
    TMemoryStream ms;
    ms.WriteWord(1);
    ms.WriteByte(2);
    ms.SetPosition(0);
    EXPECT_EQ(ms.ReadWord(), 1);
    try {
        // Only one byte remains after the word, so a four-byte read must raise EReadError rather
        // than return a partial value.
        ms.ReadInt32();
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "读流时出错");
    }
    ms.SetPosition(0);
    EXPECT_THROW(ms.ReadString(4), EReadError);
    EXPECT_THROW(ms.ReadExtended(), EReadError);
    char buf[4];
    // With a negative count, ReadBuffer raises, while the lower-level Read only reports 0 bytes.
    // ReadString(0) returns an empty string without error.
    EXPECT_THROW(ms.ReadBuffer(buf, -1), EReadError);
    EXPECT_EQ(ms.Read(buf, -1), 0);
    EXPECT_EQ(ms.ReadString(0), "");
    ms.SetPosition(0);
    // The length must be checked against the bytes remaining before any buffer of that size is
    // requested.
    EXPECT_THROW(ms.ReadString(0x7FFFFFFF), EReadError) << "a damaged length fails, it does not allocate";
}

// ---- positioning -------------------------------------------------------------

TEST(StreamSeek, OriginsOldAndNew)
{
    struct Case {
        int64_t start, offset;
        int origin;   // word form; the enum form is checked alongside
        int64_t expected;
    };
    // Ten bytes with the position at 5. From the beginning, +3 gives 3. From the current position,
    // +3 gives 8 and -2 gives 3. From the end, -4 gives 6 and +4 gives 14, which lies past the
    // end.
    const Case cases[] = {
        {5, 3, soFromBeginning, 3}, {5, 3, soFromCurrent, 8}, {5, -2, soFromCurrent, 3},
        {5, 0, soFromEnd, 10},      {5, -4, soFromEnd, 6},     {5, 4, soFromEnd, 14},
    };
    for (const Case& c : cases) {
        TMemoryStream a, b;
        a.WriteString("0123456789");
        b.WriteString("0123456789");
        a.SetPosition(c.start);
        b.SetPosition(c.start);
        EXPECT_EQ(a.Seek(c.offset, c.origin), c.expected);
        // The same integer cast to TSeekOrigin must select the same origin as the word form.
        EXPECT_EQ(b.Seek(c.offset, TSeekOrigin(c.origin)), c.expected);
        EXPECT_EQ(a.Position(), c.expected);
        EXPECT_EQ(a.Size(), 10) << "seeking never changes the size";
    }
    TMemoryStream ms;
    // An origin value outside the known ones raises EStreamError.
    EXPECT_THROW(ms.Seek(0, 7), EStreamError);
}

TEST(StreamSeek, WritingPastTheEndFillsTheGapWithZeros)
{
    TMemoryStream ms;
    ms.WriteString("ab");
    // From the end of a two-byte stream, 2 moves the position to 4. The next write zero-fills
    // bytes 2 and 3 before storing 'z' at index 4.
    ms.Seek(2, soFromEnd);
    ms.WriteByte('z');
    EXPECT_EQ(Hex(Bytes(ms)), "61 62 00 00 7A");
    char c;
    ms.SetPosition(100);
    // Reading from a position beyond the end returns 0 bytes instead of raising.
    EXPECT_EQ(ms.Read(&c, 1), 0);
    ms.SetPosition(-1);
    // A negative position makes writes fail with EWriteError, and the size stays 5.
    EXPECT_THROW(ms.WriteByte(1), EWriteError);
    EXPECT_EQ(ms.Size(), 5);
}

TEST(StreamSeek, PositionsBeyondWhatMemoryHoldsRaiseAndKeepTheData)
{
    // A damaged offset can send a stream to the far end of 64 bits; the sum
    // must not wrap and the write must fail cleanly with the data intact.
    const int64_t top = std::numeric_limits<int64_t>::max();
    TMemoryStream ms;
    ms.WriteString("abc");
    // Seeks only compute positions, so offsets near the 64-bit limit are accepted without
    // allocating anything. Adding the minimum to the current maximum gives -1 without overflow.
    EXPECT_EQ(ms.Seek(top - 1, soBeginning), top - 1);
    EXPECT_EQ(ms.Seek(top, soCurrent), top);
    EXPECT_EQ(ms.Seek(std::numeric_limits<int64_t>::min(), soCurrent), -1);
    ms.SetPosition(top - 1);
    // Writing two bytes at top-1 would need a buffer of top+1 bytes. The write raises
    // EOutOfMemory, and the three bytes stay readable.
    EXPECT_THROW(ms.WriteString("xy"), EOutOfMemory);
    EXPECT_THROW(ms.SetSize(top), EOutOfMemory);
    EXPECT_EQ(ms.Size(), 3);
    ms.SetPosition(0);
    EXPECT_EQ(ms.ReadString(3), "abc");

    // TStringStream must likewise keep its text when a huge SetSize is refused.
    TStringStream ss("abc");
    EXPECT_THROW(ss.SetSize(top), EOutOfMemory);
    EXPECT_EQ(ss.DataString(), "abc");
}

// ---- memory streams --------------------------------------------------------------

TEST(MemoryStream, SizeCapacityAndClear)
{
    TMemoryStream ms;
    // A new memory stream has no buffer at all until something sizes it.
    EXPECT_EQ(ms.Memory(), nullptr);
    ms.SetSize(10);
    EXPECT_EQ(ms.Size(), 10);
    EXPECT_GE(ms.Capacity(), 10);
    EXPECT_EQ(Hex(Bytes(ms)), "00 00 00 00 00 00 00 00 00 00");
    ms.SetPosition(8);
    // Shrinking the size below the position pulls the position back, here from 8 to 4.
    ms.SetSize(4);
    EXPECT_EQ(ms.Position(), 4) << "position follows a shrinking size";
    ms.SetCapacity(100000);
    EXPECT_EQ(ms.Capacity(), 100000);
    // A capacity request below the size is raised to the size, here 4.
    ms.SetCapacity(1);
    EXPECT_EQ(ms.Capacity(), 4) << "capacity never drops below the size";
    EXPECT_THROW(ms.SetSize(-1), EStreamError);
    // Clear releases the buffer, so the capacity drops to 0 along with the size and position.
    ms.Clear();
    EXPECT_EQ(ms.Size(), 0);
    EXPECT_EQ(ms.Position(), 0);
    EXPECT_EQ(ms.Capacity(), 0);
}

TEST(MemoryStream, LoadFromStreamTakesTheWholeSourceAndSaveToStreamWritesAll)
{
    TStringStream src("hello world");
    src.SetPosition(6);
    TMemoryStream ms;
    ms.WriteString("old contents that are longer");
    // The source's position of 6 and the old, longer contents are both disregarded. All eleven
    // source bytes replace the contents, and the position is rewound to 0.
    ms.LoadFromStream(&src);
    EXPECT_EQ(Bytes(ms), "hello world");
    EXPECT_EQ(ms.Position(), 0);

    TStringStream dst(">");
    dst.Seek(0, soEnd);
    // SaveToStream writes from the destination's current position, which here is after the '>'
    // placed by seeking to the end.
    ms.SaveToStream(&dst);
    EXPECT_EQ(dst.DataString(), ">hello world");
}

TEST(MemoryStream, FailedLoadLeavesContentsAlone)
{
    // A source that claims more bytes than it delivers.
    class TShortStream : public TStringStream {
    public:
        using TStringStream::TStringStream;
        // Claims 100 bytes while holding only three, so a load that trusts Size() runs short
        // partway through.
        int64_t Size() override { return 100; }
    };
    TShortStream src("abc");
    TMemoryStream ms;
    ms.WriteString("keep");
    EXPECT_THROW(ms.LoadFromStream(&src), EReadError);
    // The failed load must leave the earlier contents exactly as they were, neither replaced nor
    // truncated.
    EXPECT_EQ(Bytes(ms), "keep");
}

// ---- copying -------------------------------------------------------------------

TEST(StreamCopy, CountZeroCopiesTheWholeSourceFromItsStart)
{
    TStringStream src("0123456789");
    src.SetPosition(7);
    TMemoryStream dst;
    // Count 0 rewinds the source and copies everything; the source then sits at its end, 10.
    EXPECT_EQ(dst.CopyFrom(&src, 0), 10);
    EXPECT_EQ(Bytes(dst), "0123456789");
    EXPECT_EQ(src.Position(), 10);

    src.SetPosition(3);
    TMemoryStream part;
    // A positive count copies from the current position, moving it from 3 to 7.
    EXPECT_EQ(part.CopyFrom(&src, 4), 4);
    EXPECT_EQ(Bytes(part), "3456");
    EXPECT_EQ(src.Position(), 7);

    EXPECT_THROW(part.CopyFrom(&src, 4), EReadError) << "only 3 bytes left";
    // A request for 4 bytes with fewer left raises rather than copying what remains; a negative
    // count copies nothing and returns 0.
    EXPECT_EQ(part.CopyFrom(&src, -1), 0);
}

TEST(StreamCopy, LargeCopiesGoThroughInPieces)
{
    TMemoryStream src;
    std::string big(200000, '\0');
    // i*7 + i/251 produces bytes with no short repeating period, so data copied at a wrong offset
    // would not match the source.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
    src.WriteString(big);
    TMemoryStream dst;
    EXPECT_EQ(dst.CopyFrom(&src, 0), 200000);
    EXPECT_EQ(Bytes(dst), big);
}

// ---- string streams ----------------------------------------------------------------

TEST(StringStream, ReadsWritesAndStaysInsideTheString)
{
    TStringStream ss("abcdef");
    EXPECT_EQ(ss.Size(), 6);
    EXPECT_EQ(ss.ReadString(4), "abcd");
    EXPECT_EQ(ss.ReadString(10), "ef") << "a short read at the end is no error";
    EXPECT_EQ(ss.ReadString(1), "");
    ss.SetPosition(2);
    ss.WriteString("XY");
    EXPECT_EQ(ss.DataString(), "abXYef") << "writing in the middle overwrites, keeps the rest";
    ss.WriteString("1234");
    EXPECT_EQ(ss.DataString(), "abXY1234");
    // A string stream clamps seeks to its string: 100 from the beginning stops at the size, 8, and
    // -100 from the current position stops at 0. A memory stream, by contrast, allows positions
    // past its end.
    EXPECT_EQ(ss.Seek(100, soBeginning), 8);
    EXPECT_EQ(ss.Seek(-100, soCurrent), 0);
    // SetSize truncates the underlying string itself.
    ss.SetSize(3);
    EXPECT_EQ(ss.DataString(), "abX");
    // The typed reads of the base class still raise at the end.
    TStream& base = ss;
    base.SetPosition(2);
    // Only one of the three bytes is left, so the base class's typed ReadWord raises even though
    // the string stream's own Read allows short reads.
    EXPECT_THROW(base.ReadWord(), EReadError);
}

// ---- file streams -------------------------------------------------------------------

TEST_F(FileStreamTest, CreateWriteReopenAndRead)
{
    const std::string name = Path("data.bin");
    {
        // fmCreate creates or truncates the file, and FileName reports the name exactly as it was
        // passed.
        TFileStream f(name, fmCreate);
        EXPECT_EQ(f.FileName(), name);
        f.WriteInt32(0x01020304);
        f.WriteString("学员");
        // Four bytes of integer plus six bytes of UTF-8 text make a size of 10.
        EXPECT_EQ(f.Size(), 10);
    }
    // substr(0, 11) keeps the first four hex pairs with the three spaces between them.
    EXPECT_EQ(Hex(ReadAll(name)).substr(0, 11), "04 03 02 01");
    {
        TFileStream f(name, fmOpenReadWrite);
        EXPECT_EQ(f.ReadInt32(), 0x01020304);
        EXPECT_EQ(f.ReadString(6), "学员");
        f.Seek(0, soBeginning);
        f.WriteByte(0xFF);
        // The first byte is overwritten with FF, then the file is cut to two bytes. That leaves FF
        // and 03, the second byte of the little-endian integer.
        f.SetSize(2);
        EXPECT_EQ(f.Size(), 2);
    }
    EXPECT_EQ(Hex(ReadAll(name)), "FF 03");
    {
        TFileStream f(name, fmCreate);   // truncates
        EXPECT_EQ(f.Size(), 0);
    }
    EXPECT_EQ(ReadAll(name), "");
}

TEST_F(FileStreamTest, ReadOnlyStreamRefusesWrites)
{
    const std::string name = Path("ro.txt");
    WriteAll(name, "abc");
    TFileStream f(name, fmOpenRead);
    // Write on a read-only stream reports 0 bytes, and the typed WriteByte turns that short write
    // into EWriteError.
    EXPECT_EQ(f.Write("x", 1), 0);
    EXPECT_THROW(f.WriteByte('x'), EWriteError);
    EXPECT_EQ(ReadAll(name), "abc");
}

TEST_F(FileStreamTest, OpenAndCreateErrorsNameTheFileAndTheReason)
{
    const std::string missing = Path("missing.dat");
    try {
        TFileStream f(missing, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        // The message quotes the path and appends the system's reason text. An open failure is
        // EFOpenError and a create failure is EFCreateError; both give the same not-found reason
        // here.
        EXPECT_EQ(e.Message(), "无法打开文件 \"" + missing + "\"。系统找不到指定的文件。");
    }
    const std::string noDir = Path("no/such/dir.dat");
    try {
        TFileStream f(noDir, fmCreate);
        FAIL() << "created in a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "无法创建文件 \"" + noDir + "\"。系统找不到指定的文件。");
    }
    // Opening a directory as a file is also an EFOpenError.
    EXPECT_THROW(TFileStream(Dir, fmOpenRead), EFOpenError) << "a folder is not a file";
}

TEST_F(FileStreamTest, BackslashesInPathsAreFolderSeparators)
{
    WriteAll(Path("win.txt"), "ok");
    // The folder part uses '/' and the file part a backslash. The stream still opens the file, and
    // FileName keeps the text exactly as given.
    std::string name = Dir + "\\win.txt";
    TFileStream f(name, fmOpenRead);
    EXPECT_EQ(f.ReadString(2), "ok");
    EXPECT_EQ(f.FileName(), name);
}

TEST_F(FileStreamTest, ShareModes)
{
    struct Case {
        uint16_t first, second;
        bool secondOpens;
    };
    // The first mode is held while the second is tried. A holder that denies writing refuses any
    // later writer, fmCreate included, and also a later exclusive request. An exclusive holder
    // refuses everything. A plain mode with no share flags locks nothing, and a later exclusive
    // open succeeds after a deny-none holder.
    const Case cases[] = {
        {fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true},
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
        {fmOpenRead | fmShareDenyWrite, fmOpenWrite | fmShareDenyNone, false},
        {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite, false},
        {fmOpenRead | fmShareDenyWrite, fmCreate, false},
        {fmOpenReadWrite | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
        {fmOpenReadWrite | fmShareExclusive, fmOpenRead, false},
        {fmOpenRead | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
        {fmOpenRead | fmShareDenyNone, fmOpenRead | fmShareExclusive, true},
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareExclusive, false},
        {fmOpenRead, fmOpenReadWrite, true},   // compatibility mode locks nothing
    };
    const std::string name = Path("shared.dat");
    for (const Case& c : cases) {
        // The file is rewritten before each case so that no case depends on the one before.
        WriteAll(name, "content");
        auto first = std::make_unique<TFileStream>(name, c.first);
        bool opened = true;
        try {
            TFileStream second(name, c.second);
        } catch (const EStreamError& e) {
            opened = false;
            // A refusal must be reported with the sharing-violation text somewhere in the message.
            EXPECT_NE(std::string(e.what()).find("另一个程序正在使用此文件"), std::string::npos) << e.what();
        }
        EXPECT_EQ(opened, c.secondOpens) << std::hex << c.first << " then " << c.second;
        EXPECT_EQ(ReadAll(name), "content") << "a refused create truncates nothing";
        first.reset();
        // Once the first stream is closed, the second mode must open, so a lock never outlives its
        // stream.
        TFileStream again(name, c.second);   // free once the first is closed
    }
}

TEST_F(FileStreamTest, MemoryStreamFileRoundTrip)
{
    TMemoryStream ms;
    ms.WriteString("line 1\r\n");
    ms.WriteDouble(2.5);
    const std::string name = Path("mem.bin");
    ms.SaveToFile(name);
    TMemoryStream back;
    // LoadFromFile must reproduce the saved bytes exactly, the CR LF included.
    back.LoadFromFile(name);
    EXPECT_EQ(Bytes(back), Bytes(ms));
    EXPECT_THROW(back.LoadFromFile(Path("nope")), EFOpenError);
    EXPECT_EQ(Bytes(back), Bytes(ms)) << "a failed load keeps the contents";
}

TEST(HandleStream, WrapsADescriptorWithoutClosingIt)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        // The stream writes two bytes into the pipe. Leaving the block destroys the stream, and
        // the descriptor must survive that.
        THandleStream w(fds[1]);
        w.WriteWord(0x4142);
    }
    {
        THandleStream r(fds[0]);
        // The pipe buffer already holds the two bytes, so the read completes without a second
        // thread.
        EXPECT_EQ(r.ReadWord(), 0x4142);
    }
    EXPECT_EQ(::close(fds[0]), 0) << "the stream left the descriptor open";
    EXPECT_EQ(::close(fds[1]), 0);
}

// ---- whole-file saves ------------------------------------------------------------

TEST_F(FileStreamTest, SavesReplaceTheFileWholeOrLeaveItAsItWas)
{
    const std::string big(200000, 'x');
    // Four ways of saving a whole file, each put through the same three situations.
    struct Writer {
        const char* Name;
        std::function<void(const std::string& file, const std::string& text)> Save;
    } writers[] = {
        {"string list", [](const std::string& file, const std::string& text) {
             TStringList sl;
             sl.SetText(text);
             sl.SaveToFile(file);
         }},
        {"memory stream", [](const std::string& file, const std::string& text) {
             TMemoryStream ms;
             ms.WriteString(text);
             ms.SaveToFile(file);
         }},
        {"ini file", [](const std::string& file, const std::string& text) {
             TMemIniFile ini(file);
             ini.WriteString("s", "k", text);
             ini.UpdateFile();
         }},
        {"helper", [](const std::string& file, const std::string& text) { SaveFileWhole(file, text); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.Name);
        const std::string name = Path("target.txt");
        WriteAll(name, "old");
        // An unusual mode lets the later check tell a replaced file that kept its rights from a
        // freshly created one.
        chmod(name.c_str(), 0640);

        // The disk fills up halfway through: the old file stays whole.
        EXPECT_THROW(WithFileSizeLimit(4096, [&] { w.Save(name, big); }), Exception);
        EXPECT_EQ(ReadAll(name), "old");

        // Another stream keeps writers out: the file is not touched.
        {
            TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
            // A stream that denies writing must make the save fail before the target changes.
            EXPECT_THROW(w.Save(name, "new"), Exception);
        }
        EXPECT_EQ(ReadAll(name), "old");

        // A save that works replaces the file and keeps its rights.
        w.Save(name, "new");
        // find is used rather than equality because the list adds a line break and the ini file
        // adds a section and key around the value.
        EXPECT_NE(ReadAll(name).find("new"), std::string::npos);
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);

        // No scratch file is left behind, whatever happened.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(Dir)) left.push_back(e.path().filename());
        // Only target.txt may remain, so any scratch file used has been removed after the success
        // and after both failures.
        EXPECT_EQ(left, std::vector<std::string>{"target.txt"});
        // Removing the file makes the next writer's WriteAll create a new file.
        fs::remove(name);
    }
}

TEST_F(FileStreamTest, WholeSaveRaisesWhatTheWriterRaisesAndKeepsTheOldFile)
{
    const std::string name = Path("w.bin");
    WriteAll(name, "old");
    // The callback gets the stream, writes part of the data, then throws. SaveFileWhole passes
    // that same EWriteError on and keeps the old contents.
    EXPECT_THROW(SaveFileWhole(name, [](TStream* s) {
                     s->WriteString("half");
                     throw EWriteError("Stream write error");
                 }),
                 EWriteError);
    EXPECT_EQ(ReadAll(name), "old");
    // A single entry in the folder means no scratch file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
    // A new file gets the usual rights; a folder or a missing folder is refused.
    SaveFileWhole(Path("new.bin"), std::string("abc"));
    EXPECT_EQ(ReadAll(Path("new.bin")), "abc");
    try {
        // Saving onto a directory raises EFCreateError naming the directory's path.
        SaveFileWhole(Dir, std::string("abc"));
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("无法创建文件 \"" + Dir + "\""), std::string::npos);
    }
    EXPECT_THROW(SaveFileWhole(Path("no/such/dir.bin"), std::string("abc")), EFCreateError);
}
