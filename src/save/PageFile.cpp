#include "save/PageFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <future>
#include <optional>
#include <string>
#include <string_view>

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

const char kNotValidText[] = "the page is not valid text in its code page";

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

// Whether the text's check, where one runs, found text that is not valid; waits for its end.
bool FoundNotValid(std::future<bool>& checked) { return checked.valid() && !checked.get(); }

// Throws the failure of a save, or, when the text is not valid, that: it is the
// first thing a failed save tells of.
[[noreturn]] void Fail(const Text& pagePath, std::future<bool>& checked,
                       const std::string& reason) {
    throw SaveError(pagePath, FoundNotValid(checked) ? std::string(kNotValidText) : reason);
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
    // Text in the user's UTF-8 code page is written as it is. Its check, the
    // only pass over the bytes besides the write itself, runs on another core
    // while the new file is made and written (on this thread when no thread
    // can be had); the file takes the page's place only once the text passed.
    std::string converted;
    std::string_view bytes = deckText;
    std::future<bool> checked;
    if (IsUtf8(codePage)) {
        checked = std::async(std::launch::async | std::launch::deferred, IsValidUtf8, bytes);
    } else {
        const std::optional<std::string_view> utf8 = AsUtf8(deckText, codePage, converted);
        if (!utf8)
            throw SaveError(pagePath, kNotValidText);
        bytes = *utf8;
    }
    const std::optional<QString> fileName = DecodeText(pagePath, codePage);
    if (!fileName)
        Fail(pagePath, checked, "the path is not valid text in its code page");

    // QSaveFile writes into a new file beside the page file and puts it in the
    // page file's place only on commit; on every failure, and when it is
    // destroyed uncommitted, it removes its own file.
    // Unbuffered, so that a short write (a full disk) shows in write()'s count:
    // a failed flush inside commit() is not reported by every Qt version.
    QSaveFile file(*fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(pagePath, checked, file.errorString().toStdString());
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        Fail(pagePath, checked, reason);
    }
#ifndef _WIN32
    // The wait for the disk is the longest step: the check ends during it.
    // commit() syncs the file again, which then finds nothing left to write.
    if (checked.valid() && ::fdatasync(file.handle()) != 0) {
        const int error = errno;
        file.cancelWriting();
        Fail(pagePath, checked, std::strerror(error));
    }
#endif
    if (FoundNotValid(checked)) {
        file.cancelWriting();
        throw SaveError(pagePath, kNotValidText);
    }
    if (!file.commit())
        throw SaveError(pagePath, file.errorString().toStdString());
    SyncDirectoryOf(*fileName, pagePath);
}

} // namespace leafcraft
