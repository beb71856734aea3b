// The text forms of stored values, and the grid's replaceable texts.
#include "cxGridStrs.h"
#include "cxStorage.h"

#include <gtest/gtest.h>

namespace {

// The hex text has two upper-case digits per byte, so "\xff" becomes "FF". Reading accepts either
// case and drops a trailing odd digit: "6162F" gives "ab" and "7" gives an empty string.
TEST(GridStorageTest, HexRoundTrip)
{
    EXPECT_EQ(cxStorage::StringToHexString("abc"), "616263");
    EXPECT_EQ(cxStorage::StringToHexString(std::string("\x00\xff\x10", 3)), "00FF10");
    EXPECT_EQ(cxStorage::StringToHexString(""), "");
    struct {
        const char* Hex;
        std::string Bytes;
    } cases[] = {{"616263", "abc"}, {"6162F", "ab"}, {"6a6B", "jk"}, {"", ""}, {"7", ""}};
    for (const auto& c : cases) EXPECT_EQ(cxStorage::HexStringToString(c.Hex), c.Bytes) << c.Hex;
    // Any character in a pair that is not a hex digit, a space included, throws
    // EcxHexStringConvertError rather than being skipped.
    for (const char* bad : {"61g2", "6 ", "zz"})
        EXPECT_THROW(cxStorage::HexStringToString(bad), EcxHexStringConvertError) << bad;
    EXPECT_THROW(cxStorage::HexCharToValue('G'), EcxHexStringConvertError);
}

TEST(GridStorageTest, Booleans)
{
    // Only "true" and "false" are taken, in any case. Any other word, the empty string included,
    // throws EPropertyConvertError.
    EXPECT_TRUE(cxStorage::StringToBoolean("true"));
    EXPECT_TRUE(cxStorage::StringToBoolean("TRUE"));
    EXPECT_FALSE(cxStorage::StringToBoolean("False"));
    EXPECT_THROW(cxStorage::StringToBoolean("yes"), EPropertyConvertError);
    EXPECT_THROW(cxStorage::StringToBoolean(""), EPropertyConvertError);
}

// An element's bit number is its index here: bit 0 is fcoCaseInsensitive and bit 2 is fcoSoftNull,
// so 0b0101 names those two.
const std::vector<std::string> Names{"fcoCaseInsensitive", "fcoShowOperatorDescription", "fcoSoftNull",
                                     "fcoSoftCompare"};

TEST(GridStorageTest, SetsAsBracketedNames)
{
    // The 1 is the set's size in bytes. Bit 8 (0x100) lies outside that byte and is ignored. Bit 4
    // lies inside it but has no name, so it throws.
    EXPECT_EQ(cxStorage::SetToString(0b0101, 1, Names), "[fcoCaseInsensitive,fcoSoftNull]");
    EXPECT_EQ(cxStorage::SetToString(0, 1, Names), "[]");
    EXPECT_EQ(cxStorage::SetToString(0x100, 1, Names), "[]") << "bits beyond the set's bytes are not its";
    EXPECT_THROW(cxStorage::SetToString(0b10000, 1, Names), EPropertyConvertError) << "no name for the element";

    // Names match in any case, but a leading space defeats the match, as in " fcoSoftCompare".
    // Unknown names are skipped rather than thrown, empty entries are skipped, and a repeated name
    // sets its bit once.
    struct {
        const char* Text;
        uint32_t Expected;
    } cases[] = {
        {"[fcosoftnull, fcoSoftCompare,fcoNothing]", 0b0100},
        {"[]", 0},
        {"[fcoCaseInsensitive,,fcoSoftCompare]", 0b1001},
        {"[fcoSoftCompare,fcoSoftCompare]", 0b1000},
    };
    for (const auto& c : cases) {
        // The set fills only the low byte, so the three upper bytes must come back unchanged.
        uint32_t value = 0xFFFFFF00;   // bytes beyond the set are left alone
        cxStorage::StringToSet(c.Text, value, 1, Names);
        EXPECT_EQ(value, 0xFFFFFF00 | c.Expected) << c.Text;
    }
    uint32_t value = 0;
    // Text without both brackets throws, and so do the empty string and "[" alone.
    for (const char* bad : {"fcoSoftNull", "[fcoSoftNull", "fcoSoftNull]", "", "["})
        EXPECT_THROW(cxStorage::StringToSet(bad, value, 1, Names), EPropertyConvertError) << bad;
    EXPECT_EQ(cxStorage::IndexOfName("FCOSOFTNULL", Names), 2);
    EXPECT_EQ(cxStorage::IndexOfName(" fcoSoftNull", Names), -1);
}

TEST(GridStorageTest, GridTextsAreReplaceable)
{
    // The built-in text comes back until SetResourceString replaces it. ResetResourceString
    // restores it, so later tests see the default again.
    EXPECT_EQ(cxClasses::GetResourceString(&cxSGridDeletingFocusedConfirmationText), "删除记录吗?");
    cxClasses::SetResourceString(&cxSGridDeletingFocusedConfirmationText, "删除记录?");
    EXPECT_EQ(cxClasses::GetResourceString(&cxSGridDeletingFocusedConfirmationText), "删除记录?");
    cxClasses::ResetResourceString(&cxSGridDeletingFocusedConfirmationText);
    EXPECT_EQ(cxClasses::GetResourceString(&cxSGridFilterIsEmpty), "<筛选条件为空>");
}

}  // namespace
