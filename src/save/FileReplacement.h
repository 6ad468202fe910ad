#pragma once

#include "page/PageInputs.h"

#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>
#endif

// On Windows, the new file is made under a short name of the program's own (".leafcraft-" and six
// letters) in the folder of the file really replaced (a symbolic link is followed), written
// straight to the system, brought to the disk, and put in the old file's place by ReplaceFileW,
// which gives it the old one's attributes, ACL, alternate data streams and object id; only a new
// page, or one that went away meanwhile, is moved into place by MoveFileExW. The old page's hidden,
// system and not-indexed attributes are given to the new file when it is made as well, since
// Wine's ReplaceFileW keeps none of them. A hidden or system page is replaced and stays so; a
// read-only page, a folder and a device's name (CON, NUL, ...) are refused.
//
// Elsewhere the program replaces the file itself, and not through QSaveFile, which lacks what a
// save here promises: QSaveFile follows a link by its canonical path, looked up once, so that a
// link swapped in after that look-up, or planted by another user in a shared folder, turns the
// save onto another file; it gives the new file the old one's permission bits only (not its
// group, set-user-ID and set-group-ID bits, access ACL or extended attributes); and it never
// brings the folder's new entry to the disk.
//
// This road, one way for every name: the path is walked one part at a time from an open folder,
// each link checked before it is followed; the new file is made without a name (O_TMPFILE) in
// the folder of the file really replaced, given the old file's attributes after its last write,
// given a short name of the program's own (".leafcraft-" and six letters) only once its data is
// on the disk, and renamed over the file at once (a new page is linked under its own name
// directly). A file system without unnamed files (vfat, exFAT, NFS, CIFS) gets the new file under
// the short name from the start.

namespace leafcraft {

// Replaces the file `fileName` whole. The new bytes go into a new file, which takes the old one's
// place only on Commit(); until then, and on every failure, the file stays as it was, and the new
// file is removed. A file that may not be written is refused. A symbolic link is followed to the
// file it names, which is the file replaced; the link stays as it was. On Linux, a link anywhere
// on the path that another user may have planted (in a sticky folder that every user may write
// to, owned by neither the saver nor the folder's owner) fails the replacement.
//
// A replaced file keeps its mode, its group and set-group-ID bit where its writer may (the
// group's permissions are dropped where the group cannot be kept), and on Linux its access ACL
// and extended attributes (user.*, and trusted.* and security.* where the writer may set them);
// one that cannot be kept fails the replacement. Where the file system refuses to set the mode,
// the replacement goes on only if the new file already shows the old one's permissions (a file
// system without modes gives every file the same), and fails otherwise.
//
// A kill between the new file's naming and its rename (or, where the file system has no unnamed
// files, at any time during the save) leaves a file of the program's short name beside the page,
// as does a failure where neither the rename nor the removal of that name succeeds (a folder
// where files may be added but not removed, chattr +a); it is never removed later, since nothing
// proves that a file of that name is a leftover.
class FileReplacement {
public:
    // Makes the new file for the file at `path` (UTF-8). Throws SaveError carrying `path` when it
    // cannot be made.
    explicit FileReplacement(const Text& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Writes all of `bytes`. Throws SaveError when they cannot be written.
    void Write(std::string_view bytes);
    // Gives the new file the old one's attributes, brings its data to the disk, puts it in the old
    // one's place and, where the platform needs it, brings the folder's new entry to the disk (by
    // syncing the folder, or, where its writer may not read it, the whole file system). Throws
    // SaveError when the file cannot be put there, the file left as it was and the new file
    // removed; or when the folder (or the file system) cannot be synced after the rename, the new
    // file then being in place.
    void Commit();

private:
#ifdef _WIN32
    [[noreturn]] void Fail(const char* what, unsigned long error);
    // Closes the new file and removes it, when it was not committed.
    void Release();

    const Text& errorPath_;  // the caller's path, named in every error; it outlives the replacement
    std::wstring target_;    // the file really replaced
    bool replacing_ = false; // `target_` was there, a file that may be replaced
    void* file_ = nullptr;   // the new file's handle, while it is open
    std::wstring newPath_;   // the new file, beside `target_`, until it takes its place
    bool committed_ = false;
#else
    // The constructor's steps.
    // Walks `path` to the folder and name of the file really replaced, following links.
    void ResolvePath(const std::string& path);
    // Starts the walk again at the root or the current folder, as `path` is absolute or not.
    void WalkFrom(const std::string& path);
    // The text of a link (`link`, opened as itself, and its `status`) in `directory_`, unless
    // another user may have planted it there.
    std::string ReadLink(int link, const struct stat& status);
    // Opens `directory_` again for reading, so that it can be synced, where its writer may.
    void OpenFolderForSync();
    // Makes the new file in that folder.
    void MakeNewFile();
    // Commit()'s first step, after the last write (which would clear the set-user-ID and
    // set-group-ID bits and a file capability): the old file's owner and group, extended
    // attributes and access ACL, and mode.
    void GiveOldAttributes();
    // The extended attributes; says whether they held an access ACL, which sets the mode too.
    bool CopyExtendedAttributes();
    // Gives the new file a name of the program's own in the folder, where it has none yet.
    void GiveName();
    // Puts the new file, named or not, in the page's place.
    void PutInPlace();
    // Closes what is open and removes the new file's name, when the file was not committed; a
    // name that could not be removed is kept in `leftOver_`.
    void Release();
    [[noreturn]] void Fail(const std::string& what, int error);
    [[noreturn]] void Fail(std::string reason);

    const Text& errorPath_; // the caller's path, named in every error; it outlives the replacement
    int directory_ = -1;    // the folder of the file really replaced
    // `directory_` was opened for reading, and so can be synced; a folder that its writer may
    // not read is opened only to reach the files in it.
    bool directorySyncable_ = false;
    std::string name_;       // the name of the file really replaced, in `directory_`
    bool replacing_ = false; // `name_` is a file, which `oldStatus_` describes
    struct stat oldStatus_ {};
    int file_ = -1; // the new file
    // A second descriptor of the new file, kept past its close where the folder cannot be synced,
    // to sync the whole file system after the rename.
    int fileSystem_ = -1;
    std::string newName_; // the new file's name in `directory_`, while it has one
    std::string leftOver_;
    bool committed_ = false;
#endif
};

} // namespace leafcraft
