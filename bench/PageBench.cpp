// Composing and writing a page of about 1 MB of card text, each beside the
// plainest way of moving the same bytes, so that the ratio can be read on a
// noisy machine:
//   ComposeDeck    against memcpy of the deck's bytes;
//   WritePageFile  against one write() of the same bytes to a new file.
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

std::string BenchDirectory() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "leafcraft-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return dir;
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

void BM_PlainWriteNewFile(benchmark::State& state) {
    const std::string path = BenchDirectory() + "/plain.wml";
    const std::string& deck = Deck();
    for (auto _ : state) {
        ::unlink(path.c_str());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, deck.data(), deck.size()) != static_cast<ssize_t>(deck.size()))
            state.SkipWithError("plain write failed");
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * deck.size()));
}
BENCHMARK(BM_PlainWriteNewFile);

} // namespace
