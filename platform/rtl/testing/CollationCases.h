// One table of the school's names for tests of every place that orders text:
// the run-time's comparison, string lists, the script, grids, data sets and
// the report centre. Every place that sorts "locale-aware" must give the
// order of the table; "byte by byte" places the GBK order beside it.
#pragma once

#include <string_view>

namespace CollationCases {

// In the order of the Chinese collation, strictly ascending both with and
// without regard to case: the empty text, digits, Latin (case and width tell
// only ties apart), then Chinese by the pinyin of every character (surnames
// 陈 < 李 < 刘 < 王 < 张 < 赵; after 王: cheng, fang, hao, jun, lei, wei, zhe,
// 喆 and 昊 being beyond the commonest characters). 王珺 and 王琤 are twins
// whose GBK forms differ only in a trail byte 'B' / 'b'.
inline constexpr std::string_view kNamesInOrder[] = {
    "", "3班", "amy", "ＢＯＢ", "Lily", "陈静", "李娜", "刘洋", "王琤", "王芳", "王昊",
    "王珺", "王磊", "王伟", "王喆", "张三", "张伟", "赵磊",
};

// The same names as someone may have typed them in (no order at all).
inline constexpr std::string_view kNamesAsEntered[] = {
    "刘洋", "张三", "王喆", "Lily", "张伟", "李娜", "王伟", "3班", "王珺", "王磊", "ＢＯＢ",
    "王芳", "赵磊", "", "陈静", "王琤", "amy", "王昊",
};

// The same names in GBK byte order, the order of "byte by byte" comparison
// (and of the 8-bit fields): common characters by pinyin, ASCII by code
// (upper case first), full-width letters before Chinese, 喆 (GBK 0x86B4, an
// extension character) before every common character, 珺 (0xAC42) before
// 琤 (0xAC62), 昊 (0xEABB, a rarer one) last.
inline constexpr std::string_view kNamesInGbkOrder[] = {
    "", "3班", "Lily", "amy", "ＢＯＢ", "陈静", "李娜", "刘洋", "王喆", "王珺", "王琤",
    "王芳", "王磊", "王伟", "王昊", "张三", "张伟", "赵磊",
};

// Texts alike but for case: equal when case is ignored, ordered (first
// before second) when it is not.
struct TAlikePair { std::string_view First, Second; };
inline constexpr TAlikePair kAlikeButForCase[] = {
    {"ａｂｃ", "ＡＢＣ"}, {"abc", "ABC"}, {"lily", "Lily"}, {"ｂｏｂ", "ＢＯＢ"}, {"amy", "AMY"},
};

// Texts alike but for width (and perhaps case): two texts whether case is
// ignored or not, the narrow one first when it is ignored.
inline constexpr TAlikePair kAlikeButForWidth[] = {
    {"ABC", "ａｂｃ"}, {"abc", "ａｂｃ"}, {"abc", "ＡＢＣ"}, {"bob", "ＢＯＢ"}, {"LILY", "ｌｉｌｙ"},
};

// Texts that must stay two whatever the comparison: GBK twins differing in
// a trail byte that looks like an ASCII letter.
inline constexpr TAlikePair kTwins[] = {
    {"王琤", "王珺"},   // GBK ... AC 62 / AC 42 ('b' / 'B'); cheng before jun
};

// The report centre's layout titles of one group, in the collation's order,
// and as the built-in database's binary order (UTF-8 bytes) gives them.
inline constexpr std::string_view kReportTitlesInOrder[] = {
    "按日收费", "出纳日报", "每周收费", "收费明细表", "退费记录", "月度收费汇总",
};
inline constexpr std::string_view kReportTitlesInBinaryOrder[] = {
    "出纳日报", "按日收费", "收费明细表", "月度收费汇总", "每周收费", "退费记录",
};

} // namespace CollationCases
