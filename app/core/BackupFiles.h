// The school's database file as a backup: copied whole through the
// engine's online backup, and a file chosen for restoring (or connected at
// start-up) checked against the schema the program creates before anything
// is replaced with it or read from it. Errors raise Exception with the
// engine's message or, for a file that is not the school's database, a
// message naming the file and what it lacks.
#pragma once

#include "Exceptions.h"

#include <string>

namespace BackupFiles {

// How long a copy waits for another workstation that holds a database file
// when its caller names no time-out: a statement's.
constexpr int DefaultWaitSeconds = 300;

// The work waited for another workstation that holds the school's file and
// gave up (the operator's 取消, or the time-out passed). Nothing was written:
// no backup file, no scratch file, the school's file as it was. The message
// says which, in a sentence a caller can put in its own.
class EHeldByOtherWorkstation : public Exception {
public:
    EHeldByOtherWorkstation(bool gaveUp, int seconds);
    const char* ClassName() const override { return "EHeldByOtherWorkstation"; }
    bool GaveUp;
};

// The schema script the program makes its database file from (built in).
extern const char* const SchoolSchemaScript;

// Every function below that opens a file another workstation may hold
// waits for it up to `waitSeconds`, as a statement of the program does
// (the busy cursor, then the window whose 取消 gives up), and raises
// EHeldByOtherWorkstation when it gives up.

// A consistent copy of the database file, written whole (a scratch file
// renamed at the end). A failure names its cause: the disk full, no
// permission, the folder missing.
void SqliteCopy(const std::string& from, const std::string& to, int waitSeconds = DefaultWaitSeconds);
// Refuses a file that is empty, no database or another program's: one
// lacking a table or a column the school's database has held since its
// first version. A school's database made by an older version of the
// program, lacking tables or columns the schema gained since, passes.
// Cheap enough for every start-up.
void CheckSchoolTables(const std::string& file, int waitSeconds = DefaultWaitSeconds);
// The same, and refuses a damaged file.
void CheckSchoolDatabase(const std::string& file, int waitSeconds = DefaultWaitSeconds);
// Refuses a file as CheckSchoolTables does, then adds to an older school's
// database the tables and columns the schema gained since, in one
// transaction; nothing is replaced or dropped. A file that needs nothing
// is only read.
void UpdateSchoolDatabase(const std::string& file, int waitSeconds = DefaultWaitSeconds);
// Waits until no other workstation reads or writes the database file (a
// moment when it could be written whole), then lets it go: the restore
// waits here while the program's own windows still show the school.
void WaitUntilFree(const std::string& file, int waitSeconds = DefaultWaitSeconds);
// Replaces the database in the file `to` with the one in `from`, in one
// transaction of the target: a failure half-way leaves it as it was. A
// backup made before the schema gained a table or a column arrives with
// them added; the file `from` is only read.
void CopyInto(const std::string& from, const std::string& to, int waitSeconds = DefaultWaitSeconds);

}  // namespace BackupFiles
