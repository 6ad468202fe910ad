#include "save/PageFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace leafcraft {

namespace {

const char kPageExtension[] = ".wml";

#ifdef _WIN32
bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }
constexpr LeadBytePredicate kUserLeadByte = &IsAnsiLeadByte;
#else
// The user's narrow code page is UTF-8, whose multi-byte characters never hold
// the byte of "/".
constexpr LeadBytePredicate kUserLeadByte = nullptr;
#endif

bool EndsWithDelimiter(const Text& text, char delimiter, LeadBytePredicate isLeadByte) {
    if (text.empty() || text.back() != delimiter)
        return false;
    if (isLeadByte == nullptr)
        return true;
    // Walk the characters from the start: only a trailing single-byte character counts.
    std::size_t lastStart = 0;
    for (std::size_t i = 0; i < text.size();) {
        lastStart = i;
        const bool twoBytes =
            isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        i += twoBytes ? 2 : 1;
    }
    return lastStart == text.size() - 1;
}

// The rename that puts a new page in place changes the directory, and the
// file system writes a directory out on its own schedule: a power cut before
// then can bring back the old page, or no page where there was none. Syncing
// the directory makes the new name last.
void SyncDirectoryOf(const QString& fileName, const Text& pagePath) {
#ifdef _WIN32
    // NTFS logs the rename in its journal; nothing more is asked of it here.
    (void)fileName;
    (void)pagePath;
#else
    const QByteArray directory = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // a directory that may be written but not read cannot be synced by its writer
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    // Some file systems have nothing to sync for a directory and say so.
    if (!synced && error != EINVAL && error != EROFS && error != ENOTSUP)
        throw SaveError(pagePath,
                        std::string("the directory could not be synced: ") + std::strerror(error));
#endif
}

} // namespace

Text PageFileName(const Text& baseName, const Text& indexText) {
    return baseName + indexText + kPageExtension;
}

Text JoinPath(const Text& workDir, const Text& pageFileName, char delimiter,
              LeadBytePredicate isLeadByte) {
    Text path = workDir;
    if (!EndsWithDelimiter(workDir, delimiter, isLeadByte))
        path += delimiter;
    return path + pageFileName;
}

Text PagePath(const Text& workDir, const Text& pageFileName) {
    return JoinPath(workDir, pageFileName, kPathDelimiter, kUserLeadByte);
}

void WritePageFile(const Text& pagePath, const Text& deckText, CodePage codePage) {
    std::string converted;
    const std::optional<std::string_view> bytes = AsUtf8(deckText, codePage, converted);
    if (!bytes)
        throw SaveError(pagePath, "the page is not valid text in its code page");
    const std::optional<QString> fileName = DecodeText(pagePath, codePage);
    if (!fileName)
        throw SaveError(pagePath, "the path is not valid text in its code page");

    // QSaveFile writes into a new file beside the page file and puts it in the
    // page file's place only on commit; on every failure it removes its own file.
    // Unbuffered, so that a short write (a full disk) shows in write()'s count:
    // a failed flush inside commit() is not reported by every Qt version.
    QSaveFile file(*fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw SaveError(pagePath, file.errorString().toStdString());
    const auto size = static_cast<qint64>(bytes->size());
    if (file.write(bytes->data(), size) != size) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw SaveError(pagePath, reason);
    }
    if (!file.commit())
        throw SaveError(pagePath, file.errorString().toStdString());
    SyncDirectoryOf(*fileName, pagePath);
}

} // namespace leafcraft
