// Composing and writing a page of about 1 MB of card text, each beside the
// plainest way of moving the same bytes, so that the ratio can be read on a
// noisy machine:
//   ComposeDeck    against memcpy of the deck's bytes;
//   WritePageFile  against the least that an atomic, durable replacement
//                  takes: the same bytes written to a new file beside the
//                  page, fdatasync, rename over the page; and the same with
//                  the directory synced after the rename, as WritePageFile does.
#include "BenchDirectory.h"

#include "page/Deck.h"
#include "save/PageFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

using leafcraft::bench::BenchDirectory;

using namespace leafcraft;

PageInputs MegabytePage() {
    PageInputs page;
    page.Author = "Отдел погоды";
    page.Title = "Прогноз";
    page.CardCount = 3;
    page.BaseName = "index";
    page.IndexText = "5";
    page.IndexValue = 5;
    // Card lines as a card text box gives them: wrapped at some 30 characters, mixed scripts.
    const std::string line = "Понедельник: солнце, +21 °C; Monday: sun";
    page.CardLines.resize(3);
    std::size_t size = 0;
    for (std::size_t i = 0; size < (1u << 20); ++i) {
        page.CardLines[i % 3].push_back(line);
        size += line.size();
    }
    return page;
}

const PageInputs& Page() {
    static const PageInputs page = MegabytePage();
    return page;
}

const std::string& Deck() {
    static const std::string deck = ComposeDeck(Page());
    return deck;
}

void BM_ComposeDeck(benchmark::State& state) {
    for (auto _ : state) {
        std::string deck = ComposeDeck(Page());
        benchmark::DoNotOptimize(deck.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Deck().size()));
}
BENCHMARK(BM_ComposeDeck);

void BM_MemcpyDeck(benchmark::State& state) {
    const std::string& deck = Deck();
    for (auto _ : state) {
        std::string copy(deck.size(), '\0');
        std::memcpy(copy.data(), deck.data(), deck.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Deck().size()));
}
BENCHMARK(BM_MemcpyDeck);

void BM_WritePageFile(benchmark::State& state) {
    const std::string path = BenchDirectory() + "/index5.wml";
    for (auto _ : state)
        WritePageFile(path, Deck());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Deck().size()));
}
BENCHMARK(BM_WritePageFile);

// Writes the deck beside `path` and renames it over `path`; with `syncDirectory`
// the directory is synced after the rename, so that the new name lasts too.
void AtomicDurableWrite(benchmark::State& state, bool syncDirectory) {
    const std::string path = BenchDirectory() + "/floor.wml";
    const std::string temporary = path + ".new";
    const std::string& deck = Deck();
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, deck.data(), deck.size()) != static_cast<ssize_t>(deck.size()) ||
            ::fdatasync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.c_str(), path.c_str()) != 0)
            state.SkipWithError("the floor's write failed");
        if (syncDirectory) {
            const int dir = ::open(BenchDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0)
                state.SkipWithError("the directory's sync failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * deck.size()));
}

void BM_AtomicDurableFloor(benchmark::State& state) { AtomicDurableWrite(state, false); }
BENCHMARK(BM_AtomicDurableFloor);

void BM_AtomicDurableFloorWithDirectorySync(benchmark::State& state) {
    AtomicDurableWrite(state, true);
}
BENCHMARK(BM_AtomicDurableFloorWithDirectorySync);

} // namespace
