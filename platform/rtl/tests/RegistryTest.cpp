// The registry stand-in over an INI file.
#include "Registry.h"
#include "IniFiles.h"
#include "StringLists.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <unistd.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // The store file name is global to TRegistry, so each test sets its own before making any
    // TRegistry, and TearDown resets it to "" before deleting the folder.
    void SetUp() override
    {
        char tmpl[] = "/tmp/qz-reg-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = std::string(tmpl) + "/";
        File = Dir + "sub/registry.ini";   // the folder is made on the first write
        TRegistry::SetStoreFileName(File);
    }
    void TearDown() override
    {
        TRegistry::SetStoreFileName("");
        std::system(("rm -rf '" + Dir + "'").c_str());
    }
    std::string Dir, File;
};

// The leading backslash makes the path absolute from the root key.
const char* kAliasKey = "\\Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo";

TEST_F(RegistryTest, WritesAndReadsTypedValues)
{
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // A missing key cannot be opened without create, and the second call creates it.
        EXPECT_FALSE(reg.OpenKey(kAliasKey, false));
        ASSERT_TRUE(reg.OpenKey(kAliasKey, true));
        // CurrentPath drops the leading backslash and keeps the spelling given when the key was
        // created.
        EXPECT_EQ(reg.CurrentPath(), "Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo");
        reg.WriteString("school", "DBMSSOCN,10.0.0.5,1433");
        reg.WriteString("quote", "a \"b\" c\\d 恒岳");
        reg.WriteInteger("count", -5);
        reg.WriteBool("on", true);
        reg.CloseKey();
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Key paths and value names are matched without regard to case.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\software\\MICROSOFT\\MSSQLServer\\Client\\ConnectTo"));
    EXPECT_EQ(reg.ReadString("SCHOOL"), "DBMSSOCN,10.0.0.5,1433");
    EXPECT_EQ(reg.ReadString("quote"), "a \"b\" c\\d 恒岳");
    EXPECT_EQ(reg.ReadInteger("count"), -5);
    EXPECT_TRUE(reg.ReadBool("on"));
    EXPECT_EQ(reg.GetDataType("count"), rdInteger);
    EXPECT_EQ(reg.GetDataType("school"), rdString);
    // 22 characters plus one, so the size counts a terminating byte the way a registry string size
    // does.
    EXPECT_EQ(reg.GetDataSize("school"), 23);
    // A missing value gives -1 here and "" from ReadString, without throwing.
    EXPECT_EQ(reg.GetDataSize("missing"), -1);
    EXPECT_EQ(reg.ReadString("missing"), "");

    // The store is a plain INI file, one section per key.
    TIniFile ini(File);
    // Each key is an INI section named after the root key followed by the path. Strings are stored
    // in double quotes, and integers as "dword:" plus eight hex digits, so -5 is stored as its
    // two's complement fffffffb.
    EXPECT_EQ(ini.ReadString("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo",
                             "school", ""),
              "\"DBMSSOCN,10.0.0.5,1433\"");
    EXPECT_EQ(ini.ReadString("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo",
                             "count", ""),
              "dword:fffffffb");
}

TEST_F(RegistryTest, ErrorsCarryTheClassLibrarysTexts)
{
    // No root key is set, so the default root is used, which the hand-edited store below shows to
    // be HKEY_CURRENT_USER.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test", true));
    reg.WriteString("text", "abc");
    reg.WriteInteger("num", 3);
    // A missing value throws for the integer and boolean reads, and a wrong type throws in both
    // directions. A multi-line value or a name containing '=' cannot be written.
    struct Case { std::function<void()> call; const char* message; } cases[] = {
        {[&] { reg.ReadInteger("missing"); }, "无法读取 'missing' 的数据"},
        {[&] { reg.ReadInteger("text"); }, "'text' 的数据类型无效"},
        {[&] { reg.ReadString("num"); }, "'num' 的数据类型无效"},
        {[&] { reg.ReadBool("missing"); }, "无法读取 'missing' 的数据"},
        {[&] { reg.WriteString("two", "a\nb"); }, "无法设置 'two' 的数据"},
        {[&] { reg.WriteString("a=b", "x"); }, "无法设置 'a=b' 的数据"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // A key opened read-only refuses writes and deletes, and the value stays.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Test"));
    EXPECT_THROW(reg.WriteString("text", "x"), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue("text"));
    EXPECT_EQ(reg.ReadString("text"), "abc");
}

TEST_F(RegistryTest, KeysNestAndDelete)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\School\\Fonts", true));
    reg.WriteString("f1", "宋体");
    ASSERT_TRUE(reg.OpenKey("\\Software\\School\\Grids\\Main", true));
    reg.WriteInteger("width", 120);
    // Relative to the open key.
    ASSERT_TRUE(reg.OpenKey("\\Software", false));
    // The key is opened relative to the open key "\Software", and CurrentPath keeps the spelling
    // "school" that was given.
    ASSERT_TRUE(reg.OpenKey("school", false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\school");

    TStringList names;
    reg.GetKeyNames(names);
    // Only direct children are listed, spelled as they were created.
    EXPECT_EQ(names.Text(), "Fonts\r\nGrids\r\n");
    EXPECT_TRUE(reg.HasSubKeys());
    // "Grids" exists even though only "Grids\Main" was created.
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\School\\Grids"));   // a parent made implicitly
    EXPECT_TRUE(reg.KeyExists("grids\\main"));

    ASSERT_TRUE(reg.OpenKey("\\Software\\School\\Fonts", false));
    reg.WriteString("f2", "黑体");
    reg.WriteString("", "default value");
    reg.GetValueNames(names);
    // The default value has an empty name, so it shows up as an empty line at the end.
    EXPECT_EQ(names.Text(), "f1\r\nf2\r\n\r\n");
    EXPECT_EQ(reg.ReadString(""), "default value");
    // DeleteValue ignores case. It returns false when nothing was there.
    EXPECT_TRUE(reg.DeleteValue("F1"));
    EXPECT_FALSE(reg.DeleteValue("f1"));
    EXPECT_FALSE(reg.ValueExists("f1"));

    // Deleting a key removes the whole subtree below it. The open key was inside that subtree, so
    // it is closed.
    EXPECT_TRUE(reg.DeleteKey("\\Software\\School"));
    EXPECT_FALSE(reg.HasCurrentKey());            // the open key went with it
    EXPECT_FALSE(reg.KeyExists("\\Software\\School\\Grids\\Main"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\School"));
    EXPECT_FALSE(reg.DeleteKey("\\Software\\School"));
}

TEST_F(RegistryTest, RootsAreSeparate)
{
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\X", true));
    reg.WriteInteger("v", 1);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Changing the root closes the current key, and each root keeps its own keys.
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_FALSE(reg.KeyExists("\\Software\\X"));
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\X"));
}

TEST_F(RegistryTest, DefaultStoreIsInTheUserConfigFolder)
{
    TRegistry::SetStoreFileName("");
    // An empty name brings back the default file in the user's config folder.
    EXPECT_EQ(TRegistry::StoreFileName(), UserConfigDir() + "registry.ini");
}

TEST_F(RegistryTest, HandEditedJunkIsTolerated)
{
    // The store folder does not exist yet, so it is made before the hand-written file goes in.
    ForceDirectories(ExtractFilePath(File));
    std::ofstream(File, std::ios::binary) << "[HKEY_CURRENT_USER\\Software\\J]\nbad=dword:zz\nq=\"unterminated\nraw=plain\n";
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\J", false));
    // Hex digits that do not parse make the type rdUnknown. An unterminated quote, or a value with
    // no quotes at all, is not a readable string.
    EXPECT_EQ(reg.GetDataType("bad"), rdUnknown);
    EXPECT_THROW(reg.ReadInteger("bad"), ERegistryException);
    EXPECT_THROW(reg.ReadString("q"), ERegistryException);
    EXPECT_THROW(reg.ReadString("raw"), ERegistryException);
    // Writing a value replaces the malformed line with a well-formed one.
    reg.WriteString("raw", "fixed");
    EXPECT_EQ(reg.ReadString("raw"), "fixed");
}

TEST_F(RegistryTest, UnwritableStoreMakesOpenKeyFailQuietly)
{
    // Settings that cannot be stored (here: a file stands where the folder
    // should be) are a refusal, as for a key the user has no right to make.
    ForceDirectories(Dir);
    // A plain file named "sub" takes the place of the store's folder, so the store cannot be
    // written.
    std::ofstream(Dir + "sub", std::ios::binary) << "a file";
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // OpenKey with create returns false instead of throwing and leaves no key open, while
    // CreateKey throws.
    EXPECT_FALSE(reg.OpenKey(kAliasKey, true));
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_THROW(reg.CreateKey(kAliasKey), ERegistryException);
}

TEST_F(RegistryTest, RegistryIniFileServesTheIniInterface)
{
    // The object is used through the TCustomIniFile base, so only the INI interface is exercised.
    // Sections become subkeys under the given path.
    std::unique_ptr<TCustomIniFile> store = std::make_unique<TRegistryIniFile>("\\Software\\Hengyue Test");
    EXPECT_FALSE(store->SectionExists("Form.TDesigner"));
    EXPECT_EQ(store->ReadInteger("Form.TDesigner", "Width", 640), 640);
    store->WriteInteger("Form.TDesigner", "Width", 800);
    store->WriteBool("Form.TDesigner", "Maximized", true);
    store->WriteString("Form.TDesigner", "Font", "宋体");
    store->WriteString("Dock.Left", "Count", "0x10");
    store->WriteFloat("Form.TDesigner", "Scale", 0.75);

    TRegistryIniFile again("\\Software\\Hengyue Test");
    EXPECT_TRUE(again.SectionExists("form.tdesigner"));
    EXPECT_EQ(again.ReadInteger("Form.TDesigner", "Width", 0), 800);
    // An integer stored as a dword reads as text, and the text "0x10" reads as the integer 16.
    EXPECT_EQ(again.ReadString("Form.TDesigner", "Width", ""), "800");       // an integer reads as text
    EXPECT_EQ(again.ReadInteger("Dock.Left", "Count", 0), 16);               // text reads as a number
    EXPECT_TRUE(again.ReadBool("Form.TDesigner", "Maximized", false));
    EXPECT_EQ(again.ReadString("Form.TDesigner", "Font", ""), "宋体");
    EXPECT_EQ(again.ReadStringRaw("Form.TDesigner", "Font", ""), Utf8ToGbk("宋体"));
    EXPECT_DOUBLE_EQ(again.ReadFloat("Form.TDesigner", "Scale", 0), 0.75);
    // Text that is not a number gives the default.
    EXPECT_EQ(again.ReadInteger("Form.TDesigner", "Font", -1), -1);

    TStringList list;
    again.ReadSections(list);
    // Sections and keys come back in the order they were created.
    EXPECT_EQ(list.Text(), "Form.TDesigner\r\nDock.Left\r\n");
    again.ReadSection("Form.TDesigner", list);
    EXPECT_EQ(list.Text(), "Width\r\nMaximized\r\nFont\r\nScale\r\n");
    again.ReadSectionValues("Dock.Left", list);
    EXPECT_EQ(list.Text(), "Count=0x10\r\n");

    // DeleteKey removes one value, and EraseSection removes the whole subkey while its sibling
    // stays.
    again.DeleteKey("Form.TDesigner", "Font");
    EXPECT_FALSE(again.ValueExists("Form.TDesigner", "Font"));
    again.EraseSection("Dock.Left");
    EXPECT_FALSE(again.SectionExists("Dock.Left"));
    EXPECT_TRUE(again.SectionExists("Form.TDesigner"));

    // The values live under the current user's key.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Hengyue Test\\Form.TDesigner"));
    EXPECT_EQ(reg.ReadInteger("Width"), 800);
}

} // namespace
