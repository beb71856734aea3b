// The project unit: product globals, the program folder, the configuration
// file cfg.ini with its three connection kinds (TConfiger), and the
// process-wide company, settings, pick lists and operator objects with the
// start-up settings the whole program relies on.
#pragma once

#include "IniFiles.h"
#include "System.h"
#include <memory>
#include <string>

class TCompany;
class TKeyValue2;
class TPickListSet;
class TOperator;

namespace qzProj {

// Product globals, set once by the program's main block.
extern std::string ProductTitle;
extern std::string ProductEdition;
extern std::string ProductCode;
extern std::string ProductBuild;
extern std::string ProjectName;

// The folder of the program file, without a trailing delimiter.
std::string ProgramFolder();
// Points ProgramFolder elsewhere (tests); an empty text restores the real one.
void SetProgramFolder(const std::string& folder);

// Where the program's files lie. Run from its build folder, all of them lie
// beside the program. An installed program (in <prefix>/bin, with its data
// folder <prefix>/share/pemtal) reads the files it ships from its data
// folder and keeps the user's own in the user's folders: cfg.ini in
// $XDG_CONFIG_HOME/pemtal, the database in $XDG_DATA_HOME/pemtal. The
// layout decides, never whether a folder happens to be writable.
bool Installed();
// The files the program ships: the template database, the example
// workbooks, the help pages, the read-me files, the splash picture.
std::string DataFolder();
// The folder of cfg.ini.
std::string ConfigFolder();
// The built-in database file (the default connection) and the template
// it is made from.
std::string DefaultDatabaseFile();
std::string TemplateDatabaseFile();
// An installed program's first start: the user's folders are made and
// cfg.ini is copied from the data folder, so that a new user connects to
// the built-in database. Settings already there are kept. Raises
// Exception naming the file when it cannot be written.
void MakeConfiguration();
// Makes the built-in database file from the template when there is none.
// An existing file is never replaced, whatever it holds. Raises Exception
// naming the file when the template is missing or the copy fails.
void MakeDefaultDatabase();

// Applies the start-up settings (date formats, lenient Null conversion) and
// makes GCompany, GKeyValue2, GPickListSet and GOperator, in this order.
// Runs after Database::Initialize.
void Initialize();
// Frees those objects in the same order and clears the product globals.
void Finalize();

}  // namespace qzProj

extern TCompany* GCompany;
extern TKeyValue2* GKeyValue2;
extern TPickListSet* GPickListSet;
extern TOperator* GOperator;

// Reads and writes cfg.ini and turns it into the connection string of the
// chosen connection kind. The object always holds plain values; the secret
// keys are scrambled in the file.
class TConfiger : public TObject {
    QZ_CLASS(TConfiger, TObject)
public:
    // Connection kinds (providerIdx).
    static constexpr int kindSqlServer = 0;
    static constexpr int kindJet = 1;
    static constexpr int kindDip = 2;

    // Opens cfg.ini in the program folder and reads every key but the stored
    // connection string and the last login id.
    TConfiger();
    ~TConfiger() override;

    std::string mssqlServer;
    int mssqlPort = 1433;
    std::string mssqlDb;
    std::string mssqlUser;
    std::string mssqlPw;
    // Set by the connection dialog only; never stored.
    bool SmartConnect = false;
    std::string jetfile;
    std::string jetUser;
    std::string jetPw;
    std::string dipUrl;
    std::string dipUser;
    int providerIdx = 0;
    bool defaultCon = true;
    bool developer = false;

    // Writes every setting back, then the connection string of the chosen
    // kind (scrambled) as ConnStr.
    void Save();
    // The connection string to use now.
    std::string GetConnStr();
    // Asks the connection-information service; empty when the answer is
    // unusable or the request fails (the latter is reported).
    std::string GetDipConnStr();
    // The connection string of the service's reply: five lines (server,
    // port, user, password, database), the server's alias written on the
    // way; empty for any other reply.
    static std::string DipReplyConnStr(const std::string& reply);
    // Writes (or with deleteAlias removes) the SQL Server client alias of a server.
    static void SetServerAlias(const std::string& server, const std::string& port, bool deleteAlias);

    static std::string GetLastLoginId();
    static void SetLastLoginId(const std::string& loginId);

    // The connection strings of the two stored kinds, from the current values.
    std::string SqlServerConnStr() const;
    std::string JetConnStr() const;
    // True when the settings choose the built-in database.
    bool UsesDefaultDatabase() const { return providerIdx == kindJet && defaultCon; }
    // The built-in database (qzProj::DefaultDatabaseFile).
    static std::string DefaultConnStr();
    static std::string IniFileName();

    TCustomIniFile* Ini() const { return FIni.get(); }

private:
    void OpenIni();
    std::string ReadScrambled(const std::string& ident) const;
    void WriteScrambled(const std::string& ident, const std::string& value);

    std::unique_ptr<TCustomIniFile> FIni;
};
