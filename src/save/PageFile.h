#pragma once

#include "save/SaveError.h"

#include "page/PageInputs.h"

namespace leafcraft {

// The platform's path delimiter: "\" on Windows, "/" elsewhere.
#ifdef _WIN32
inline constexpr char kPathDelimiter = '\\';
#else
inline constexpr char kPathDelimiter = '/';
#endif

// What is known of a deck's bytes as it is written.
enum class DeckBytes {
    // Anything: they are checked to be UTF-8, and the save is refused where they are not.
    Unchecked,
    // ComposeDeck's deck of a page whose texts Qt's UTF-8 encoder wrote, as GatherPageInputs
    // takes them from the window. They are UTF-8 whatever the fields held (the encoder writes
    // U+FFFD for a lone half of a surrogate pair), and ComposeDeck keeps UTF-8 valid: every
    // byte it adds is ASCII, and it replaces only ASCII characters and whole characters. Checking
    // them again would take most of the time a large page takes to save.
    ComposedFromQtText,
};

// The page file's name: the base name, the page index text and ".wml", joined
// as they are; ".wml" is appended even where the base name already ends with it.
Text PageFileName(const Text& baseName, const Text& indexText);

// The path of a page file: the working directory, the path delimiter unless the
// directory already ends with one, and the file name. An empty directory gives
// the delimiter and the name. Nothing is expanded, normalised or checked.
Text PagePath(const Text& workDir, const Text& pageFileName);

// Writes `deckText`, UTF-8 as the program holds all its text, into the file at
// `pagePath`, creating it or replacing it whole. The new file is written beside
// the old one and takes its place only when complete, so on a failure an
// existing file is left byte for byte as it was and no file of the program's is
// left, but for the two cases below. A replaced file keeps what FileReplacement
// says it keeps (its mode and, where its writer may, its group; on Linux its
// ACL and extended attributes); a symbolic link is followed to the file it
// names, which is replaced, except a link anywhere on the path that another
// user may have planted in a shared sticky directory (as /tmp), which fails the
// save. A hard link to the page keeps the old deck.
// Throws SaveError when the deck (unless `bytes` vouches for it) or the path is not UTF-8, or the
// file cannot be created, written or put in place (a missing directory, which
// is never created; a name the file system refuses; a read-only file or
// directory; a path naming a directory; a full disk). The file's data and, on
// Linux, its name in the directory are on the disk before it returns (a file
// system that cannot sync is taken as it is; a directory its writer may not
// read is made durable by syncing its file system). The two failures that
// leave something else: should the directory fail to reach the disk after the
// new file took its place, it throws, and the new page stays in place; should
// the new file be neither put in place nor removed (an append-only directory),
// it throws, and the new file stays beside the page under its short name.
void WritePageFile(const Text& pagePath, const Text& deckText,
                   DeckBytes bytes = DeckBytes::Unchecked);

} // namespace leafcraft
