#include "save/PageFile.h"

#include "save/FileReplacement.h"

#include <QByteArrayView>

namespace leafcraft {

namespace {

bool IsValidUtf8(const Text& text) {
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

} // namespace

Text PageFileName(const Text& baseName, const Text& indexText) {
    return baseName + indexText + kPageExtension;
}

Text PagePath(const Text& workDir, const Text& pageFileName) {
    if (!workDir.empty() && workDir.back() == kPathDelimiter)
        return workDir + pageFileName;
    return workDir + kPathDelimiter + pageFileName;
}

void WritePageFile(const Text& pagePath, const Text& deckText, DeckBytes bytes) {
    if (bytes == DeckBytes::Unchecked && !IsValidUtf8(deckText))
        throw SaveError(pagePath, "the page is not valid UTF-8");
    if (!IsValidUtf8(pagePath))
        throw SaveError(pagePath, "the path is not valid UTF-8");

    FileReplacement file(pagePath);
    file.Write(deckText);
    file.Commit();
}

} // namespace leafcraft
