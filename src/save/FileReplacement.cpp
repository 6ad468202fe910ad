#include "save/FileReplacement.h"

#include "save/SaveError.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

// The Windows road; FileReplacementPosix.cpp holds the other.
#ifdef _WIN32

namespace leafcraft {

namespace {

// What QSaveFile appends to a file's name for its temporary file.
constexpr int kTemporarySuffixLength = 7; // ".XXXXXX"
// Tries at a free name for a short-named new file, as many as QTemporaryFile makes.
constexpr int kNameAttempts = 16;

// The longest name a file may have, in UTF-16 code units.
constexpr qsizetype kNameLimit = 255;

// `name` cut short, at a character's end, so that QSaveFile's suffix fits after it.
QString CutToFit(QString name) {
    while (!name.isEmpty() && name.size() + kTemporarySuffixLength > kNameLimit) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

QString RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix = QStringLiteral(".");
    for (int i = 1; i < kTemporarySuffixLength; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    return suffix;
}

std::filesystem::path NativePath(const QString& fileName) {
    return std::filesystem::path(fileName.toStdWString());
}

} // namespace

FileReplacement::FileReplacement(const QString& fileName, const Text& errorPath)
    : fileName_(fileName), errorPath_(errorPath), saveFile_(fileName) {
    const QFileInfo file(fileName);
    if (file.fileName().size() + kTemporarySuffixLength <= kNameLimit) {
        if (!saveFile_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            Fail(saveFile_.errorString());
        return;
    }

    // As QSaveFile does: a file that may not be written is not replaced, and a link is followed to
    // the file it names.
    if (file.exists() && !file.isWritable())
        Fail(QStringLiteral("the file may not be written"));
    if (file.isSymLink() && file.exists())
        fileName_ = file.canonicalFilePath();
    const QString stem = file.path() + QLatin1Char('/') + CutToFit(file.fileName());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        shortNamed_.setFileName(stem + RandomSuffix());
        // NewOnly: a file of that name, whoever made it, is never opened, and so never removed.
        if (shortNamed_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (!shortNamed_.exists() || attempt + 1 == kNameAttempts)
            Fail(shortNamed_.errorString());
    }
    throughShortName_ = true;
    if (file.exists() && !shortNamed_.setPermissions(QFileInfo(fileName_).permissions()))
        Fail(shortNamed_.errorString());
}

FileReplacement::~FileReplacement() {
    // An uncommitted QSaveFile removes its own file.
    if (throughShortName_ && !committed_)
        shortNamed_.remove();
}

void FileReplacement::Write(std::string_view bytes) {
    QFileDevice& file = throughShortName_ ? static_cast<QFileDevice&>(shortNamed_)
                                          : static_cast<QFileDevice&>(saveFile_);
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size)
        Fail(file.errorString());
}

void FileReplacement::Commit() {
    if (!throughShortName_) {
        // NTFS logs the rename in its journal; nothing more is asked of the directory.
        if (!saveFile_.commit())
            Fail(saveFile_.errorString());
        committed_ = true;
        return;
    }
    if (!shortNamed_.flush())
        Fail(shortNamed_.errorString());
    shortNamed_.close();
    std::error_code error;
    std::filesystem::rename(NativePath(shortNamed_.fileName()), NativePath(fileName_), error);
    if (error)
        Fail(QString::fromStdString(error.message()));
    committed_ = true;
}

void FileReplacement::Fail(const QString& reason) {
    if (saveFile_.isOpen())
        saveFile_.cancelWriting();
    if (throughShortName_) {
        shortNamed_.remove();
        throughShortName_ = false;
    }
    throw SaveError(errorPath_, reason.toStdString());
}

} // namespace leafcraft

#endif // _WIN32
