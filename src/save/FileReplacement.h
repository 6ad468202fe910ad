#pragma once

#include "page/PageInputs.h"

#include <QString>

#include <string>
#include <string_view>

#ifdef _WIN32
#include <QFile>
#include <QSaveFile>
#endif

// On Windows, the file is replaced through QSaveFile, with the two QSaveFile
// faults below worked around, both seen with Qt 6.4.2:
//
// Symptom 1: QSaveFile::commit() reports neither a failed flush nor a failed
// sync (QTBUG-75077, https://bugreports.qt.io/browse/QTBUG-75077): on a full
// disk a buffered write is cut short in the flush inside commit(), and commit()
// still puts the short file in the old one's place.
// Workaround: the file is opened unbuffered, where write() itself reports a
// short write.
// It can go once a full disk (a short write) fails the save with the file
// opened buffered.
//
// Symptom 2: QSaveFile names its temporary file after the file it replaces
// plus seven bytes (".XXXXXX"), so a file whose name is within seven bytes of
// the file system's limit is written once and never replaced. No upstream
// report found.
// Workaround: such a file is replaced through a new file beside it whose name
// is cut short to fit, made and renamed over the file here.
// It can go once QSaveFile replaces a file of a 255-character name.
//
// Elsewhere the program replaces the file itself, one way for every name: a
// new file without a name (O_TMPFILE) in the directory of the file really
// replaced (a symbolic link is followed), given a short name of the program's
// own (".leafcraft-" and six letters) only once its data is on the disk, and
// renamed over the file at once. A file system without unnamed files (vfat,
// exFAT, NFS, CIFS) gets the new file under that short name from the start.

namespace leafcraft {

// Replaces the file `fileName` whole. The new bytes go into a new file, which takes the old one's
// place only on Commit(); until then, and on every failure, the file stays as it was, and the new
// file is removed. A file that may not be written is refused. A symbolic link is followed to the
// file it names, which is the file replaced; the link stays as it was.
//
// The new file is made private to its writer and, where a file is replaced, given that file's
// mode, and its group and set-group-ID bit where its writer may (the group's permissions are
// dropped where the group cannot be kept); where the file system refuses to set the mode, the
// replacement goes on only if the new file already shows the old one's permissions (a file system
// without modes gives every file the same), and fails otherwise.
//
// A kill between the new file's naming and its rename (or, where the file system has no unnamed
// files, at any time during the save) leaves a file of the program's short name beside the page;
// it is never removed later, since nothing proves that a file of that name is a leftover.
class FileReplacement {
public:
    // Makes the new file. Throws SaveError carrying `errorPath` when it cannot be made.
    FileReplacement(const QString& fileName, const Text& errorPath);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Writes all of `bytes`. Throws SaveError when they cannot be written.
    void Write(std::string_view bytes);
    // Brings the new file's data to the disk, puts the file in the old one's place and, where the
    // platform needs it, brings the directory's new entry to the disk. Throws SaveError when the
    // file cannot be put there, the file left as it was and the new file removed; or when the
    // directory cannot be synced after the rename, the new file then being in place.
    void Commit();

private:
#ifdef _WIN32
    [[noreturn]] void Fail(const QString& reason);

    QString fileName_;
    Text errorPath_;
    // The file is replaced through QSaveFile, or, where QSaveFile's temporary name would be too
    // long, through `shortNamed_`, a new file of a shorter name beside it.
    QSaveFile saveFile_;
    QFile shortNamed_;
    bool throughShortName_ = false; // `shortNamed_` was made, and is this object's to remove
    bool committed_ = false;
#else
    [[noreturn]] void Fail(const char* what, int error);
    // Gives the new file a name of the program's own in the directory, where it has none yet.
    void GiveName();
    // Closes what is open and removes the new file's name, when the file was not committed.
    void Release();

    Text errorPath_;
    int directory_ = -1; // the directory of the file really replaced
    // `directory_` was opened for reading, and so can be synced; a directory that its writer may
    // not read is opened only to reach the files in it.
    bool directorySyncable_ = false;
    std::string name_;    // the name of the file really replaced, in `directory_`
    int file_ = -1;       // the new file
    std::string newName_; // the new file's name in `directory_`, while it has one
    bool committed_ = false;
#endif
};

} // namespace leafcraft
