/*
 * Business objects over the shared connection. TCompany holds the school's one Company row, and
 * TOperator one login with its rights. TOperatorSet, TPickListSet and TKeyValue2 are record sets
 * over the operator, options and keyvalue tables. Single-row reads borrow GRecordSet and close it
 * again before returning. Each write goes to the database first through GDatabase and is then
 * repeated in the open local set, whose own edits reach nothing, so the shown rows match without a
 * reopen. Saves try an update and fall back to InsertOrUpdate, which copes with a row another
 * workstation inserted meanwhile.
 */
#include "Objs.h"

#include "SysUtils.h"
#include "qzLib.h"

using Database::MakeParam;

QZ_CLASS_IMPL(TCompany, TObject)
QZ_CLASS_IMPL(TOperator, TObject)
QZ_CLASS_IMPL(TOperatorSet, TRecordSet)
QZ_CLASS_IMPL(TPickListSet, TRecordSet)
QZ_CLASS_IMPL(TKeyValue2, TRecordSet)

namespace {

std::string Text(TDataSet* ds, const std::string& name) { return ds->FieldByName(name)->AsString(); }

}  // namespace

// ---- TCompany --------------------------------------------------------------------------------

void TCompany::Load()
{
    // Every member is reset first, so an empty Company table leaves Id 0 and empty texts.
    Id = 0;
    CompanyName = Manager = Tel = Fax = Address = Zip = Profile = "";
    Updated = false;
    GRecordSet->Open("select * from Company");
    TDataSet* ds = GRecordSet->DataSet();
    if (!ds->IsEmpty()) {
        // Only the first row is read.
        ds->First();
        Id = ds->FieldByName("Id")->AsInteger();
        CompanyName = Text(ds, "CompanyName");
        Manager = Text(ds, "Manager");
        Tel = Text(ds, "Tel");
        Fax = Text(ds, "Fax");
        Address = Text(ds, "Address");
        Zip = Text(ds, "Zip");
        Profile = Text(ds, "Profile");
        Updated = ds->FieldByName("Updated")->AsBoolean();
    }
    ds->Close();
}

// Counts GbkLength of the name, not its characters.
bool TCompany::IsFilled() const { return GbkLength(CompanyName) > 7; }

bool TCompany::Exists()
{
    // Open returns the record count, so the row exists only when exactly one matches.
    const int n = GRecordSet->Open("select 1 from Company where Id=:Id", {MakeParam("Id", Id)});
    GRecordSet->DataSet()->Close();
    return n == 1;
}

void TCompany::Save()
{
    // The same parameters serve the update and the insert.
    const TDBParameters params = {
        MakeParam("Id", Id),           MakeParam("CompanyName", CompanyName), MakeParam("Manager", Manager),
        MakeParam("Tel", Tel),         MakeParam("Fax", Fax),                 MakeParam("Address", Address),
        MakeParam("Zip", Zip),         MakeParam("Profile", Profile),         MakeParam("Updated", Updated),
    };
    const std::string update = "update Company set CompanyName=:CompanyName,Manager=:Manager,Tel=:Tel,Fax=:Fax,"
                               "Address=:Address,Zip=:Zip,Profile=:Profile,Updated=:Updated where Id=:Id";
    // The school's one record is made again when it is not there, also when
    // it went after the test: an update of no row would keep nothing typed.
    if (Exists() && GDatabase->ExecSQL(update, params) == 1) return;
    Database::InsertOrUpdate("insert into Company(Id,CompanyName,Manager,Tel,Fax,Address,Zip,Profile,Updated) "
                             "values (:Id,:CompanyName,:Manager,:Tel,:Fax,:Address,:Zip,:Profile,:Updated)",
                             update, params);
}

// ---- TOperator -------------------------------------------------------------------------------

void TOperator::Reset() { LoginId = Password = Name = Contact = Note = Rights = ""; }

bool TOperator::Load(const std::string& loginId)
{
    // The fields are read by position below, so this column order must match the indexes 0 to 5.
    const int n = GRecordSet->Open("select LoginId,Password,Name,Contact,[Note],Rights from operator "
                                   "where LoginId=:LoginId",
                                   {MakeParam("LoginId", loginId)});
    TDataSet* ds = GRecordSet->DataSet();
    // Only exactly one match counts as found; otherwise Reset clears the members, so a failed
    // lookup never keeps the previous operator.
    const bool found = n == 1;
    if (found) {
        ds->First();
        LoginId = ds->Fields()->Fields(0)->AsString();
        Password = ds->Fields()->Fields(1)->AsString();
        Name = ds->Fields()->Fields(2)->AsString();
        Contact = ds->Fields()->Fields(3)->AsString();
        Note = ds->Fields()->Fields(4)->AsString();
        Rights = ds->Fields()->Fields(5)->AsString();
    } else {
        Reset();
    }
    ds->Close();
    return found;
}

bool TOperator::CheckPassword(const std::string& password) const
{
    // An operator that failed to load never passes, even with an empty password.
    return !LoginId.empty() && Password == password;
}

bool TOperator::HasRight(int rightId) const
{
    // The "sa" login holds every right without a Rights list.
    if (LoginId == "sa") return true;
    // The id must appear between commas, so Rights must start and end with one: ",3,12," grants 12
    // but not 1 or 2.
    return Rights.find("," + IntToStr(rightId) + ",") != std::string::npos;
}

std::string TOperator::RefusalText(int rightId)
{
    return Format("对不起,您没有该功能的操作权限,请与管理员联系(%d).", {rightId});
}

bool TOperator::CheckRight(int rightId, bool abortOnRefusal)
{
    // Abort is called only after the refusal was shown.
    if (HasRight(rightId)) return true;
    qzLib::ShowInfo(RefusalText(rightId));
    if (abortOnRefusal) Abort();
    return false;
}

bool TOperator::SavePassword(const std::string& newPassword)
{
    // Keyed on the LoginId loaded; true only when exactly one row changed.
    return GDatabase->ExecSQL("update operator set [Password]=:Password where LoginId=:LoginId",
                              {MakeParam("Password", newPassword), MakeParam("LoginId", LoginId)}) == 1;
}

// ---- TOperatorSet ----------------------------------------------------------------------------

TOperatorSet::TOperatorSet(TComponent* owner) : TRecordSet(owner)
{
    // Size 0 is applied to the string fields because AddField applies any size of 0 or more.
    UserIdField = AddField(TWideStringField::StaticClass(), "LoginId", "登陆名", true, 0);
    PasswdField = AddField(TWideStringField::StaticClass(), "Password", "密码", true, 0);
    NameField = AddField(TWideStringField::StaticClass(), "Name", "姓名", true, 0);
    ContactField = AddField(TWideStringField::StaticClass(), "Contact", "联系方式", true, 0);
    NoteField = AddField(TWideStringField::StaticClass(), "Note", "备注", true, 0);
    RightsField = AddField(TMemoField::StaticClass(), "Rights", "权限", true);
    // The set opens at once, unlike the other sets here, which open lazily.
    Open();
}

// The "sa" login is left out, so it is never listed or edited here.
void TOperatorSet::Open() { TRecordSet::Open("select * from operator where LoginId<>'sa'"); }

void TOperatorSet::AddOperator(const std::string& loginId, const std::string& password, const std::string& name,
                               const std::string& contact, const std::string& note, const std::string& rights)
{
    // Execute raises on failure before the local append, so the local set gets only rows the
    // database took.
    GDatabase->Execute("insert into operator(LoginId,[Password],Name,Contact,[Note],Rights)"
                       "values(:LoginId,:Password,:Name,:Contact,:Note,:Rights)",
                       {MakeParam("LoginId", loginId), MakeParam("Password", password), MakeParam("Name", name),
                        MakeParam("Contact", contact), MakeParam("Note", note), MakeParam("Rights", rights)});
    TDataSet* ds = DataSet();
    // With the set closed, only the database gets the row.
    if (!ds->Active()) return;
    ds->Append();
    UserIdField->SetAsString(loginId);
    PasswdField->SetAsString(password);
    NameField->SetAsString(name);
    ContactField->SetAsString(contact);
    NoteField->SetAsString(note);
    RightsField->SetAsString(rights);
    ds->Post();
}

bool TOperatorSet::UpdateOperator(const std::string& loginId, const std::string& password,
                                  const std::string& name, const std::string& contact, const std::string& note,
                                  const std::string& rights)
{
    // Any count other than one, a missing login included, returns false and leaves the local set
    // alone.
    if (GDatabase->ExecSQL("update operator set [Password]=:Password,Name=:Name,Contact=:Contact,[Note]=:Note,"
                           "Rights=:Rights where LoginId=:LoginId",
                           {MakeParam("Password", password), MakeParam("Name", name), MakeParam("Contact", contact),
                            MakeParam("Note", note), MakeParam("Rights", rights), MakeParam("LoginId", loginId)}) != 1)
        return false;
    TDataSet* ds = DataSet();
    // A login not in the local set still counts as saved. Locate moves the cursor onto the row to
    // edit.
    if (!ds->Active() || !ds->Locate("LoginId", Variant(loginId), TLocateOptions{})) return true;
    ds->Edit();
    PasswdField->SetAsString(password);
    NameField->SetAsString(name);
    ContactField->SetAsString(contact);
    NoteField->SetAsString(note);
    RightsField->SetAsString(rights);
    ds->Post();
    return true;
}

void TOperatorSet::DeleteOperator(const std::string& loginId)
{
    GDatabase->Execute("delete from operator where LoginId=:LoginId", {MakeParam("LoginId", loginId)});
    TDataSet* ds = DataSet();
    // Removes the row locally too, when the open set holds it.
    if (ds->Active() && ds->Locate("LoginId", Variant(loginId), TLocateOptions{})) ds->Delete();
}

// ---- TPickListSet ----------------------------------------------------------------------------

TPickListSet::TPickListSet(TComponent* owner) : TRecordSet(owner)
{
    KeyField = AddField(TIntegerField::StaticClass(), "Key", "Key", true);
    LabelField = AddField(TWideStringField::StaticClass(), "Label", "Label", true, 0);
    // Nothing opens here; EnsureOpen opens the set when it is first counted.
    ListField = AddField(TMemoField::StaticClass(), "List", "List", true);
}

bool TPickListSet::SetList(int key, const std::string& list)
{
    // The label is set to a single space on every save.
    const TDBParameters params = {MakeParam("Label", " "), MakeParam("List", list), MakeParam("Key", key)};
    const std::string update = "update options set [Label]=:Label, [List]=:List where [Key]=:Key";
    if (GDatabase->ExecSQL(update, params) == 1) return true;
    // True only when exactly one row changed.
    return Database::InsertOrUpdate("insert into options([Label], [List], [Key])values(:Label, :List, :Key)", update,
                                    params) == 1;
}

bool TPickListSet::GetList(int key, std::string& list)
{
    const int n = GRecordSet->Open("select [Key], [Label], [List] from options where [Key]=:Key",
                                   {MakeParam("Key", key)});
    TDataSet* ds = GRecordSet->DataSet();
    list.clear();
    // With several rows for the key, the first one's list is taken but the result is false.
    if (n > 0) {
        ds->First();
        list = ds->FieldByName("List")->AsString();
    }
    ds->Close();
    return n == 1;
}

void TPickListSet::EnsureOpen(bool force)
{
    // force reopens the set to take up rows other workstations added.
    if (force || !DataSet()->Active()) TRecordSet::Open("select * from options order by [Key]");
}

int TPickListSet::Count()
{
    EnsureOpen(false);
    return DataSet()->RecordCount();
}

void TPickListSet::SetCount(int n)
{
    EnsureOpen(false);
    TDataSet* ds = DataSet();
    // Grows the list to n rows and never shrinks it.
    if (ds->RecordCount() >= n) return;
    // New keys continue from the largest key in the table: with keys 1, 2 and 5 held and n of 5,
    // it inserts 6 and 7.
    GRecordSet->Open("select max([Key]) from options");
    int key = GRecordSet->DataSet()->Fields()->Fields(0)->AsInteger();
    GRecordSet->DataSet()->Close();
    // The local count grows with each Post, which ends the loop.
    while (ds->RecordCount() < n) {
        ++key;
        // A key another workstation added a moment before is there already.
        try {
            GDatabase->Execute("insert into options([Key], List) values (:Key, :List)",
                               {MakeParam("Key", key), MakeParam("List", Null())});
        } catch (const EStatementError& e) {
            // A duplicate key still gets its local row, since the row exists in the database.
            if (!e.DuplicateKey) throw;
        }
        ds->Append();
        KeyField->SetAsInteger(key);
        ListField->SetAsString("");
        ds->Post();
    }
}

// ---- TKeyValue2 ------------------------------------------------------------------------------

TKeyValue2::TKeyValue2(TComponent* owner) : TRecordSet(owner)
{
    KeyIdField = AddField(TIntegerField::StaticClass(), "KeyId", "KeyId", true);
    VintField = AddField(TIntegerField::StaticClass(), "Vint", "Vint", true);
    VstrField = AddField(TMemoField::StaticClass(), "Vstr", "Vstr", true);
    VfloatField = AddField(TFloatField::StaticClass(), "Vfloat", "Vfloat", true);
    VboolField = AddField(TBooleanField::StaticClass(), "Vbool", "Vbool", true);
}

void TKeyValue2::Open() { TRecordSet::Open("select * from keyvalue"); }

bool TKeyValue2::EnsureKey(int keyId)
{
    TDataSet* ds = DataSet();
    if (!ds->Active()) Open();
    // Locate leaves the cursor on the key's row, where SetValues and GetPrompt read and write.
    if (ds->Locate("KeyId", Variant(keyId), TLocateOptions{})) return true;
    // The set is closed so that the reopen below holds the new row.
    ds->Close();
    // A key another workstation added a moment before is there already.
    try {
        GDatabase->Execute("insert into keyvalue(KeyId) values (:KeyId)", {MakeParam("KeyId", keyId)});
    } catch (const EStatementError& e) {
        // A database that cannot store the row reports false once the operator is told, instead of
        // raising.
        if (e.Fault == TADOFault::DiskFull || e.Fault == TADOFault::ReadOnly) {
            // The program still starts, for looking things up.
            GDatabase->TellCannotWrite(e.Fault);
            Open();
            return false;
        }
        if (!e.DuplicateKey) throw;
    }
    Open();
    // Reopened and located so the cursor is on the new row.
    return ds->Locate("KeyId", Variant(keyId), TLocateOptions{});
}

bool TKeyValue2::WriteValues(int keyId, const std::string& vstr, bool vbool, double vfloat, int vint)
{
    const TDBParameters params = {MakeParam("Vstr", vstr), MakeParam("Vint", vint), MakeParam("Vfloat", vfloat),
                                  MakeParam("Vbool", vbool), MakeParam("KeyId", keyId)};
    const std::string update =
        "update keyvalue set Vstr=:Vstr, Vint=:Vint, Vfloat=:Vfloat, Vbool=:Vbool where KeyId=:KeyId";
    // True only when exactly one row changed, by the update or by InsertOrUpdate.
    if (GDatabase->ExecSQL(update, params) == 1) return true;
    return Database::InsertOrUpdate("insert into keyvalue(Vstr, Vint, Vfloat, Vbool, KeyId)"
                                    "values(:Vstr, :Vint, :Vfloat, :Vbool, :KeyId)",
                                    update, params) == 1;
}

bool TKeyValue2::SetValues(int keyId, const std::string& vstr, bool vbool, double vfloat, int vint)
{
    if (!WriteValues(keyId, vstr, vbool, vfloat, vint)) return false;
    TDataSet* ds = DataSet();
    // Edits the row under the cursor, which after EnsureKey is the key's row.
    if (ds->Active() && !ds->IsEmpty()) {
        ds->Edit();
        VstrField->SetAsString(vstr);
        VboolField->SetAsBoolean(vbool);
        VfloatField->SetAsFloat(vfloat);
        VintField->SetAsInteger(vint);
        ds->Post();
    }
    return true;
}

void TKeyValue2::SetPrompt(int index, bool value)
{
    // The write below goes ahead whatever EnsureKey returns.
    EnsureKey(index);
    // The flag is kept in Vbool; Vstr, Vfloat and Vint are cleared to "", 0 and 0.
    SetValues(index, "", value, 0, 0);
}

bool TKeyValue2::GetPrompt(int index)
{
    if (!EnsureKey(index)) return false;
    // A null flag reads false, as does a key that could not be made.
    return !VboolField->IsNull() && VboolField->AsBoolean();
}
