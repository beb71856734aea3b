/*
 * Keeps one shared connection and the global record set, runs statements, and opens the query sets
 * that screens read from. Database::Initialize must run before any set is built, because every
 * set's constructor binds to the shared connection and SharedConnection throws while GDatabase is
 * null. ExecSQL, Execute and ReadValue turn any failure other than EAbort into EStatementError,
 * which keeps the driver's duplicate-key flag and fault kind. TQuerySet::Open and TRecordSet::Open
 * instead show a failed query to the operator and count it in GShownErrors, so their callers get a
 * record count and no exception. TCustomWhere is an in-memory one-row table that holds search
 * criteria.
 */
#include "Database.h"

#include "BackupFiles.h"
#include "HostServices.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "qzLib.h"

#include <filesystem>
#include <iostream>

// Created by Database::Initialize and deleted by Finalize; every set constructor reaches it
// through SharedConnection.
TDatabase* GDatabase = nullptr;
TRecordSet* GRecordSet = nullptr;

QZ_CLASS_IMPL(TDatabase, TObject)
QZ_CLASS_IMPL(TQuerySet, TComponent)
QZ_CLASS_IMPL(TRecordSet, TComponent)
QZ_CLASS_IMPL(TQzClientDataSet, TComponent)
QZ_CLASS_IMPL(TCustomWhere, TQzClientDataSet)

namespace {

// IsSqlServer compares the provider with this exact text, so every provider other than Jet takes
// the server's SQL forms.
constexpr const char* JetProvider = "Microsoft.Jet.OLEDB.4.0";
// Seconds. This applies to commands on the connection, while SetTimeout applies to the sets and
// ReadValue.
constexpr int StatementTimeout = 300;
constexpr int SetTimeout = 120;

TADOConnection* SharedConnection()
{
    // A set built before Initialize fails here, in its constructor, and never gets a null
    // connection.
    if (!GDatabase) throw Exception("数据访问层尚未初始化");
    return GDatabase->Connection();
}

// Opens the shared connection when it is closed (with the string last set).
void OpenShared()
{
    TADOConnection* c = SharedConnection();
    // Reopens with the connection string that Connect last set. Nothing else about the connection
    // changes.
    if (!c->Connected()) c->Open();
}

// Counts every message shown about a failure: query open errors, connect failures and the notice
// that the database cannot be written. Callers read it through Database::ShownErrors.
int GShownErrors = 0;

void ShowOpenError(const std::string& sql, const std::string& message)
{
    ++GShownErrors;
    qzLib::ShowInfo("SQL语句错误,原文如下:\r\n" + sql + "\r\n\r\n错误提示:\r\n" + message);
}

TField* MakeField(TDataSet* ds, TClass fieldClass, const std::string& name)
{
    // The class must derive from TField. A null class is named "nil" in the message.
    if (!fieldClass || !fieldClass->InheritsFrom(TField::StaticClass()))
        throw Exception(Format("'%s' 不是字段类", {fieldClass ? fieldClass->Name : std::string("nil")}));
    TField* f = static_cast<TField*>(fieldClass->Create(ds));
    f->SetFieldName(name);
    // A field keeps the display width of its size and type, in characters
    // (the report designer makes a field dropped on a page that wide); the
    // school's dates are days.
    if (f->InheritsFrom(TDateTimeField::StaticClass())) f->SetDisplayWidth(10);
    return f;
}

}  // namespace

// ---- TDatabase -------------------------------------------------------------------------------

TDatabase::TDatabase() : FConnection(std::make_unique<TADOConnection>())
{
    // The connection opens without asking the operator for a login.
    FConnection->SetLoginPrompt(false);
    FConnection->SetCommandTimeout(StatementTimeout);
    FConnection->SetConnectionTimeout(120);
}

TDatabase::~TDatabase() = default;

bool TDatabase::Connect(const std::string& connStr)
{
    // Cleared so that the cannot-write notice can be shown again for the newly chosen database.
    FToldCannotWrite = false;
    try {
        FConnection->Close();
        FConnection->SetConnectionString(connStr);
        // A file the engine would open may be empty, damaged or another
        // program's: the first read would fail and end the program. It is
        // refused here, untouched, and the connection dialog follows. A
        // school's database made by an older version gains the tables and
        // columns this version reads, its rows kept.
        if (qzAdo::IsJetProvider(connStr)) {
            const std::string file = StringReplace(qzAdo::ConnStrValue(connStr, "Data Source"), "\\", "/",
                                                   {rfReplaceAll});
            // A file behind a folder the operator may not enter is looked
            // at too, so that the refusal names the permission.
            std::error_code ec;
            // exists returns false and sets ec when a folder cannot be entered. The `|| ec` test
            // sends such a file to UpdateSchoolDatabase as well, instead of treating it as absent.
            if (std::filesystem::exists(file, ec) || ec)
                BackupFiles::UpdateSchoolDatabase(file, FConnection->CommandTimeout());
        }
        FConnection->Open();
    } catch (const EAbort&) {
        FConnection->Close();
        throw;
    } catch (const Exception& e) {
        FConnection->Close();
        ++GShownErrors;
        qzLib::ShowInfo(Format("连接时失败,提示如下:\r\n%s", {e.Message()}));
    }
    // Checked even after a failed open, and shown at most once because of FToldCannotWrite.
    if (ReadOnly()) TellCannotWrite(TADOFault::ReadOnly);
    return FConnection->Connected();
}

bool TDatabase::ReadOnly() const { return FConnection->ReadOnly(); }

void TDatabase::TellCannotWrite(TADOFault fault)
{
    // Only ReadOnly and DiskFull set the flag. Any other fault returns early, so a later ReadOnly
    // or DiskFull notice is still shown.
    if (FToldCannotWrite) return;
    const std::string file = GetConnStrValue("Data Source");
    const std::string where = file.empty() ? std::string("数据库") : "数据库文件 " + file;
    if (fault == TADOFault::ReadOnly)
        qzLib::ShowInfo(where + " 只能读取:您可以查询数据,但不能保存任何修改.");
    else if (fault == TADOFault::DiskFull)
        qzLib::ShowInfo(where + " 所在的磁盘已满:您可以查询数据,但不能保存任何修改,请先清理磁盘空间.");
    else
        return;
    FToldCannotWrite = true;
    ++GShownErrors;
}

void TDatabase::EnsureConnected()
{
    if (!FConnection->Connected()) FConnection->Open();
}

void TDatabase::AssignParams(TParameters* params, const TDBParameters& values)
{
    for (const TDBParameter& p : values) params->ParamByName(p.Name)->SetValue(p.Value);
}

void TDatabase::AssignBlobParams(TParameters* params, const TxDBParameters& blobs)
{
    for (const TxDBParameter& p : blobs) params->ParamByName(p.Name)->LoadFromStream(p.Stream, ftBlob);
}

namespace {

// A database another workstation holds, or one that can only be read, is
// told in the program's own sentence: the statement says nothing to the
// operator and goes to the error output for whoever looks into it.
bool ToldInOwnWords(TADOFault fault) { return fault == TADOFault::Busy || fault == TADOFault::ReadOnly; }

}  // namespace

// For Busy or ReadOnly the exception's message is the driver's text alone. Otherwise the message
// is the driver's text followed by the statement. DuplicateKey is what InsertOrUpdate tests.
EStatementError::EStatementError(const std::string& driverMessage, const std::string& sql, bool duplicateKey,
                                 TADOFault fault)
    : Exception(ToldInOwnWords(fault) ? driverMessage : Database::StatementError(driverMessage, sql)),
      DriverMessage(driverMessage), DuplicateKey(duplicateKey), Fault(fault)
{
    // Only the quiet faults write the statement to the error stream, because their message leaves
    // it out.
    if (ToldInOwnWords(fault)) std::cerr << driverMessage << "\n" << sql << std::endl;
}

namespace {

// Runs one step of a statement; a failure (other than the silent one)
// becomes the statement error.
template <class Fn> auto StatementStep(const std::string& sql, Fn&& step)
{
    // EAbort passes through unchanged. Any other Exception is rethrown as EStatementError, and
    // only an EADOError supplies the duplicate-key flag and the fault; any other exception gives
    // false and Other.
    try {
        return step();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        const auto* ado = dynamic_cast<const EADOError*>(&e);
        throw EStatementError(e.Message(), sql, ado && ado->DuplicateKey, ado ? ado->Fault : TADOFault::Other);
    }
}

}  // namespace

std::unique_ptr<TADOQuery> TDatabase::NewCommand(const std::string& sql)
{
    auto q = std::make_unique<TADOQuery>();
    q->SetConnection(FConnection.get());
    q->SQL()->SetText(sql);
    // Commands made here return no rows, so they are only for ExecSQL.
    q->SetExecuteOptions(TExecuteOptions{eoExecuteNoRecords});
    q->SetCommandTimeout(FConnection->CommandTimeout());
    return q;
}

TADOQuery* TDatabase::KeptQuery(const std::string& sql)
{
    // Kept commands are found by their exact SQL text. A new one is returned as built; a found one
    // has its timeout and parameters reset first.
    TADOQuery* q = FKeptQueries.Find(sql);
    if (!q) return FKeptQueries.Add(sql, NewCommand(sql));
    q->SetCommandTimeout(FConnection->CommandTimeout());
    // Every parameter as a new command has it: no value, no type.
    TParameters* ps = q->Parameters();
    for (int p = 0; p < ps->Count(); ++p) {
        // Without this, a parameter typed by an earlier run, for example as an integer, would keep
        // that type when the next run passes a Null.
        ps->Items(p)->SetValue(Variant());
        ps->Items(p)->SetDataType(ftUnknown);
    }
    return q;
}

int TDatabase::ExecSQL(const std::string& sql, const TDBParameters& params, const TxDBParameters& blobs)
{
    // A connection that cannot be opened fails as EStatementError carrying this statement.
    StatementStep(sql, [&] { EnsureConnected(); });
    // A blob is loaded into its parameter with a type of its own, which a
    // later run must not inherit: such statements get a new command.
    std::unique_ptr<TADOQuery> single;
    TADOQuery* q = nullptr;
    // Only statements that have parameters and no blobs are kept. A statement with no parameters,
    // or with any blob, gets a new command that is freed when this call returns.
    if (!params.empty() && blobs.empty()) {
        q = KeptQuery(sql);
    } else {
        single = NewCommand(sql);
        q = single.get();
    }
    AssignParams(q->Parameters(), params);
    AssignBlobParams(q->Parameters(), blobs);
    // Returns the driver's count of changed rows, which callers compare with one to judge a save
    // or delete.
    return StatementStep(sql, [&] {
        q->SetPrepared(true);
        return q->ExecSQL();
    });
}

// Returns the first column of the first row. It returns Null when there is no row, no column, or a
// null value, and it uses a fresh query and SetTimeout on each call.
Variant TDatabase::ReadValue(const std::string& sql, const TDBParameters& params)
{
    StatementStep(sql, [&] { EnsureConnected(); });
    TADOQuery q;
    q.SetConnection(FConnection.get());
    q.SetCommandTimeout(SetTimeout);
    q.SQL()->SetText(sql);
    AssignParams(q.Parameters(), params);
    StatementStep(sql, [&] { q.Open(); });
    if (q.IsEmpty() || q.Fields()->Count() == 0) return Null();
    TField* f = q.Fields()->Fields(0);
    return f->IsNull() ? Null() : f->Value();
}

std::unique_ptr<TADOCommand> TDatabase::CreateCommand(const std::string& sql)
{
    auto cmd = std::make_unique<TADOCommand>();
    cmd->SetConnection(FConnection.get());
    cmd->SetCommandTimeout(FConnection->CommandTimeout());
    cmd->SetCommandText(sql);
    return cmd;
}

// Unlike ExecSQL, this always uses a fresh command and reports no row count.
void TDatabase::Execute(const std::string& sql, const TDBParameters& params, const TxDBParameters& blobs)
{
    StatementStep(sql, [&] { EnsureConnected(); });
    auto cmd = CreateCommand(sql);
    cmd->SetExecuteOptions(TExecuteOptions{eoExecuteNoRecords});
    AssignParams(cmd->Parameters(), params);
    AssignBlobParams(cmd->Parameters(), blobs);
    StatementStep(sql, [&] { cmd->Execute(); });
}

bool TDatabase::GetConnected() const { return FConnection->Connected(); }

void TDatabase::SetConnected(bool v)
{
    if (v)
        FConnection->Open();
    else
        FConnection->Close();
}

// Reads the text after the first place the key appears in the string. For example,
// "Provider=X;Data Source=a.mdb;" with key "Data Source" gives "a.mdb". An unquoted value with no
// ';' after it gives "".
std::string TDatabase::GetConnStrValue(const std::string& key) const
{
    const std::string& s = FConnection->ConnectionString();
    const size_t p = s.find(key);
    if (p == std::string::npos || key.empty()) return "";
    // The +1 steps over the '=' sign.
    const size_t start = p + key.size() + 1;   // past the key and its "="
    if (start > s.size()) return "";
    if (start < s.size() && s[start] == '"') {
        // A value the settings had to quote (it holds ';', a leading quote or
        // blanks at an end): the text inside, doubled quotes made single.
        std::string v;
        for (size_t i = start + 1; i < s.size(); ++i) {
            if (s[i] != '"') {
                v += s[i];
            } else if (i + 1 < s.size() && s[i + 1] == '"') {
                v += '"';
                ++i;
            } else {
                return v;
            }
        }
        return "";   // no closing quote: nothing sound to read
    }
    const size_t end = s.find(';', start);
    if (end == std::string::npos) return "";
    return s.substr(start, end - start);
}

bool TDatabase::IsSqlServer() const { return GetProvider() != JetProvider; }

std::string TDatabase::DateToSql(TDateTime date) const
{
    const std::string text = FormatDateTime("yyyy-mm-dd", date);
    // The same day is written as 'yyyy-mm-dd' for a server and #yyyy-mm-dd# for Jet.
    return IsSqlServer() ? "'" + text + "'" : "#" + text + "#";
}

TDateTime TDatabase::ServerNow()
{
    TRecordSet rs;
    // Uses a temporary set on the shared connection. "select now" is the Jet form.
    rs.Open(IsSqlServer() ? "select GetDate()" : "select now");
    return rs.DataSet()->Fields()->Fields(0)->AsDateTime();
}

void TDatabase::BeginTrans() { FConnection->BeginTrans(); }
void TDatabase::CommitTrans() { FConnection->CommitTrans(); }
void TDatabase::RollbackTrans() { FConnection->RollbackTrans(); }
bool TDatabase::InTransaction() const { return FConnection->InTransaction(); }

namespace Database {

TDBParameter MakeParam(const std::string& name, const Variant& value) { return TDBParameter{name, value}; }

// Tries the insert first and, only on a duplicate key, runs the update with the same parameters.
// Any other error propagates. Returns the row count of the statement that ran last.
int InsertOrUpdate(const std::string& insertSql, const std::string& updateSql, const TDBParameters& params)
{
    try {
        return GDatabase->ExecSQL(insertSql, params);
    } catch (const EStatementError& e) {
        if (!e.DuplicateKey) throw;
    }
    return GDatabase->ExecSQL(updateSql, params);
}

std::string StatementError(const std::string& driverMessage, const std::string& sql)
{
    return driverMessage + "\r\n" + sql;
}

int ShownErrors() { return GShownErrors; }

void Initialize()
{
    // A second call leaves the existing objects in place.
    if (GDatabase) return;
    GDatabase = new TDatabase();
    GRecordSet = new TRecordSet();
}

void Finalize()
{
    // The shared set first lets go of the connection it is bound to.
    if (GRecordSet) GRecordSet->DataSet()->Close();
    delete GDatabase;
    GDatabase = nullptr;
    // Deletes the set and nulls the pointer after the connection is gone.
    FreeAndNil(GRecordSet);
}

}  // namespace Database

// ---- TQuerySet -------------------------------------------------------------------------------

TQuerySet::TQuerySet(TComponent* owner) : TComponent(owner), FQuery(new TADOQuery(this))
{
    // Every query set shares the one connection, with batch-optimistic locking.
    FQuery->SetConnection(SharedConnection());
    FQuery->SetCommandTimeout(SetTimeout);
    FQuery->SetLockType(ltBatchOptimistic);
}

TQuerySet::~TQuerySet() = default;

int TQuerySet::Open(const std::string& sql, const TDBParameters& params)
{
    FQuery->Close();
    FQuery->SQL()->SetText(sql);
    TDatabase::AssignParams(FQuery->Parameters(), params);
    try {
        OpenShared();
        FQuery->Open();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        // Shown and counted, not thrown, so Open still returns RecordCount.
        ShowOpenError(sql, e.Message());
    }
    return FQuery->RecordCount();
}

TField* TQuerySet::AddField(TClass fieldClass, const std::string& name, const std::string& label,
                            bool visible, int size)
{
    TField* f = MakeField(FQuery, fieldClass, name);
    f->SetDisplayLabel(label);
    f->SetDataSet(FQuery);
    f->SetVisible(visible);
    // A negative size keeps the size the field class gives.
    if (size >= 0) f->SetSize(size);
    return f;
}

// ---- TRecordSet ------------------------------------------------------------------------------

TRecordSet::TRecordSet(TComponent*) : TComponent(nullptr), FDataSet(new TADODataSet(this))
{
    FDataSet->SetConnection(SharedConnection());
    FDataSet->SetCommandTimeout(SetTimeout);
    FDataSet->SetLockType(ltBatchOptimistic);
}

TRecordSet::~TRecordSet() = default;

int TRecordSet::Open(const std::string& sql, const TDBParameters& params)
{
    FDataSet->Close();
    FDataSet->SetCommandText(sql);
    TDatabase::AssignParams(FDataSet->Parameters(), params);
    try {
        OpenShared();
        FDataSet->Open();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        ShowOpenError(sql, e.Message());
    }
    return FDataSet->RecordCount();
}

TField* TRecordSet::AddField(TClass fieldClass, const std::string& name, const std::string& label,
                             bool visible, int size)
{
    TField* f = MakeField(FDataSet, fieldClass, name);
    f->SetDisplayLabel(label);
    f->SetDataSet(FDataSet);
    f->SetVisible(visible);
    if (size >= 0) f->SetSize(size);
    return f;
}

std::string TRecordSet::JoinField(TField* field, const std::string& separator)
{
    // Returns "" for an inactive or empty set or a null field. For example, rows A and B with ", "
    // give "A, B", and the cursor is left at Eof.
    if (!FDataSet->Active() || FDataSet->IsEmpty() || !field) return "";
    std::string out;
    bool first = true;
    FDataSet->First();
    while (!FDataSet->Eof()) {
        if (!first) out += separator;
        out += field->AsString();
        first = false;
        FDataSet->Next();
    }
    return out;
}

void TRecordSet::DeleteCurrent()
{
    // Does nothing on an empty set.
    if (!FDataSet->IsEmpty()) FDataSet->Delete();
}

// Deletes rows one at a time until RecordCount reaches zero.
void TRecordSet::DeleteAll()
{
    while (FDataSet->RecordCount() > 0) FDataSet->Delete();
}

// ---- TQzClientDataSet ------------------------------------------------------------------------

TQzClientDataSet::TQzClientDataSet(TComponent* owner)
    : TComponent(owner), FDataSet(std::make_unique<TADODataSet>())
{
    // This dataset gets no connection here; it is filled from its FieldDefs instead.
    FDataSet->SetLockType(ltBatchOptimistic);
}

TQzClientDataSet::~TQzClientDataSet()
{
    // Exceptions from Close are swallowed so that the destructor never throws.
    Destroying();
    try {
        FDataSet->Close();
    } catch (...) {
    }
}

TField* TQzClientDataSet::AddField(TClass fieldClass, const std::string& name, bool visible,
                                   const std::string& label)
{
    TField* f = MakeField(FDataSet.get(), fieldClass, name);
    f->SetDisplayLabel(label);
    f->SetDataSet(FDataSet.get());
    f->SetVisible(visible);
    return f;
}

TField* TQzClientDataSet::AddFieldDef(TClass fieldClass, const std::string& name, int size, bool visible,
                                      TFieldType dataType, const std::string& label)
{
    FDataSet->FieldDefs()->Add(name, dataType, size, false);
    TField* f = AddField(fieldClass, name, visible, label);
    // Only sizes over 20 are set on the field, capped at 140: a def of 200 gives a field of 140,
    // and 50 stays 50. The def keeps the full size.
    if (size > 20) f->SetSize(size < 140 ? size : 140);
    return f;
}

// ---- TCustomWhere ----------------------------------------------------------------------------

TCustomWhere::TCustomWhere(TComponent* owner) : TQzClientDataSet(owner) {}

TField* TCustomWhere::Def(const std::string& name, TFieldType type, int size)
{
    // The field class follows the data type, and the field's name doubles as its label.
    TClass cls = DefaultFieldClass(type);
    return AddFieldDef(cls, name, size, true, type, name);
}

void TCustomWhere::CreateRecord()
{
    // Builds the in-memory table from the defs and appends the single row that criteria forms
    // edit.
    DataSet()->CreateDataSet();
    DataSet()->Append();
}

void TCustomWhere::Clear()
{
    // Drops the row being edited and starts an empty one, so every criterion reads as null.
    DataSet()->Cancel();
    DataSet()->Append();
}

void TCustomWhere::FlushEdits()
{
    // Writes pending edits into the record so that IsSet and HasText see what was typed before it
    // is posted.
    if (IsEditState(DataSet()->State())) DataSet()->UpdateRecord();
}

// A null field pointer counts as not set.
bool TCustomWhere::IsSet(TField* f) const { return f && !f->IsNull(); }

// Also treats empty text as not given.
bool TCustomWhere::HasText(TField* f) const { return f && !f->IsNull() && !f->AsString().empty(); }
