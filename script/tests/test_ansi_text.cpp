// Script strings are 8-bit GBK text: lengths, positions, cuts, indexes,
// Ord, Chr and Format count bytes (a Chinese character is two), in every
// language; Format's arguments are 32-bit integers and short strings.
#include "CollationCases.h"
#include "script_test_util.h"

namespace {

// One row of the table: an expression evaluated with S, Wide and Fives bound, and the exact text
// VarToStr makes of its result.
struct TextCase {
    const char* Expression;
    const char* Result;
};

// Lets gtest name a failing row by its expression rather than by a dump of the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Expression; }

class AnsiText : public ::testing::TestWithParam<TextCase> {};

// Each row gets a new TfsScript with the three variables added before Evaluate, so no row sees
// what another row left behind.
TEST_P(AnsiText, Evaluate)
{
    // Called here, and in every test, so the engine and the program's date formats are in place
    // whichever test gtest runs first.
    EnsureEngine();
    TfsScript s(nullptr);
    // S is eight two-byte characters, 16 bytes, so each character starts at an odd position:
    // Copy(S, 9, 4) takes bytes 9 to 12, the fifth and sixth characters.
    s.AddVariable("S", "String", Variant(std::string("恒岳驾校管理系统")));
    std::string wide;
    // Wide is 200 characters, 400 bytes, longer than Format's 255-byte cut; because 255 is odd,
    // the cut ends on a lone lead byte, so Copy(..., 251, 5) gives bytes 251 to 255: two whole
    // characters and a '?'.
    for (int i = 0; i < 200; ++i) wide += "中";
    s.AddVariable("Wide", "String", Variant(wide));
    // Fives is 300 one-byte characters, so its cut to 255 splits no character.
    s.AddVariable("Fives", "String", Variant(std::string(300, '5')));
    // VarToStr turns every result into text, so numbers and Booleans are compared as "16" or
    // "True".
    EXPECT_EQ(VarToStr(s.Evaluate(GetParam().Expression)), GetParam().Result);
}

// Rows are named by index because the expressions hold characters gtest does not accept in a test
// name. Some traced rows: Copy(S, 0, 2) reads from byte 1, and Copy(S, 15, 10) stops at byte 16.
// Chr(321) gives 'A' because 321 - 256 = 65. In '[%.3s]' the cut lead byte takes the ']' after it
// as its trail, so no bracket shows; in '(%.3s)' the ')' does not pair and the lone byte shows as
// '?'. '%u' and '%x' of -1 show the 32 bits, while 9999999999 does not fit 32 bits and prints
// whole.
INSTANTIATE_TEST_SUITE_P(
    Table, AnsiText,
    ::testing::Values(
        TextCase{"Length(S)", "16"}, TextCase{"Length('a王b')", "4"}, TextCase{"Length('')", "0"},
        TextCase{"Copy(S, 1, 4)", "恒岳"}, TextCase{"Copy(S, 9, 4)", "管理"}, TextCase{"Copy(S, 0, 2)", "恒"},
        TextCase{"Copy(S, 15, 10)", "统"}, TextCase{"Copy(S, 17, 1)", ""}, TextCase{"Copy(S, 3, 0)", ""},
        // a character cut in two leaves a byte that is no character on its own
        TextCase{"Copy(S, 2, 1)", "?"}, TextCase{"Copy(S, 1, 3)", "恒?"},
        TextCase{"Copy('ab中', 3, 1) + '1'", "?1"},
        // a lone lead byte and a byte after it that may trail it are one
        // character, as in the 8-bit text (D6 78)
        TextCase{"Copy('ab中', 3, 1) + 'x'", "謝"},
        // bytes of two halves read together as the 8-bit text reads them
        TextCase{"Copy('中文', 2, 2)", "形"},
        TextCase{"Pos('管理', S)", "9"}, TextCase{"Pos('理', '管理')", "3"}, TextCase{"Pos('x', S)", "0"},
        TextCase{"Pos('', S)", "0"}, TextCase{"Pos('A', '粤A')", "3"},
        TextCase{"Ord('中')", "214"}, TextCase{"Ord('A')", "65"}, TextCase{"VarType(Ord('A'))", "17"},
        TextCase{"VarType(Ord('中'))", "17"}, TextCase{"Ord(Copy(S, 2, 1))", "227"},
        // a Byte in arithmetic does not wrap
        TextCase{"Ord('中') + 100", "314"}, TextCase{"Chr(Ord('A') + 1)", "B"},
        TextCase{"Chr(65)", "A"}, TextCase{"Chr(321)", "A"}, TextCase{"Chr(214)", "?"},
        TextCase{"'中' > '国'", "True"},
        TextCase{"Format('[%-8s]', ['王五'])", "[王五    ]"}, TextCase{"Format('[%8s]', ['王五'])", "[    王五]"},
        TextCase{"Format('[%.4s]', ['王五六'])", "[王五]"}, TextCase{"Format('(%.3s)', ['王五六'])", "(王?)"},
        TextCase{"Format('[%.3s]', ['王五六'])", "[王蝅"},
        TextCase{"Format('收费%5d元', [42])", "收费   42元"},
        TextCase{"Format('%s同学', ['张三'])", "张三同学"},
        // string arguments are cut to 255 bytes
        TextCase{"Length(Format('%s', [Fives]))", "255"}, TextCase{"Length(Format('%s', [Wide]))", "255"},
        TextCase{"Copy(Format('%s', [Wide]), 251, 5)", "中中?"},
        // integers of 32 bits are Integer arguments
        TextCase{"Format('[%*d]', [6, 42])", "[    42]"}, TextCase{"Format('[%-*d]', [4, 7])", "[7   ]"},
        TextCase{"Format('%u %x', [-1, -1])", "4294967295 FFFFFFFF"},
        TextCase{"Format('$%x', [clBtnFace])", "$FF00000F"},
        TextCase{"Format('%d', [9999999999])", "9999999999"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Delete, Insert, SetLength and the string index change the text by bytes;
// an index outside the bytes is an error, not a crash.
TEST(AnsiText, ChangesInPlace)
{
    // Traced: Delete(s, 5, 4) drops bytes 5 to 8, and Insert puts them back. Delete(s, 16, 5)
    // removes only the last byte, leaving a lone lead byte shown as '?'. Delete at 17, past the
    // end, and at 0 leave s as it is. Insert at 0 adds in front and at 99 adds at the end.
    // SetLength(s, 3) halves the second character, and growing to 6 adds two bytes that show as
    // spaces. s[7] is the byte after three two-byte characters, and s[1] is a lone lead byte. A
    // Variant holding text is indexed by bytes the same way.
    auto r = RunScript("PascalScript",
                       "var s: String; v: Variant;\nbegin\n"
                       " s := '恒岳驾校管理系统'; Delete(s, 5, 4); ShowMessage(s);\n"
                       " Insert('驾校', s, 5); ShowMessage(s);\n"
                       " Delete(s, 16, 5); ShowMessage(s); Delete(s, 17, 1); Delete(s, 0, 2); ShowMessage(s);\n"
                       " Insert('>', s, 0); Insert('<', s, 99); ShowMessage(s);\n"
                       " s := '恒岳驾校'; SetLength(s, 4); ShowMessage(s); SetLength(s, 3); ShowMessage(s);\n"
                       " s := '王五'; SetLength(s, 6); ShowMessage('[' + s + ']');\n"
                       " s := '车号粤A12'; ShowMessage(s[7]); s[7] := 'B'; ShowMessage(s); ShowMessage(s[1]);\n"
                       " v := '学员A'; ShowMessage(v[5]);\n"
                       "end.");
    // ASSERT stops the test at a compile or run failure, so the output compare below never reads a
    // partial result; the message carries the position of the error.
    ASSERT_TRUE(r.Compiled) << r.Error << " at " << r.ErrorPos;
    ASSERT_FALSE(r.RunError) << r.Error;
    EXPECT_EQ(r.Joined(), "恒岳管理系统\n恒岳驾校管理系统\n恒岳驾校管理系?\n恒岳驾校管理系?\n>恒岳驾校管理系?<\n"
                          "恒岳\n恒?\n[王五  ]\nA\n车号粤B12\n?\nA\n");

    // A read one byte past a four-byte string and a write at index 0 must both compile and then
    // fail only at run time.
    for (const char* text : {"var s: String; begin s := '中文'; ShowMessage(s[5]); end.",
                             "var s: String; begin s := '中文'; s[0] := 'x'; end."}) {
        r = RunScript("PascalScript", text);
        ASSERT_TRUE(r.Compiled) << text << ": " << r.Error;
        EXPECT_TRUE(r.RunError) << text;
        // rfind with position 0 checks only that the message starts with this text; whatever
        // follows it is not compared.
        EXPECT_EQ(r.Error.rfind("索引越界", 0), 0u) << r.Error;
    }
}

// A format refused names the format as the script wrote it.
TEST(AnsiText, CompareTextIsTheChineseCollationAndOperatorsAreByteOrder)
{
    // The school's names sorted by a script twice: with CompareText (the
    // locale-aware order), and with the string operator (byte by byte, GBK).
    const auto& entered = CollationCases::kNamesAsEntered;
    // The highest index of the script's array, which the generated loops and VarArrayCreate all
    // use as their bound.
    const int last = int(std::size(entered)) - 1;
    // The script is built as text: Show prints each element in brackets, and Fill assigns every
    // name so each sort starts from the order as entered.
    std::string text = "var a: Variant; i, j: Integer; t: String;\n"
                       "procedure Show; var k: Integer; begin for k := 0 to " + std::to_string(last) +
                       " do ShowMessage('[' + a[k] + ']'); end;\n"
                       "procedure Fill; begin\n";
    // Fill gets one assignment per name, each name spliced in as a Pascal literal.
    for (int k = 0; k <= last; ++k) text += " a[" + std::to_string(k) + "] := '" + std::string(entered[k]) + "';\n";
    // Two bubble sorts on the same data. The inner bound last - 1 - i shrinks by one each pass,
    // since pass i has already moved the i + 1 largest to the end. The first sort swaps on
    // CompareText > 0, the second on the string operator <. Five single checks follow.
    text += "end;\nbegin a := VarArrayCreate([0, " + std::to_string(last) + "], varVariant);\n"
            " Fill; for i := 0 to " + std::to_string(last - 1) + " do for j := 0 to " + std::to_string(last - 1) + " - i do\n"
            "  if CompareText(a[j], a[j + 1]) > 0 then begin t := a[j]; a[j] := a[j + 1]; a[j + 1] := t; end;\n"
            " Show;\n"
            " Fill; for i := 0 to " + std::to_string(last - 1) + " do for j := 0 to " + std::to_string(last - 1) + " - i do\n"
            "  if a[j + 1] < a[j] then begin t := a[j]; a[j] := a[j + 1]; a[j + 1] := t; end;\n"
            " Show;\n"
            " ShowMessage(CompareText('ａｂｃ', 'ＡＢＣ')); ShowMessage(CompareText('王珺', '王琤') > 0);\n"
            " ShowMessage(CompareText('ａｂｃ', 'ABC') > 0);\n"
            " ShowMessage('ａｂｃ' = 'ＡＢＣ'); ShowMessage('王喆' < '王昊');\n"
            "end.";
    auto r = RunScript("PascalScript", text);
    ASSERT_TRUE(r.Compiled) << r.Error << " at " << r.ErrorPos;
    ASSERT_FALSE(r.RunError) << r.Error;
    // The expected text is both orders from CollationCases, then the five checks. Full-width
    // lowercase and uppercase compare equal under CompareText, giving 0, yet differ under '=',
    // giving False.
    std::string want;
    for (auto s : CollationCases::kNamesInOrder) want += "[" + std::string(s) + "]\n";
    for (auto s : CollationCases::kNamesInGbkOrder) want += "[" + std::string(s) + "]\n";
    want += "0\nTrue\nTrue\nFalse\nTrue\n";
    EXPECT_EQ(r.Joined(), want);
}

TEST(AnsiText, FormatErrorQuotesChineseFormat)
{
    // A String argument given to %d fails at run time, after the script has compiled.
    auto r = RunScript("PascalScript", "begin ShowMessage(Format('金额%d', ['x'])); end.");
    ASSERT_TRUE(r.Compiled) << r.Error;
    EXPECT_TRUE(r.RunError);
    // The argument is counted from 1 and shown with its type and its value.
    EXPECT_EQ(r.Error, "格式 '金额%d' 无效或与参数不相容: 第 1 个参数 (String x)");
}

// The receipt's amount in capitals, picked out of two-byte digits, and the
// other string routines, in each of the four languages.
TEST(AnsiText, ReceiptInFourLanguages)
{
    // The same program in each language. Capitals(1234.5) makes n = 123450 and reads its digits
    // from the right. At i = 0 the digit 0 is skipped. Then come 伍角 at i = 1, 肆元 at i = 2, 叁拾, 贰佰
    // and 壹仟. Each Copy(…, x * 2 + 1, 2) takes one two-byte character out of the digit or unit
    // string. Because i > 1 keeps zeros from 元 upward, 30008 (n = 3000800) gives 捌元, then 零拾, 零佰,
    // 零仟 and 叁万. The non-Pascal versions divide with Trunc(n / 10) instead of div.
    const std::pair<const char*, const char*> programs[] = {
        {"PascalScript",
         "function Capitals(v: Extended): String;\n"
         "var n, i, d: Integer; s: String;\n"
         "begin\n"
         "  n := Round(v * 100); i := 0; s := '';\n"
         "  while n > 0 do begin\n"
         "    d := n mod 10;\n"
         "    if (d > 0) or (i > 1) then\n"
         "      s := Copy('零壹贰叁肆伍陆柒捌玖', d * 2 + 1, 2) + Copy('分角元拾佰仟万', i * 2 + 1, 2) + s;\n"
         "    n := n div 10; i := i + 1;\n"
         "  end;\n"
         "  Result := s;\n"
         "end;\n"
         "var s: String;\n"
         "begin\n"
         "  ShowMessage(Capitals(1234.5)); ShowMessage(Capitals(30008));\n"
         "  s := '恒岳驾校管理系统';\n"
         "  ShowMessage(Length(s)); ShowMessage(Copy(s, 1, 4)); ShowMessage(Pos('管理', s));\n"
         "  ShowMessage(Format('[%-8s]|', ['王五'])); ShowMessage(Ord('中'));\n"
         "  s := '车号粤A12'; ShowMessage(s[7]); ShowMessage(Format('[%*d]', [6, 42]));\n"
         "end."},
        {"C++Script",
         "string Capitals(float v) {\n"
         "  int n, i, d; string s;\n"
         "  n = Round(v * 100); i = 0; s = \"\";\n"
         "  while (n > 0) {\n"
         "    d = n % 10;\n"
         "    if (d > 0 || i > 1)\n"
         "      s = Copy(\"零壹贰叁肆伍陆柒捌玖\", d * 2 + 1, 2) + Copy(\"分角元拾佰仟万\", i * 2 + 1, 2) + s;\n"
         "    n = Trunc(n / 10); i++;\n"
         "  }\n"
         "  return s;\n"
         "}\n"
         "string s;\n"
         "{\n"
         "  ShowMessage(Capitals(1234.5)); ShowMessage(Capitals(30008));\n"
         "  s = \"恒岳驾校管理系统\";\n"
         "  ShowMessage(Length(s)); ShowMessage(Copy(s, 1, 4)); ShowMessage(Pos(\"管理\", s));\n"
         "  ShowMessage(Format(\"[%-8s]|\", [\"王五\"])); ShowMessage(Ord(\"中\"));\n"
         "  s = \"车号粤A12\"; ShowMessage(s[7]); ShowMessage(Format(\"[%*d]\", [6, 42]));\n"
         "}"},
        {"JScript",
         "function Capitals(v) {\n"
         "  var n = Round(v * 100), i = 0, d, s = \"\";\n"
         "  while (n > 0) {\n"
         "    d = n % 10;\n"
         "    if (d > 0 || i > 1)\n"
         "      s = Copy(\"零壹贰叁肆伍陆柒捌玖\", d * 2 + 1, 2) + Copy(\"分角元拾佰仟万\", i * 2 + 1, 2) + s;\n"
         "    n = Trunc(n / 10); i++;\n"
         "  }\n"
         "  return s;\n"
         "}\n"
         "ShowMessage(Capitals(1234.5)); ShowMessage(Capitals(30008));\n"
         "var s = \"恒岳驾校管理系统\";\n"
         "ShowMessage(Length(s)); ShowMessage(Copy(s, 1, 4)); ShowMessage(Pos(\"管理\", s));\n"
         "ShowMessage(Format(\"[%-8s]|\", [\"王五\"])); ShowMessage(Ord(\"中\"));\n"
         "s = \"车号粤A12\"; ShowMessage(s[7]); ShowMessage(Format(\"[%*d]\", [6, 42]));\n"},
        {"BasicScript",
         "Function Capitals(v)\n"
         "  Dim n = Round(v * 100)\n"
         "  Dim i = 0\n"
         "  Dim s = \"\"\n"
         "  While n > 0\n"
         "    d = n Mod 10\n"
         "    If (d > 0) Or (i > 1) Then s = Copy(\"零壹贰叁肆伍陆柒捌玖\", d * 2 + 1, 2) & Copy(\"分角元拾佰仟万\", i * 2 + 1, 2) & s\n"
         "    n = Trunc(n / 10)\n"
         "    i += 1\n"
         "  Wend\n"
         "  Return s\n"
         "End Function\n"
         "ShowMessage(Capitals(1234.5))\n"
         "ShowMessage(Capitals(30008))\n"
         "Dim s = \"恒岳驾校管理系统\"\n"
         "ShowMessage(Length(s))\n"
         "ShowMessage(Copy(s, 1, 4))\n"
         "ShowMessage(Pos(\"管理\", s))\n"
         "ShowMessage(Format(\"[%-8s]|\", [\"王五\"]))\n"
         "ShowMessage(Ord(\"中\"))\n"
         "s = \"车号粤A12\"\n"
         "ShowMessage(s[7])\n"
         "ShowMessage(Format(\"[%*d]\", [6, 42]))\n"}};
    // Each language runs with its own fresh host. An ASSERT ends the loop at the first language
    // that fails, and every message is tagged with that language.
    for (const auto& [language, text] : programs) {
        auto r = RunScript(language, text);
        ASSERT_TRUE(r.Compiled) << language << ": " << r.Error << " at " << r.ErrorPos;
        ASSERT_FALSE(r.RunError) << language << ": " << r.Error;
        // One expected text serves all four languages, so any difference in byte counting between
        // them shows up here.
        EXPECT_EQ(r.Joined(), "壹仟贰佰叁拾肆元伍角\n叁万零仟零佰零拾捌元\n16\n恒岳\n9\n[王五    ]|\n214\nA\n[    42]\n")
            << language;
    }
}

}  // namespace
