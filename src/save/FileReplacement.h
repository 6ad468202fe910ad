#pragma once

#include "page/PageInputs.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <string_view>

// The program's one way of replacing a file, over QSaveFile, and the two
// QSaveFile faults worked around in it, both seen with Qt 6.4.2:
//
// Symptom 1: QSaveFile::commit() reports neither a failed flush nor a failed
// sync (QTBUG-75077, https://bugreports.qt.io/browse/QTBUG-75077): on a full
// disk a buffered write is cut short in the flush inside commit(), and commit()
// still puts the short file in the old one's place.
// Workaround: the file is opened unbuffered, where write() itself reports a
// short write. A failed sync inside commit() is still not seen: syncing here as
// well costs a second flush of the disk's cache, a third of the whole save.
// It can go once the Replacement tests' OnAFullDisk case (FileReplacementTest)
// passes with the file opened buffered.
//
// Symptom 2: QSaveFile names its temporary file after the file it replaces
// plus seven bytes (".XXXXXX"), so a file whose name is within seven bytes of
// the file system's limit is written once and never replaced. No upstream
// report found.
// Workaround: such a file is replaced through a new file beside it whose name
// is cut short to fit, made, synced and renamed over the file here.
// It can go once QSaveFile replaces a file of a 255-byte name: the
// PageNameLength tests (PageFileTest) then pass without this branch.

namespace leafcraft {

// Replaces the file `fileName` whole. The new bytes go into a new file beside it, which takes its
// place only on Commit(); until then, and on every failure, the file stays as it was, and the new
// file is removed when the object goes uncommitted. A file that may not be written is refused.
// A new file left behind by a kill mid-save, where the file system has no unnamed files (exFAT,
// network shares), is never removed later: nothing tells it from a user's file of that name.
class FileReplacement {
public:
    // Makes the new file. Throws SaveError carrying `errorPath` when it cannot be made.
    FileReplacement(const QString& fileName, const Text& errorPath);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Writes all of `bytes`. Throws SaveError when they cannot be written.
    void Write(std::string_view bytes);
    // Brings the new file's data to the disk and puts the file in the old one's place. Throws
    // SaveError when it cannot be put there.
    void Commit();

private:
    [[noreturn]] void Fail(const QString& reason);

    QString fileName_;
    Text errorPath_;
    // The file is replaced through QSaveFile, or, where QSaveFile's temporary name would be too
    // long, through `shortNamed_`, a new file of a shorter name beside it.
    QSaveFile saveFile_;
    QFile shortNamed_;
    bool throughShortName_ = false; // `shortNamed_` was made, and is this object's to remove
    bool committed_ = false;
};

} // namespace leafcraft
