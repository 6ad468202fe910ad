// Joining a working directory and a file name under a double-byte code page:
// the name follows exactly one real delimiter, one is added only where the
// directory does not already end with one, and a delimiter byte that is the
// second byte of a two-byte character never counts as one.
#include "FuzzCheck.h"

#include "save/PageFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace leafcraft;

namespace {

// Lead bytes of the double-byte code pages of Windows, and one that takes every
// high byte as a lead byte.
bool ShiftJisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool GbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool Big5Lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool UhcLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool EveryHighByteLead(unsigned char b) { return b >= 0x80; }

const LeadBytePredicate kCodePages[] = {nullptr,  ShiftJisLead, GbkLead,
                                        Big5Lead, UhcLead,      EveryHighByteLead};

// Where each character of `text` begins, a lead byte taking the byte after it.
// A lead byte at the very end stands alone.
std::vector<std::size_t> CharacterStarts(const std::string& text, LeadBytePredicate isLead) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        const bool pair =
            isLead != nullptr && isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        i += pair ? 2 : 1;
    }
    return starts;
}

bool EndsWithRealDelimiter(const std::string& text, char delimiter, LeadBytePredicate isLead) {
    const std::vector<std::size_t> starts = CharacterStarts(text, isLead);
    return !starts.empty() && starts.back() == text.size() - 1 && text.back() == delimiter;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const LeadBytePredicate isLead = input.PickValueInArray(kCodePages);
    char delimiter = input.ConsumeBool() ? '\\' : input.ConsumeIntegral<char>();
    // No code page makes its path delimiter a lead byte.
    if (isLead != nullptr && isLead(static_cast<unsigned char>(delimiter)))
        delimiter = '\\';
    const std::string workDir = input.ConsumeRandomLengthString();
    const std::string fileName = input.ConsumeRemainingBytesAsString();

    const std::string path = JoinPath(workDir, fileName, delimiter, isLead);
    const std::string shown = "directory " + fuzz::Shown(workDir) + ", name " +
                              fuzz::Shown(fileName) + ", delimiter " +
                              fuzz::Shown(std::string(1, delimiter)) + " gave " + fuzz::Shown(path);

    const bool hasDelimiter = EndsWithRealDelimiter(workDir, delimiter, isLead);
    const std::string expected =
        workDir + (hasDelimiter ? "" : std::string(1, delimiter)) + fileName;
    fuzz::Check(path == expected,
                "the path is the directory, one delimiter unless it ends with one, and the name",
                shown);

    // A directory that ends in half a character is not text of its code page;
    // for every other one the name begins right after a delimiter character.
    const std::vector<std::size_t> dirStarts = CharacterStarts(workDir, isLead);
    const bool dirComplete = dirStarts.empty() || isLead == nullptr ||
                             !isLead(static_cast<unsigned char>(workDir.back())) ||
                             dirStarts.back() != workDir.size() - 1;
    if (dirComplete) {
        const std::string beforeName = path.substr(0, path.size() - fileName.size());
        fuzz::Check(EndsWithRealDelimiter(beforeName, delimiter, isLead),
                    "the file name follows a delimiter that is a character of its own", shown);
    }
    return 0;
}
