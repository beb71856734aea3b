/*
 * Exercises the operator, company, pick-list and settings objects, first on their own and then
 * against the database that DbTest prepares for each fixture test. The operator tests cover how a
 * comma-wrapped rights text and the built-in sa login decide HasRight and CheckRight, and what a
 * failed Load leaves behind. The company, operator list, pick list and key-value tests check three
 * things: a save inserts a missing row, a later save updates that row, and quotes, commas and
 * blanks survive in the stored text. The last test checks that the program-wide globals exist and
 * how dates are formatted.
 */
#include "Objs.h"

#include "StringLists.h"
#include "TestDb.h"

using Database::MakeParam;

TEST(OperatorRights, RightsTextAndTheBuiltInLogin)
{
    TOperator op;
    op.LoginId = "zhang";
    // Each right sits between commas, so HasRight matches whole numbers only. 1000 and 100 are
    // prefixes of 10000, and 100001 contains 10000, yet none of them counts as held.
    op.Rights = ",10000,,10002,";
    struct Case { int Right; bool Held; };
    const Case cases[] = {{10000, true}, {10002, true}, {1000, false}, {100, false}, {10001, false}, {100001, false}};
    for (const Case& c : cases) EXPECT_EQ(op.HasRight(c.Right), c.Held) << c.Right;

    TOperator sa;
    sa.LoginId = "sa";
    // No Rights text is set for sa, so both a named right and an arbitrary number are granted by
    // the login id alone.
    EXPECT_TRUE(sa.HasRight(Rights::Operators));
    EXPECT_TRUE(sa.HasRight(100));
    TOperator saLike;
    saLike.LoginId = "SA";
    EXPECT_FALSE(saLike.HasRight(Rights::Operators)) << "only the exact login sa holds every right";
}

TEST(OperatorRights, CheckRightRefusesOnceAndAbortsSilently)
{
    THostRecorder rec;
    TOperator op;
    op.LoginId = "zhang";
    op.Rights = ",10002,";
    EXPECT_TRUE(op.CheckRight(10002, true));
    // A refusal with false returns false, and the same refusal with true throws EAbort. Each
    // refusal records one message through the host recorder, so exactly two identical messages are
    // expected, while the held right records none.
    EXPECT_FALSE(op.CheckRight(10004, false));
    EXPECT_THROW(op.CheckRight(10004, true), EAbort);
    auto msgs = rec.Messages();
    ASSERT_EQ(msgs.size(), 2u);
    // The message ends with the refused right's number in parentheses followed by a tab.
    EXPECT_EQ(msgs[0], "\r\n对不起,您没有该功能的操作权限,请与管理员联系(10004).\t");
    EXPECT_EQ(msgs[1], msgs[0]);
}

TEST(OperatorPassword, ExactAndNeverForNobody)
{
    TOperator op;
    // An operator that was never loaded has no login id and refuses every password, including the
    // empty one.
    EXPECT_FALSE(op.CheckPassword(""));
    op.LoginId = "li";
    op.Password = "Secret";
    EXPECT_TRUE(op.CheckPassword("Secret"));
    // The comparison is exact: a change of case or a trailing blank makes it fail.
    EXPECT_FALSE(op.CheckPassword("secret"));
    EXPECT_FALSE(op.CheckPassword("Secret "));
}

TEST(CompanyName, FilledCountsGbkBytes)
{
    TCompany c;
    struct Case { std::string Name; bool Filled; };
    // IsFilled needs at least 8 bytes counted in GBK. Three Chinese characters are 6 bytes and
    // fall short, while four are 8 bytes and pass, just as 7 and 8 ASCII digits do.
    const Case cases[] = {{"1234567", false}, {"12345678", true}, {"恒岳驾", false}, {"恒岳驾校", true}, {"", false}};
    for (const Case& k : cases) {
        c.CompanyName = k.Name;
        EXPECT_EQ(c.IsFilled(), k.Filled) << k.Name;
    }
}

class ObjsTest : public DbTest {};

TEST_F(ObjsTest, CompanyInsertsThenUpdates)
{
    TCompany c;
    // Loading from an empty Company table leaves the defaults in place, and Exists stays false
    // until the first Save.
    c.Load();
    EXPECT_EQ(c.Id, 0);
    EXPECT_EQ(c.CompanyName, "");
    EXPECT_FALSE(c.Exists());
    c.CompanyName = "恒岳驾校";
    c.Manager = "王";
    c.Tel = "010-1";
    c.Fax = "010-2";
    c.Address = "北京";
    c.Zip = "100000";
    c.Profile = "O'Neil's school";
    // The first Save inserts the single row with Id 0, and the apostrophes in Profile must arrive
    // unaltered.
    c.Save();
    EXPECT_EQ(Count("Company"), 1);
    EXPECT_EQ(Value("select Id || '|' || CompanyName || '|' || Profile || '|' || Updated from Company"),
              "0|恒岳驾校|O'Neil's school|0");
    EXPECT_TRUE(c.Exists());
    c.Manager = "李";
    c.Updated = true;
    // A Save when the row already exists updates it in place, so the count stays 1 and Updated is
    // stored as true.
    c.Save();
    EXPECT_EQ(Count("Company"), 1);
    TCompany back;
    // A stale value set before Load must be replaced by the stored row.
    back.CompanyName = "stale";
    back.Load();
    EXPECT_EQ(back.Manager, "李");
    EXPECT_EQ(back.Profile, "O'Neil's school");
    EXPECT_EQ(back.Zip, "100000");
    EXPECT_TRUE(back.Updated);
}

TEST_F(ObjsTest, OperatorLoadAndTheLoginThatDoesNotExist)
{
    // Rights is stored in the same comma-wrapped form that HasRight reads.
    Exec("insert into operator values ('alice', 'pw1', '爱丽丝', '123', 'n', ',10002,')");
    TOperator op;
    EXPECT_TRUE(op.Load("alice"));
    EXPECT_EQ(op.Name, "爱丽丝");
    EXPECT_EQ(op.Rights, ",10002,");
    EXPECT_TRUE(op.CheckPassword("pw1"));
    // A login id that matches nothing must not keep alice: her password
    // would otherwise let anyone in under a made-up name.
    EXPECT_FALSE(op.Load("mallory"));
    EXPECT_EQ(op.LoginId, "");
    EXPECT_FALSE(op.CheckPassword("pw1"));
    EXPECT_FALSE(op.HasRight(10002));
    // The same for the built-in login: a failed command-line login after sa
    // leaves nobody logged in.
    EXPECT_TRUE(op.Load("sa"));
    EXPECT_FALSE(op.CheckPassword("wrong"));
    // The result is ignored here; only the cleared rights and the closed record set matter.
    op.Load("nobody");
    EXPECT_FALSE(op.HasRight(Rights::Operators));
    // A failed Load also leaves the shared GRecordSet closed.
    EXPECT_FALSE(GRecordSet->DataSet()->Active());
}

TEST_F(ObjsTest, OperatorSavesItsPassword)
{
    TOperator op;
    // The fixture's operator table already holds an sa row, and SavePassword updates the row that
    // has the current login id.
    op.Load("sa");
    EXPECT_TRUE(op.SavePassword("new'pw"));
    // The quote inside the new password is stored verbatim.
    EXPECT_EQ(Value("select [Password] from operator where LoginId='sa'"), "new'pw");
    // A login no longer there (deleted elsewhere) writes nothing and says so.
    op.LoginId = "carl";
    EXPECT_FALSE(op.SavePassword("x"));
    // The sa row is the only row left, and the failed save created no carl row.
    EXPECT_EQ(Column("select LoginId || ':' || [Password] from operator"), std::vector<std::string>{"sa:new'pw"});
}

TEST_F(ObjsTest, OperatorListMirrorsEachChange)
{
    TOperatorSet set;
    // sa is in the operator table, as the count of 3 after two adds shows, but the list never
    // includes it.
    EXPECT_EQ(set.DataSet()->RecordCount(), 0) << "sa is never listed";
    set.AddOperator("bob", "p", "鲍勃", "c", "n", ",100,");
    set.AddOperator("carl", "q", "卡尔", "", "", "");
    EXPECT_EQ(set.DataSet()->RecordCount(), 2);
    EXPECT_EQ(Count("operator"), 3);
    EXPECT_EQ(set.UserIdField->DisplayLabel(), "登陆名");
    EXPECT_EQ(set.RightsField->DisplayLabel(), "权限");

    // UpdateOperator writes both the table row and the matching list row, which the Locate below
    // checks.
    EXPECT_TRUE(set.UpdateOperator("bob", "p2", "Bob", "c2", "n2", ",10000,,10002,"));
    EXPECT_EQ(Value("select Rights from operator where LoginId='bob'"), ",10000,,10002,");
    ASSERT_TRUE(set.DataSet()->Locate("LoginId", Variant("bob"), TLocateOptions{}));
    EXPECT_EQ(set.NameField->AsString(), "Bob");
    EXPECT_EQ(set.RightsField->AsString(), ",10000,,10002,");

    // Deleting removes the login from both the table and the list.
    set.DeleteOperator("carl");
    EXPECT_EQ(set.DataSet()->RecordCount(), 1);
    EXPECT_EQ(Count("operator"), 2);

    // A login no longer there (deleted elsewhere) is not written back.
    EXPECT_FALSE(set.UpdateOperator("carl", "q2", "Carl", "", "", ",100,"));
    EXPECT_EQ(Count("operator"), 2);
    EXPECT_EQ(set.DataSet()->RecordCount(), 1);

    // A duplicate login fails in the database and leaves the list alone.
    EXPECT_THROW(set.AddOperator("bob", "x", "", "", "", ""), Exception);
    EXPECT_EQ(set.DataSet()->RecordCount(), 1);

    TOperatorSet again;
    // A fresh set reads the table again, so it shows only bob, with sa still left out.
    EXPECT_EQ(again.JoinField(again.UserIdField, "\r\n"), "bob");
}

TEST_F(ObjsTest, PickListsInsertThenUpdateAndKeepTheirItems)
{
    std::string list = "stale";
    // GetList on a key with no row returns false and empties the out string.
    EXPECT_FALSE(TPickListSet::GetList(1, list));
    EXPECT_EQ(list, "");

    TStringList items;
    items.Add("张三");
    items.Add("a,b");
    items.Add("with blank");
    items.Add("say \"hi\"");
    EXPECT_TRUE(TPickListSet::SetList(1, items.CommaText()));
    // The first SetList inserts the row with a Label of one blank; the brackets make that blank
    // visible.
    EXPECT_EQ(Value("select '[' || [Label] || ']' from options where [Key]=1"), "[ ]");
    EXPECT_TRUE(TPickListSet::SetList(1, items.CommaText()));
    // The second SetList on the same key updates the row instead of adding one.
    EXPECT_EQ(Count("options"), 1);

    ASSERT_TRUE(TPickListSet::GetList(1, list));
    TStringList back;
    // CommaText quotes the items that hold commas, blanks or quotes, so parsing it back must give
    // all four items unchanged.
    back.SetCommaText(list);
    ASSERT_EQ(back.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], items[i]);
}

TEST_F(ObjsTest, PickListCountGrowsButNeverShrinks)
{
    TPickListSet::SetList(0, "a");
    TPickListSet set;
    EXPECT_EQ(set.Count(), 1);
    // SetCount adds the missing keys 1 and 2, each with a null List.
    set.SetCount(3);
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(Column("select [Key] from options order by [Key]"), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Value("select [List] from options where [Key]=2"), "<null>");
    // A smaller count deletes nothing, and reopening the set shows that all three rows are still
    // there.
    set.SetCount(1);
    EXPECT_EQ(Count("options"), 3);
    set.EnsureOpen(true);
    EXPECT_EQ(set.Count(), 3);
}

TEST_F(ObjsTest, SettingsAppearOnFirstUseAndReadFalse)
{
    TKeyValue2 kv;
    // Reading a setting whose row is missing inserts that row with a null Vbool and reads it as
    // false; the feedback setting uses KeyId 0.
    EXPECT_FALSE(kv.FeedbackPrompt());
    EXPECT_EQ(Value("select KeyId || '|' || ifnull(Vbool, 'null') from keyvalue"), "0|null");
    kv.SetFeedbackPrompt(true);
    EXPECT_TRUE(kv.FeedbackPrompt());
    EXPECT_EQ(Value("select Vbool from keyvalue where KeyId=0"), "1");
    EXPECT_FALSE(kv.DailyTipPrompt());
    // The daily-tip setting adds a second row on its own first read.
    EXPECT_EQ(Count("keyvalue"), 2);
    kv.SetDailyTipPrompt(true);
    kv.SetFeedbackPrompt(false);

    TKeyValue2 other;   // a fresh reader sees what was stored
    EXPECT_FALSE(other.FeedbackPrompt());
    EXPECT_TRUE(other.DailyTipPrompt());
}

TEST_F(ObjsTest, WriteValuesInsertsAMissingKey)
{
    // A missing key is inserted with all four value columns, and the second call updates that same
    // row.
    EXPECT_TRUE(TKeyValue2::WriteValues(7, "text", true, 2.5, 42));
    EXPECT_EQ(Value("select Vstr || '|' || Vbool || '|' || Vfloat || '|' || Vint from keyvalue where KeyId=7"),
              "text|1|2.5|42");
    EXPECT_TRUE(TKeyValue2::WriteValues(7, "", false, 0, 0));
    EXPECT_EQ(Count("keyvalue"), 1);
}

TEST_F(ObjsTest, GlobalsExistAndDatesUseTheProgramFormat)
{
    ASSERT_NE(GCompany, nullptr);
    ASSERT_NE(GKeyValue2, nullptr);
    ASSERT_NE(GPickListSet, nullptr);
    ASSERT_NE(GOperator, nullptr);
    // Dates print as year-month-day, with the month and day zero-padded.
    EXPECT_EQ(DateToStr(EncodeDate(2008, 3, 5)), "2008-03-05");
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(Null().AsInteger(), 0) << "Null converts quietly";
}
