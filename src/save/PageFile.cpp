#include "save/PageFile.h"

#include "save/FileReplacement.h"

#include "page/NarrowText.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace leafcraft {

namespace {

const char kNotValidText[] = "the page is not valid text in its code page";

// UTF-8's multi-byte characters never hold the byte of "/" or "\".
static_assert(kNarrowTextIsUtf8);
constexpr LeadBytePredicate kUserLeadByte = nullptr;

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

// The rename that puts a new page in place changes the directory, and the file system writes a
// directory out on its own schedule: a power cut before then can bring back the old page, or no
// page where there was none. Syncing the directory makes the new name last. It is opened before
// the page is replaced, so that a directory that cannot be opened fails the save with the page
// untouched.
class PageDirectory {
public:
    PageDirectory(const QString& fileName, const Text& pagePath) : pagePath_(pagePath) {
#ifdef _WIN32
        // NTFS logs the rename in its journal; nothing more is asked of it here.
        (void)fileName;
#else
        const QByteArray directory = QFile::encodeName(QFileInfo(fileName).path());
        fd_ = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A directory that its writer may write but not read cannot be synced by the writer.
        if (fd_ < 0 && errno != EACCES)
            Fail("the directory could not be opened for its sync");
#endif
    }
    ~PageDirectory() {
#ifndef _WIN32
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    PageDirectory(const PageDirectory&) = delete;
    PageDirectory& operator=(const PageDirectory&) = delete;

    void Sync() const {
#ifndef _WIN32
        // Some file systems have nothing to sync for a directory and say so.
        if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
            Fail("the directory could not be synced");
#endif
    }

private:
#ifndef _WIN32
    [[noreturn]] void Fail(const char* what) const {
        throw SaveError(pagePath_, std::string(what) + ": " + std::strerror(errno));
    }

    int fd_ = -1;
#endif
    Text pagePath_;
};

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
        throw SaveError(pagePath, kNotValidText);
    const std::optional<QString> fileName = DecodeText(pagePath, codePage);
    if (!fileName)
        throw SaveError(pagePath, "the path is not valid text in its code page");

    FileReplacement file(*fileName, pagePath);
    const PageDirectory directory(*fileName, pagePath);
    file.Write(*bytes);
    file.Commit();
    directory.Sync();
}

} // namespace leafcraft
