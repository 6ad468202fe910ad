#include "save/NewFileName.h"

#include <QRandomGenerator>

#include <array>
#include <cstdint>
#include <random>

namespace leafcraft {

std::string NewFileName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::uint64_t kLetterCount = sizeof kLetters - 1;
    // Each thread draws from a generator of its own, seeded once by the system: a draw is a few
    // instructions, where the shared QRandomGenerator::global() costs some hundreds.
    thread_local std::mt19937_64 generator = [] {
        std::array<quint32, 8> seed{};
        QRandomGenerator::system()->fillRange(seed.data(), static_cast<qsizetype>(seed.size()));
        std::seed_seq sequence(seed.begin(), seed.end());
        return std::mt19937_64(sequence);
    }();
    // One draw gives all six: 62 to the 6th is far below 2 to the 64th, so each letter is as
    // likely as any other to within a few parts in a billion.
    std::uint64_t draw = generator();
    std::string name = ".leafcraft-______";
    for (std::size_t at = name.size() - 6; at < name.size(); ++at, draw /= kLetterCount)
        name[at] = kLetters[draw % kLetterCount];
    return name;
}

} // namespace leafcraft
