// The school's database file as a backup: copied whole through the
// engine's online backup, and a file chosen for restoring (or connected at
// start-up) checked against the schema the program creates before anything
// is replaced with it or read from it. Errors raise Exception with the
// engine's message or, for a file that is not the school's database, a
// message naming the file and what it lacks.
#pragma once

#include <string>

namespace BackupFiles {

// The schema script the program makes its database file from (built in).
extern const char* const SchoolSchemaScript;

// A consistent copy of the database file, written whole (a scratch file
// renamed at the end). A failure names its cause: the disk full, no
// permission, the folder missing.
void SqliteCopy(const std::string& from, const std::string& to);
// Refuses a file that is empty or lacks a table or a column of the school's
// schema. Cheap enough for every start-up.
void CheckSchoolTables(const std::string& file);
// Refuses a file that is no intact database holding the school's schema.
void CheckSchoolDatabase(const std::string& file);
// Replaces the database in the file `to` with the one in `from`, in one
// transaction of the target: a failure half-way leaves it as it was.
void CopyInto(const std::string& from, const std::string& to);

}  // namespace BackupFiles
