// INI files: the platform's rules (case-insensitive names, first match wins,
// ';' comments, any line end), byte-exact values, GBK on disk, raw access,
// write-through and broken files.
#include "IniFiles.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a fresh folder from mkdtemp with File as cfg.ini inside it, and TearDown deletes
// the whole folder. Write and Read move exact bytes in binary mode, so line ends on disk are
// checked as they really are.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the template has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/qz-ini-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = std::string(tmpl) + "/";
        File = Dir + "cfg.ini";
    }
    // The path is put inside single quotes for the shell, and the name that mkdtemp makes has no
    // quote in it.
    void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }
    // The temporary stream flushes and closes at the end of the statement, so the bytes are on
    // disk before the next line runs.
    void Write(const std::string& bytes) { std::ofstream(File, std::ios::binary) << bytes; }
    std::string Read()
    {
        std::ifstream f(File, std::ios::binary);
        // If the file is missing the stream fails at once and this returns an empty string.
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string Dir, File;
};

TEST_F(IniTest, ReadsThePlatformsRules)
{
    // The input mixes LF, CRLF and a lone CR as line ends. It also has a second "server" that
    // differs only in case, a commented key, a line with no '=', an empty value, and a later
    // "[db]" header that folds to the same section name.
    Write("; leading comment\n"
          "[DB]\r\n"
          "Server=srv1\r\n"
          "  Port = 1433\n"
          "server=second\r"
          ";Server=commented\n"
          "noequals\n"
          "Empty=\n"
          "[db]\n"
          "Server=other section\n"
          "[Login]\n"
          "LastId=7\n");
    TIniFile ini(File);
    EXPECT_EQ(ini.ReadString("db", "SERVER", "x"), "srv1");          // names ignore case, first wins
    // The key's surrounding blanks are trimmed, so "  Port " matches "Port", but the value keeps
    // the blank that follows '='. ReadInteger still parses it as 1433.
    EXPECT_EQ(ini.ReadString("DB", "Port", "x"), " 1433");           // value as it stands
    EXPECT_EQ(ini.ReadInteger("db", "port", 0), 1433);
    EXPECT_EQ(ini.ReadString("DB", "Empty", "x"), "");                // present but empty
    // A line without '=' is not a key, so the default comes back.
    EXPECT_EQ(ini.ReadString("DB", "noequals", "def"), "def");
    EXPECT_EQ(ini.ReadString("DB", ";Server", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nope", "Server", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("login", "lastid", 0), 7);
    EXPECT_TRUE(ini.SectionExists("LOGIN"));
    EXPECT_FALSE(ini.SectionExists("publish"));
    EXPECT_TRUE(ini.ValueExists("db", "empty"));
    EXPECT_FALSE(ini.ValueExists("db", "missing"));

    TStringList keys;
    ini.ReadSection("db", keys);
    EXPECT_EQ(keys.Text(), "Server\r\nPort\r\nEmpty\r\n");   // duplicates once, file order
    ini.ReadSections(keys);
    // Section names are listed once, spelled as they first appear in the file, so "db" folds into
    // "DB".
    EXPECT_EQ(keys.Text(), "DB\r\nLogin\r\n");
    ini.ReadSectionValues("db", keys);
    // Four name=value lines against the three keys from ReadSection, so this call keeps
    // duplicates. Element 1 is the raw line, with the value's leading blank.
    EXPECT_EQ(keys.Count(), 4);
    EXPECT_EQ(keys[1], "Port= 1433");
}

TEST_F(IniTest, ScrambledValuesRoundTripByteForByte)
{
    // Values that begin or end with blanks or quotes, and arbitrary bytes
    // other than CR, LF and NUL, read back exactly as written.
    std::string odd;
    // odd holds every byte from 1 to 255 except CR and LF, which is 253 bytes. Starting the loop
    // at 1 leaves NUL out.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') odd += char(b);
    // Each value is a form that a plain INI reader could trim or misread: blanks at either end,
    // quotes, '=', ';', brackets, a tab, or nothing at all.
    const std::string values[] = {" lead", "trail  ", "\"quoted\"", "'single'", "=eq=", ";semi",
                                  "[x]", "\t", "", "\xFF\x80\x81", odd};
    {
        // The writer is in its own scope so it is destroyed before a second object reads the file
        // back.
        TIniFile ini(File);
        int i = 0;
        for (const auto& v : values) ini.WriteStringRaw("db", "K" + std::to_string(i++), v);
    }
    TIniFile again(File);
    int i = 0;
    // Streaming i reports the number one past the failing key, because i was already incremented
    // inside the call.
    for (const auto& v : values) EXPECT_EQ(again.ReadStringRaw("db", "K" + std::to_string(i++), "?"), v) << i;
    // TMemIniFile loads the same file and must decode raw values the same way TIniFile does.
    TMemIniFile mem(File);
    EXPECT_EQ(mem.ReadStringRaw("db", "K0", "?"), " lead");
    EXPECT_EQ(mem.ReadStringRaw("db", "K10", "?"), odd);
}

TEST_F(IniTest, TextIsGbkOnDisk)
{
    {
        TIniFile ini(File);
        ini.WriteString("公司", "名称", "恒岳驾校");
    }
    // The API takes UTF-8, but the file holds GBK bytes with CRLF line ends.
    EXPECT_EQ(Read(), Utf8ToGbk("[公司]\r\n名称=恒岳驾校\r\n"));
    TIniFile ini(File);
    EXPECT_EQ(ini.ReadString("公司", "名称", ""), "恒岳驾校");
    // ReadStringRaw skips the conversion and returns the GBK bytes as they are on disk.
    EXPECT_EQ(ini.ReadStringRaw("公司", "名称", ""), Utf8ToGbk("恒岳驾校"));
}

TEST_F(IniTest, NameFoldingDoesNotTouchGbkTrailBytes)
{
    // 丄 is 81 41 and 乤 is 81 61: the second bytes look like 'A' and 'a'.
    TIniFile ini(File);
    ini.WriteString("s", "丄", "one");
    ini.WriteString("s", "乤", "two");
    EXPECT_EQ(ini.ReadString("s", "丄", ""), "one");
    // The section name is given in another case, so case folding still applies to the ASCII bytes
    // around the multibyte names.
    EXPECT_EQ(ini.ReadString("S", "乤", ""), "two");
    // 盷 (B1 5D) and 誡 (D5 5D) end in the byte of ']': still whole names.
    ini.WriteString("盷", "誡", "three");
    // A second object rereads the file, which shows the value was written through and parses back.
    TIniFile again(File);
    EXPECT_EQ(again.ReadString("盷", "誡", ""), "three");
    EXPECT_TRUE(again.SectionExists("盷"));
    // A section named only by the lead byte does not exist, so the header was not split at the
    // trail byte.
    EXPECT_FALSE(again.SectionExists(GbkToUtf8("\xB1")));
}

TEST_F(IniTest, WritesKeepTheRestOfTheFile)
{
    // The source file uses LF only, but after a write every line ends in CRLF.
    Write("; settings\n[db]\nServer = old\n\n[Login]\nLastId=1\n");
    TIniFile ini(File);
    // The part before '=' keeps its spelling and blank ("Server "), while the old value and its
    // leading blank are replaced, which gives "Server =new".
    ini.WriteString("DB", "server", "new");   // keeps the key as written
    // The new key goes after the section's last key line, ahead of the blank line that separates
    // sections.
    ini.WriteString("db", "Port", "1433");    // after the last line of the section
    ini.WriteInteger("publish", "Kind", 2);   // new section at the end
    EXPECT_EQ(Read(),
              "; settings\r\n[db]\r\nServer =new\r\nPort=1433\r\n\r\n[Login]\r\nLastId=1\r\n"
              "[publish]\r\nKind=2\r\n");
    ini.DeleteKey("db", "port");
    ini.EraseSection("LOGIN");
    // DeleteKey and EraseSection fold case. Erasing removes the header and its keys, but the blank
    // line before "[publish]" stays.
    EXPECT_EQ(Read(), "; settings\r\n[db]\r\nServer =new\r\n\r\n[publish]\r\nKind=2\r\n");
    ini.DeleteKey("nope", "x");   // nothing to do
    ini.EraseSection("nope");
}

TEST_F(IniTest, IniFileSeesOtherWritersAndWritesThrough)
{
    // Both objects read from disk each time and keep no cache, so each one sees the other's writes
    // at once.
    TIniFile a(File), b(File);
    a.WriteString("s", "k", "1");
    EXPECT_EQ(b.ReadString("s", "k", ""), "1");
    b.WriteString("s", "k", "2");
    EXPECT_EQ(a.ReadString("s", "k", ""), "2");
    // The file is rewritten with LF ends outside either object, and the next read picks it up.
    Write("[s]\nk=3\n");   // replaced behind their backs
    EXPECT_EQ(a.ReadString("s", "k", ""), "3");
}

TEST_F(IniTest, MemIniFileWritesOnlyOnUpdate)
{
    // TMemIniFile loads the file when it is built, and later writes stay in memory.
    Write("[s]\nk=1\n");
    TMemIniFile mem(File);
    mem.WriteString("s", "k", "2");
    mem.WriteBool("s", "flag", true);
    EXPECT_EQ(Read(), "[s]\nk=1\n");
    mem.UpdateFile();
    // UpdateFile rewrites the whole file with CRLF ends, and WriteBool(true) is stored as "1".
    EXPECT_EQ(Read(), "[s]\r\nk=2\r\nflag=1\r\n");

    TStringList lines;
    mem.GetStrings(lines);
    EXPECT_EQ(lines.Text(), "[s]\r\nk=2\r\nflag=1\r\n");
    // SetStrings replaces all the contents, so the old section "s" is gone afterwards.
    lines.SetStrings({"[a]", "x=1"});
    mem.SetStrings(lines);
    EXPECT_FALSE(mem.SectionExists("s"));
    EXPECT_EQ(mem.ReadInteger("a", "x", 0), 1);
}

TEST_F(IniTest, NumbersAndBooleans)
{
    Write("[n]\na=42\nb=0x1F\nc=$ff\nd=-7\ne=12abc\nf=\ng=$FFFFFFFF\nh=99999999999\n"
          "t=1\nz=0\nw=yes\nx= 3.5\ny=1e3\nbad=1,5\nk=-$80000000\nm=-$FFFFFFFF\n"
          "lo=-2147483648\nlo1=-2147483649\nsp= 12 \n");
    TIniFile ini(File);
    // "0x" and "$" both mark hex. Trailing junk, an empty value, a missing key and values beyond
    // 32 bits give the default. Surrounding blanks (" 12 ") are accepted. -2147483648 fits but
    // -2147483649 does not.
    struct Case { const char* key; int expected; } ints[] = {
        {"a", 42}, {"b", 31}, {"c", 255}, {"d", -7}, {"e", -1}, {"f", -1}, {"g", -1}, {"h", -1}, {"none", -1},
        // The negated smallest integer is out of range like any other value.
        {"k", -1}, {"m", 1}, {"lo", -2147483647 - 1}, {"lo1", -1}, {"sp", 12},
    };
    for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("n", c.key, -1), c.expected) << c.key;
    // Only a number decides a boolean: "1" and "42" are true and "0" is false. "yes" returns
    // whichever default is passed, as the two calls on "w" show.
    EXPECT_TRUE(ini.ReadBool("n", "t", false));
    EXPECT_FALSE(ini.ReadBool("n", "z", true));
    EXPECT_TRUE(ini.ReadBool("n", "w", true));    // not a number: the default
    EXPECT_FALSE(ini.ReadBool("n", "w", false));
    EXPECT_TRUE(ini.ReadBool("n", "a", false));   // any non-zero number
    // A leading blank and an exponent ("1e3" gives 1000) are accepted, while "1,5" is rejected and
    // gives the default.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "x", 0), 3.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "y", 0), 1000);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "bad", -2), -2);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "none", -3), -3);
    ini.WriteFloat("n", "x", 0.1);
    // The float is written in its shortest form, "0.1", not the full binary expansion.
    EXPECT_EQ(ini.ReadString("n", "x", ""), "0.1");
    // The smallest int survives a round trip through text even though its negation overflows.
    ini.WriteInteger("n", "a", -2147483647 - 1);
    EXPECT_EQ(ini.ReadInteger("n", "a", 0), -2147483647 - 1);
}

TEST_F(IniTest, DatesInTheProgramsFormats)
{
    // FormatSettings is global, so it is saved here and restored at the end to keep other tests
    // unaffected. Only EXPECT checks come in between, so the restore always runs.
    TFormatSettings saved = FormatSettings;
    // This sets the formats that dates are read and written in: year-month-day, and 24-hour time
    // with seconds.
    ApplyProgramDateFormats();
    Write("[d]\nday=2026-03-01\nstamp=2026-03-01 08:30:00\nbad=2026-02-30\nt=08:30:00\n");
    TIniFile ini(File);
    EXPECT_DOUBLE_EQ(ini.ReadDate("d", "day", 0), EncodeDate(2026, 3, 1));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("d", "stamp", 0), EncodeDate(2026, 3, 1) + EncodeTime(8, 30, 0, 0));
    EXPECT_DOUBLE_EQ(ini.ReadTime("d", "t", 0), EncodeTime(8, 30, 0, 0));
    // A day past the month's end gives the default rather than a date rolled into the next month.
    EXPECT_DOUBLE_EQ(ini.ReadDate("d", "bad", -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadDate("d", "none", -1), -1);
    ini.WriteDate("d", "w", EncodeDate(2025, 12, 31));
    EXPECT_EQ(ini.ReadString("d", "w", ""), "2025-12-31");
    // WriteDateTime overwrites "w", joining date and time with one space.
    ini.WriteDateTime("d", "w", EncodeDate(2025, 12, 31) + EncodeTime(23, 59, 58, 0));
    EXPECT_EQ(ini.ReadString("d", "w", ""), "2025-12-31 23:59:58");
    FormatSettings = saved;
}

TEST_F(IniTest, RefusesWhatALineCannotHold)
{
    TIniFile ini(File);
    ini.WriteString("s", "k", "kept");
    std::string before = Read();
    // CR or LF in a value, NUL in a raw value, '=' in a key, an empty key, ']' in a section name
    // and an empty section name are each rejected with EIniFileException.
    EXPECT_THROW(ini.WriteString("s", "k", "two\r\nlines"), EIniFileException);
    EXPECT_THROW(ini.WriteStringRaw("s", "k", std::string("a\0b", 3)), EIniFileException);
    EXPECT_THROW(ini.WriteString("s", "a=b", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("s", "", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("a]b", "k", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("", "k", "v"), EIniFileException);
    // The throws leave the file byte-for-byte unchanged, and the stored value unchanged too.
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "kept");
}

TEST_F(IniTest, UnwritableFileRaisesAndLeavesNoDebris)
{
    // The parent folder does not exist, and TIniFile does not create it.
    TIniFile ini(Dir + "missing-folder/cfg.ini");
    try {
        ini.WriteString("s", "k", "v");
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        // The message is a fixed prefix followed by the path exactly as it was given.
        EXPECT_EQ(e.Message(), "无法写入 " + Dir + "missing-folder/cfg.ini");
    }
    EXPECT_FALSE(DirectoryExists(Dir + "missing-folder"));
    // The failed change is not kept in memory either.
    EXPECT_EQ(ini.ReadString("s", "k", "def"), "def");
    EXPECT_FALSE(ini.SectionExists("s"));
}

TEST_F(IniTest, BrokenFilesReadWithoutCrashing)
{
    std::string junk;
    // i*7919 mod 256 with an odd multiplier visits all 256 byte values in each run of 256, so the
    // junk includes NUL, CR and LF.
    for (int i = 0; i < 5000; ++i) junk += char((i * 7919) % 256);
    // A 2 MiB value checks that no fixed line length cuts values short.
    std::string huge(2 * 1024 * 1024, 'x');
    // The file has an unclosed header, binary junk, an empty header "[]", a key-less "=novalue"
    // line and a lone "[" at the end.
    Write("[unclosed\nk=1\n" + junk + "\n[ok]\nbig=" + huge + "\n[]\n=novalue\n[\n");
    TIniFile ini(File);
    EXPECT_EQ(ini.ReadString("unclosed", "k", ""), "1");   // a missing ']' still names the section
    // Sizes are compared instead of contents so that a failure does not print 2 MiB.
    EXPECT_EQ(ini.ReadStringRaw("ok", "big", "").size(), huge.size());
    // This only shows that listing sections returns without crashing. The temporary list is freed
    // at the end of the statement.
    ini.ReadSections(*std::make_unique<TStringList>());
    // The file stays usable for writing.
    ini.WriteString("ok", "small", "v");
    TIniFile again(File);
    EXPECT_EQ(again.ReadString("ok", "small", ""), "v");
    EXPECT_EQ(again.ReadStringRaw("ok", "big", "").size(), huge.size());
}

TEST_F(IniTest, BackslashNamesReachTheSameFile)
{
    // The program names its file as folder + "\\cfg.ini".
    TIniFile ini(ExcludeTrailingPathDelimiter(Dir) + "\\cfg.ini");
    ini.WriteString("Login", "LastLoginId", "3");
    EXPECT_EQ(Read(), "[Login]\r\nLastLoginId=3\r\n");
    EXPECT_EQ(ini.ReadString("login", "lastloginid", ""), "3");
}

TEST_F(IniTest, MissingFileReadsAsEmpty)
{
    // none.ini is never created, and every read falls back to defaults or empty results.
    TIniFile ini(Dir + "none.ini");
    EXPECT_EQ(ini.ReadString("s", "k", "def"), "def");
    EXPECT_FALSE(ini.SectionExists("s"));
    TStringList l;
    ini.ReadSections(l);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_FALSE(FileExists(Dir + "none.ini"));   // reading creates nothing
}

} // namespace
