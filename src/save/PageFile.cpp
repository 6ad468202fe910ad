#include "save/PageFile.h"

#include "save/FileReplacement.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace leafcraft {

namespace {

const char kNotValidText[] = "the page is not valid text in its code page";

// The program's text is UTF-8, whose multi-byte characters never hold the byte of "/" or "\".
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
    file.Write(*bytes);
    file.Commit();
}

} // namespace leafcraft
