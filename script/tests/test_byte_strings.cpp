// A script string is a string of 8-bit (GBK) bytes: a single byte above 127
// is a value, so scripts that walk a name or an amount byte by byte get its
// bytes and can build text from them again, in every language. Where the
// text leaves the script a byte that forms no character shows as '?'.
// Compound assignments widen past 32 bits as Inc does; runaway lengths and
// the interpreter's own run-time errors are refused in Chinese.
#include "Streams.h"
#include "TextUtils.h"
#include "script_test_util.h"

namespace {

// The byte walk of '中文A1': its codes, and the text rebuilt from its bytes.
const char* const kWalkOutput = "214 208 206 196 65 49 \n中文A1\nTrue\n6\n";

INSTANTIATE_TEST_SUITE_P(
    Walks, Programs,
    ::testing::Values(
        ProgramCase{"pascal_walk", "PascalScript",
                    "var s, t, u: String; i: Integer;\nbegin\n"
                    "  s := '中文A1'; t := ''; u := '';\n"
                    "  for i := 1 to Length(s) do begin t := t + IntToStr(Ord(s[i])) + ' '; u := u + s[i]; end;\n"
                    "  ShowMessage(t); ShowMessage(u); ShowMessage(u = s); ShowMessage(Length(u));\n"
                    "end.",
                    kWalkOutput},
        ProgramCase{"cpp_walk", "C++Script",
                    "string s, t, u; int i;\n{\n"
                    "  s = \"中文A1\"; t = \"\"; u = \"\";\n"
                    "  for (i = 1; i <= Length(s); i++) { t = t + IntToStr(Ord(s[i])) + \" \"; u = u + s[i]; }\n"
                    "  ShowMessage(t); ShowMessage(u); ShowMessage(u == s); ShowMessage(Length(u));\n"
                    "}",
                    kWalkOutput},
        ProgramCase{"jscript_walk", "JScript",
                    "var s = \"中文A1\", t = \"\", u = \"\";\n"
                    "for (var i = 1; i <= Length(s); i++) { t = t + IntToStr(Ord(s[i])) + \" \"; u = u + s[i]; }\n"
                    "ShowMessage(t); ShowMessage(u); ShowMessage(u == s); ShowMessage(Length(u));\n",
                    kWalkOutput},
        ProgramCase{"basic_walk", "BasicScript",
                    "Dim s = \"中文A1\"\nDim t = \"\"\nDim u = \"\"\n"
                    "For i = 1 To Length(s)\n  t = t & IntToStr(Ord(s[i])) & \" \"\n  u = u & s[i]\nNext\n"
                    "ShowMessage(t)\nShowMessage(u)\nShowMessage(u = s)\nShowMessage(Length(u))\n",
                    kWalkOutput},
        // Byte literals and Chr make bytes; two that make a character are it.
        ProgramCase{"pascal_byte_literals", "PascalScript",
                    "var s: String; c: String;\nbegin\n"
                    "  ShowMessage(#$D6#$D0); ShowMessage(#214#208 = '中'); ShowMessage(Chr(214) + Chr(208));\n"
                    "  ShowMessage(Chr(200) > 'z'); ShowMessage(Length(Chr(214))); ShowMessage(Ord(Chr(214)));\n"
                    "  s := 'ab'; s[1] := #$C0; s[2] := #$EE; ShowMessage(s);\n"
                    "  c := Copy('学员', 1, 1);\n"
                    "  case c of #129..#254: ShowMessage('lead'); else ShowMessage('other'); end;\n"
                    "  ShowMessage('中' > #129); ShowMessage('A' < #129);\n"
                    "end.",
                    "中\nTrue\n中\nTrue\n1\n214\n李\nlead\nTrue\nTrue\n"},
        ProgramCase{"cpp_escapes", "C++Script",
                    "string s; { s = \"\\xD6\\xD0\"; ShowMessage(s); ShowMessage(Length(s)); "
                    "ShowMessage(\"\\xC0\" + \"\\xEE\" == \"李\"); }",
                    "中\n2\nTrue\n"},
        ProgramCase{"jscript_escapes", "JScript", "var s = \"\\xD6\\xD0\"; ShowMessage(s); ShowMessage(Ord(s[2]));",
                    "中\n208\n"},
        // Copy of one byte, SetLength and byte writes, bytes appended one
        // at a time.
        ProgramCase{"pascal_bytes_build_text", "PascalScript",
                    "var s, t: String; k: Integer;\nbegin\n"
                    "  s := '学员'; t := '';\n"
                    "  for k := 1 to Length(s) do t := t + IntToStr(Ord(Copy(s, k, 1))) + ' ';\n"
                    "  ShowMessage(t);\n"
                    "  s := ''; SetLength(s, 4);\n"
                    "  s[1] := Chr(209); s[2] := Chr(167); s[3] := Chr(212); s[4] := Chr(177); ShowMessage(s);\n"
                    "  t := '';\n"
                    "  for k := 1 to 3 do begin t := t + Copy(#$CD#$F2, 1, 1); t := t + Copy(#$CD#$F2, 2, 1); end;\n"
                    "  ShowMessage(t); ShowMessage(Length(t)); ShowMessage(Pos(#$F2, t));\n"
                    "  t := '王五'; Delete(t, 2, 2); ShowMessage(t); Delete(t, 2, 1); Insert(#$F5, t, 2); ShowMessage(t);\n"
                    "end.",
                    "209 167 212 177 \n学员\n万万万\n6\n2\n湾\n王\n"},
        // Lower and upper case leave Chinese alone, also when a trail byte
        // reads like a letter (the trails of 丄 and 乤 are 'A' and 'a').
        ProgramCase{"pascal_case_keeps_chinese", "PascalScript",
                    "begin ShowMessage(UpperCase('ab丄乤c')); ShowMessage(LowerCase('AB丄乤C')); end.",
                    "AB丄乤C\nab丄乤c\n"},
        // A byte that forms no character leaves the script as '?'.
        ProgramCase{"pascal_lone_byte_leaves_as_question_mark", "PascalScript",
                    "var l: TStringList;\nbegin\n"
                    "  l := TStringList.Create; l.Add(Chr(214) + '1'); l.Add(Chr(214) + Chr(208));\n"
                    "  ShowMessage(l[0]); ShowMessage(l[1]); ShowMessage(Chr(214));\n"
                    "  l.Text := Copy('学员', 1, 3) + '2'; ShowMessage(l[0]); l.Free;\n"
                    "end.",
                    "?1\n中\n?\n学?2\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Pos searches the bytes the script sees, as Length, Copy and Delete count
// them: a byte below 128 is found as the trail byte of a character (珺 is
// AC 42, 僅 is 83 48), a character across two (形 is D0 CE, 中文 is D6 D0 CE
// C4), and a lone byte anywhere; Delete at the position found removes that
// byte. A case-insensitive replace built on Pos, Copy and Delete keeps every
// other byte (AC before '-' stays a lone byte, shown as '?'). The other
// languages, where delete is a word of their own, cut with Copy.
const char* const kSearchOutput = "4\n2\n2\n3\n2\n4\n王?\n3\na-王?--c\n8\n学生学生\n";

INSTANTIATE_TEST_SUITE_P(
    Searches, Programs,
    ::testing::Values(
        ProgramCase{"pascal", "PascalScript",
                    "function ReplaceCI(s, old, by: String): String;\n"
                    "var u, o: String; p: Integer;\nbegin\n"
                    "  Result := ''; u := UpperCase(s); o := UpperCase(old); p := Pos(o, u);\n"
                    "  while p > 0 do begin\n"
                    "    Result := Result + Copy(s, 1, p - 1) + by;\n"
                    "    Delete(s, 1, p + Length(old) - 1); Delete(u, 1, p + Length(o) - 1); p := Pos(o, u);\n"
                    "  end;\n"
                    "  Result := Result + s;\nend;\n"
                    "var s: String;\nbegin\n"
                    "  ShowMessage(Pos('B', '王珺')); ShowMessage(Pos('H', '僅限')); ShowMessage(Pos('形', '中文'));\n"
                    "  ShowMessage(Pos(Chr(172), '王珺')); ShowMessage(Pos(Chr(245) + Chr(172), '王珺'));\n"
                    "  ShowMessage(Pos('珺', 'B王珺'));\n"
                    "  s := '王珺'; Delete(s, Pos('B', s), 1); ShowMessage(s); ShowMessage(Length(s));\n"
                    "  s := ReplaceCI('ab王珺Bc', 'b', '-'); ShowMessage(s); ShowMessage(Length(s));\n"
                    "  ShowMessage(ReplaceCI('学员A学员a', '员a', '生'));\n"
                    "end.",
                    kSearchOutput},
        ProgramCase{"cpp", "C++Script",
                    "string ReplaceCI(string s, string old, string by) {\n"
                    "  string r, u, o; int p;\n"
                    "  r = \"\"; u = UpperCase(s); o = UpperCase(old); p = Pos(o, u);\n"
                    "  while (p > 0) {\n"
                    "    r = r + Copy(s, 1, p - 1) + by;\n"
                    "    s = Copy(s, p + Length(old), Length(s)); u = Copy(u, p + Length(o), Length(u)); p = Pos(o, u);\n"
                    "  }\n"
                    "  return r + s;\n}\n"
                    "string s; int p;\n{\n"
                    "  ShowMessage(Pos(\"B\", \"王珺\")); ShowMessage(Pos(\"H\", \"僅限\")); ShowMessage(Pos(\"形\", \"中文\"));\n"
                    "  ShowMessage(Pos(Chr(172), \"王珺\")); ShowMessage(Pos(Chr(245) + Chr(172), \"王珺\"));\n"
                    "  ShowMessage(Pos(\"珺\", \"B王珺\"));\n"
                    "  s = \"王珺\"; p = Pos(\"B\", s); s = Copy(s, 1, p - 1) + Copy(s, p + 1, Length(s)); ShowMessage(s); ShowMessage(Length(s));\n"
                    "  s = ReplaceCI(\"ab王珺Bc\", \"b\", \"-\"); ShowMessage(s); ShowMessage(Length(s));\n"
                    "  ShowMessage(ReplaceCI(\"学员A学员a\", \"员a\", \"生\"));\n"
                    "}",
                    kSearchOutput},
        ProgramCase{"jscript", "JScript",
                    "function ReplaceCI(s, old, by) {\n"
                    "  var r = \"\", u = UpperCase(s), o = UpperCase(old), p = Pos(o, u);\n"
                    "  while (p > 0) {\n"
                    "    r = r + Copy(s, 1, p - 1) + by;\n"
                    "    s = Copy(s, p + Length(old), Length(s)); u = Copy(u, p + Length(o), Length(u)); p = Pos(o, u);\n"
                    "  }\n"
                    "  return r + s;\n}\n"
                    "ShowMessage(Pos(\"B\", \"王珺\")); ShowMessage(Pos(\"H\", \"僅限\")); ShowMessage(Pos(\"形\", \"中文\"));\n"
                    "ShowMessage(Pos(Chr(172), \"王珺\")); ShowMessage(Pos(Chr(245) + Chr(172), \"王珺\"));\n"
                    "ShowMessage(Pos(\"珺\", \"B王珺\"));\n"
                    "var s = \"王珺\"; p = Pos(\"B\", s); s = Copy(s, 1, p - 1) + Copy(s, p + 1, Length(s)); ShowMessage(s); ShowMessage(Length(s));\n"
                    "s = ReplaceCI(\"ab王珺Bc\", \"b\", \"-\"); ShowMessage(s); ShowMessage(Length(s));\n"
                    "ShowMessage(ReplaceCI(\"学员A学员a\", \"员a\", \"生\"));\n",
                    kSearchOutput},
        ProgramCase{"basic", "BasicScript",
                    "Function ReplaceCI(s, old, by)\n"
                    "  Dim r = \"\"\n  Dim u = UpperCase(s)\n  Dim o = UpperCase(old)\n  Dim p = Pos(o, u)\n"
                    "  While p > 0\n"
                    "    r = r & Copy(s, 1, p - 1) & by\n"
                    "    s = Copy(s, p + Length(old), Length(s))\n    u = Copy(u, p + Length(o), Length(u))\n    p = Pos(o, u)\n"
                    "  Wend\n"
                    "  Return r & s\n"
                    "End Function\n"
                    "ShowMessage(Pos(\"B\", \"王珺\"))\nShowMessage(Pos(\"H\", \"僅限\"))\nShowMessage(Pos(\"形\", \"中文\"))\n"
                    "ShowMessage(Pos(Chr(172), \"王珺\"))\nShowMessage(Pos(Chr(245) & Chr(172), \"王珺\"))\n"
                    "ShowMessage(Pos(\"珺\", \"B王珺\"))\n"
                    "Dim s = \"王珺\"\nDim p = Pos(\"B\", s)\ns = Copy(s, 1, p - 1) & Copy(s, p + 1, Length(s))\nShowMessage(s)\nShowMessage(Length(s))\n"
                    "s = ReplaceCI(\"ab王珺Bc\", \"b\", \"-\")\nShowMessage(s)\nShowMessage(Length(s))\n"
                    "ShowMessage(ReplaceCI(\"学员A学员a\", \"员a\", \"生\"))\n",
                    kSearchOutput}),
    [](const auto& info) { return std::string(info.param.Name); });

// Compound assignments widen past 32 bits like Inc and a variant's addition.
INSTANTIATE_TEST_SUITE_P(
    Widening, Programs,
    ::testing::Values(
        // Once wide, a whole number stays an Int64 as the variant operation
        // keeps it, through :=, the compound forms, Inc and Dec, by a
        // variable or a constant; past 64 bits the variant operation goes on
        // in floating point.
        ProgramCase{"pascal_int64", "PascalScript",
                    "var s, i, k: Integer; v: Variant;\nbegin\n"
                    "  s := 0; for i := 1 to 100000 do Inc(s, i); ShowMessage(s);\n"
                    "  s := 0; for i := 1 to 100000 do s := s + i; s := s - 5000049999; ShowMessage(s);"
                    " ShowMessage(VarType(s));\n"
                    "  k := 3; s := 5000000000; s := s * k; ShowMessage(s); s := k * s; ShowMessage(s);\n"
                    "  s := 5000000000; Dec(s, k); Dec(s); Inc(s); Inc(s); ShowMessage(s);\n"
                    "  s := -2147483647; Dec(s, 3); ShowMessage(s); ShowMessage(VarType(s)); s := s + 3;"
                    " ShowMessage(VarType(s));\n"
                    "  v := 9223372036854775807; v := v + 1; ShowMessage(VarType(v));\n"
                    "  v := 9223372036854775807; i := 2; v := v * i; ShowMessage(VarType(v));\n"
                    "end.",
                    "5000050000\n1\n20\n15000000000\n45000000000\n4999999998\n-2147483650\n20\n20\n5\n5\n"},
        // An Int64 in integer arithmetic is not cut: the variant operations
        // work the value out, in sums, comparisons and arguments, and a
        // routine called on the way is called once (32-bit values keep the
        // 32-bit arithmetic).
        ProgramCase{"pascal_wide_operands", "PascalScript",
                    "var s, t, k, calls: Integer;\n"
                    "function Id(x: Integer): Integer; begin Result := x; end;\n"
                    "function Big: Integer; begin Inc(calls); Result := 4294967296; end;\n"
                    "function Sum3(a, b, c: Integer): Integer; begin Result := a + b + c; end;\n"
                    "begin\n"
                    "  s := 4294967296; t := s + 1; ShowMessage(t); ShowMessage(s > 0); ShowMessage(s + 1);\n"
                    "  t := 2 * s - s; ShowMessage(t); if s - 4294967295 = 1 then ShowMessage('one');\n"
                    "  ShowMessage(Id(s - 4294967295)); ShowMessage(Id(s) > 4294967295); ShowMessage(-s);\n"
                    "  k := 2147483647; t := k + 1; ShowMessage(t);\n"
                    "  calls := 0; t := Big + 1; ShowMessage(t); ShowMessage(Sum3(1, s + 1, 2));\n"
                    "  ShowMessage(Sum3(Big - 0, 1, 1)); ShowMessage(Big * 2 > Big); ShowMessage(calls);\n"
                    "end.",
                    "4294967297\nTrue\n4294967297\n4294967296\none\n1\nTrue\n-4294967296\n-2147483648\n"
                    "4294967297\n4294967300\n4294967298\nTrue\n4\n"},
        ProgramCase{"cpp_int64", "C++Script",
                    "int k, j; { k = 2147483647; k++; k++; ShowMessage(k); j = 2; k -= j; k--; ShowMessage(k); "
                    "ShowMessage(VarType(k)); }",
                    "2147483649\n2147483646\n20\n"},
        ProgramCase{"jscript_int64", "JScript",
                    "var k = 9223372036854775806; k++; ShowMessage(k); k++; ShowMessage(VarType(k));\n",
                    "9223372036854775807\n5\n"},
        ProgramCase{"pascal", "PascalScript",
                    "var sum, i, f, k: Integer;\nbegin\n"
                    "  sum := 0; for i := 1 to 100000 do sum := sum + i; ShowMessage(sum);\n"
                    "  f := 1; for i := 1 to 13 do f := f * i; ShowMessage(f);\n"
                    "  k := 2147483647; k := k + 1; ShowMessage(k);\n"
                    "  k := 2147483647; k := 1 + k; ShowMessage(k);\n"
                    "  k := -2147483647; k := k - 1; k := k - 1; ShowMessage(k);\n"
                    "  k := 2147483647; Inc(k); ShowMessage(k);\n"
                    "end.",
                    "5000050000\n6227020800\n2147483648\n2147483648\n-2147483649\n2147483648\n"},
        ProgramCase{"cpp", "C++Script",
                    "int sum, i, k;\n{\n"
                    "  sum = 0; for (i = 1; i <= 100000; i++) sum += i; ShowMessage(sum);\n"
                    "  k = 2147483647; k += 1; ShowMessage(k);\n"
                    "  k = -2147483647; k -= 3; ShowMessage(k);\n"
                    "}",
                    "5000050000\n2147483648\n-2147483650\n"},
        ProgramCase{"jscript", "JScript",
                    "var sum = 0; for (var i = 1; i <= 100000; i++) sum = sum + i; ShowMessage(sum);\n"
                    "var k = 2147483647; k += 1; ShowMessage(k);\n",
                    "5000050000\n2147483648\n"},
        ProgramCase{"basic", "BasicScript",
                    "Dim b As Integer\nb = -2147483647\nb -= 3\nShowMessage(b)\n"
                    "Dim f As Integer\nf = 1\nFor i = 1 To 13\n  f = f * i\nNext\nShowMessage(f)\n",
                    "-2147483650\n6227020800\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Write puts the text's GBK bytes into the stream and Read gives them back,
// the first Count bytes at a time.
TEST(ByteStrings, StreamsCarryTheGbkBytes)
{
    EnsureEngine();
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TMemoryStream stream;
    TfsScript script(nullptr);
    script.AddObject("Mem", &stream);
    script.SetText("var s, t: String; n: Integer;\nbegin\n"
                   "  s := '学员张三C1'; ShowMessage(Mem.Write(s, Length(s)));\n"
                   "  Mem.Write(Copy('中', 1, 1), 1); Mem.Write(Copy('中', 2, 1), 1);\n"
                   "  Mem.Position := 0;\n"
                   "  Mem.Read(t, 2); ShowMessage(t); Mem.Read(t, 2); ShowMessage(t); Mem.Read(t, 2); ShowMessage(t);\n"
                   "  Mem.Position := 0; n := Mem.Read(t, 2000000000); ShowMessage(n); ShowMessage(t);\n"
                   "  ShowMessage(t = s + '中');\n"
                   "end.");
    ASSERT_TRUE(script.Compile()) << script.ErrorMessage << " at " << script.ErrorPosition;
    script.Execute();
    std::vector<std::string> out;
    for (auto& c : host->CallsOf(THostCallKind::ShowMessage)) out.push_back(c.Text);
    EXPECT_EQ(out, (std::vector<std::string>{"10", "学", "员", "张", "12", "学员张三C1中", "True"}));
    const std::string bytes(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    EXPECT_EQ(bytes, Utf8ToGbk("学员张三C1中"));
}

// What the program hands a script arrives whole, and a script's text comes
// back out of Evaluate as it shows.
TEST(ByteStrings, EvaluateShowsLoneBytesAsQuestionMarks)
{
    EnsureEngine();
    TfsScript s(nullptr);
    s.AddVariable("Name", "String", Variant(std::string("张三丰")));
    EXPECT_EQ(VarToStr(s.Evaluate("Copy(Name, 1, 3)")), "张?");
    EXPECT_EQ(VarToStr(s.Evaluate("Copy(Name, 1, 3) + Copy(Name, 4, 1)")), "张三");
    EXPECT_EQ(VarToStr(s.Evaluate("Ord(Name[6])")), "225");
    EXPECT_EQ(VarToStr(s.Evaluate("Chr(214)")), "?");
}

// Lengths no script needs are refused before any memory is taken; the
// message names the routine.
TEST(ByteStrings, RunawayLengthsAreScriptErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"var s: String; begin SetLength(s, 2000000000); end.",
         "SetLength: 字符串长度 2000000000 超过上限 67108864 字节"},
        {"var s: String; begin s := 'x'; SetLength(s, 2147483647); ShowMessage(Length(s)); end.",
         "SetLength: 字符串长度 2147483647 超过上限 67108864 字节"},
        {"var s: String; begin SetLength(s, 40000000); s := s + s; end.",
         "字符串长度 80000000 超过上限 67108864 字节"},
        {"var s: String; begin SetLength(s, 40000000); Insert(s, s, 1); end.",
         "Insert: 字符串长度 80000000 超过上限 67108864 字节"},
        {"begin ShowMessage(Ord('')); end.", "Ord 的参数是空字符串"},
        {"begin ShowMessage(DaysInMonth(2024, 13)); end.", "月份超出范围 (13)"},
        {"var v: Variant; begin v := 5; SetLength(v, 2); end.", "SetLength 的参数既不是字符串也不是数组"},
        {"begin ShowMessage(Sqrt(-1)); end.", "无效的浮点运算"},
        {"var i: Integer; begin i := 0; ShowMessage(5 div i); end.", "被零除"},
        {"var v: Variant; begin v := 5; ShowMessage(Format('%d', v)); end.", "格式的参数必须是数组"},
    };
    for (const auto& [text, error] : cases) {
        auto r = RunScript("PascalScript", text);
        ASSERT_TRUE(r.Compiled) << text << ": " << r.Error;
        EXPECT_TRUE(r.RunError) << text;
        EXPECT_EQ(r.Error, error) << text;
    }
}

}  // namespace
