#pragma once
// Opening the session database of a data folder, with every way it can go wrong turned into an
// outcome and a Turkish notice for the user:
//   opened       the last session was read (or a new, empty database made)
//   setAside     the file was damaged or not a session; it was renamed beside itself and a new,
//                empty database made
//   locked       another running Velumo holds it: memory only
//   newerSchema  a newer Velumo wrote it: left untouched, memory only
//   unavailable  the folder or file cannot be used at all: memory only
// A look from outside the program (the command line) asks for no repair: a missing file is then not
// made (absent) and a damaged one is reported (damaged) and left for the program to set aside.

#include "app/session/sqlite_session_keeper.h"

#include <QString>
#include <memory>
#include <optional>

struct SessionOpenOptions {
    // How long to wait for another program that holds the database before calling it locked.
    int busyWaitMs = 400;
    // The most pages the database may grow to; stands in for a full disk.
    std::optional<int> pageLimit;
    // False: make no new file and set nothing aside.
    bool repair = true;
};

struct SessionOpening {
    enum class Outcome { opened, setAside, locked, newerSchema, unavailable, absent, damaged };
    Outcome outcome = Outcome::unavailable;
    // None unless opened or setAside.
    std::unique_ptr<SqliteSessionKeeper> keeper;
    // Empty when there is nothing to tell.
    QString notice;
    // Where a damaged file went (setAside).
    QString setAsidePath;
};

// "<dataDir>/session.sqlite".
QString sessionDatabasePath(const QString& dataDir);
// The folder the kept results' images are moved into.
QString sessionImagesPath(const QString& dataDir);
SessionOpening openSessionDatabase(const QString& dataDir, const SessionOpenOptions& options = {});
