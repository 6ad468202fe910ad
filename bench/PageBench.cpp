// Composing and writing a page, each beside the plainest way of moving the same
// bytes, so that the ratio can be read on a noisy machine:
//   ComposeDeck    of about 1 MB of card text, against memcpy of the deck's bytes;
//   WritePageFile  of a page of 2 KB and of 1.1 MB, against the least that an
//                  atomic, durable replacement takes: the same bytes written
//                  to a new file beside the page, fdatasync, rename over the
//                  page; and the same with the directory synced after the
//                  rename, as WritePageFile does. The deck is written as the
//                  window's Save writes it (its texts written by Qt's UTF-8
//                  encoder, not checked again) and, apart, checked as any
//                  other deck is.
// The files go into a fresh directory under TMPDIR (or /tmp): TMPDIR=/dev/shm
// puts them on a tmpfs, where the syncs cost nothing and what is left over the
// floor is the save's own work.
#include "BenchDirectory.h"

#include "page/Deck.h"
#include "save/PageFile.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using leafcraft::bench::BenchDirectory;

using namespace leafcraft;

// A text as the window hands it over: UTF-8 that Qt's encoder wrote.
Text QtText(const char* text) {
    QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return QByteArray(toUtf8(QString::fromUtf8(text))).toStdString();
}

// A page of `textBytes` of card text or a little more.
PageInputs PageOf(std::size_t textBytes) {
    PageInputs page;
    page.Author = QtText("Отдел погоды");
    page.Title = QtText("Прогноз");
    page.CardCount = 3;
    page.BaseName = QtText("index");
    page.IndexValue = 5;
    page.IndexText = std::to_string(page.IndexValue);
    // Card lines as a card text box gives them: wrapped at some 30 characters, mixed scripts.
    const std::string line = QtText("Понедельник: солнце, +21 °C; Monday: sun");
    page.CardLines.resize(3);
    std::size_t size = 0;
    for (std::size_t i = 0; size < textBytes; ++i) {
        page.CardLines[i % 3].push_back(line);
        size += line.size();
    }
    return page;
}

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

const PageInputs& Page() {
    static const PageInputs page = PageOf(kMegabyte);
    return page;
}

// The deck of a page of about `textBytes` of card text.
const std::string& DeckOf(std::size_t textBytes) {
    static std::map<std::size_t, std::string> decks;
    auto deck = decks.find(textBytes);
    if (deck == decks.end())
        deck = decks.emplace(textBytes, ComposeDeck(PageOf(textBytes))).first;
    return deck->second;
}

const std::string& Deck() { return DeckOf(kMegabyte); }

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

// The pages written: 2 KB, and 1.1 MB, of deck.
void PageSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgName("text_bytes")->Arg(1000)->Arg(kMegabyte);
}

void BM_WritePageFile(benchmark::State& state, DeckBytes bytes) {
    const std::string path = BenchDirectory() + "/index5.wml";
    const std::string& deck = DeckOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        WritePageFile(path, deck, bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * deck.size()));
    state.counters["deck_bytes"] = static_cast<double>(deck.size());
}
BENCHMARK_CAPTURE(BM_WritePageFile, AsTheWindowSaves, DeckBytes::ComposedFromQtText)
    ->Apply(PageSizes);
BENCHMARK_CAPTURE(BM_WritePageFile, Checked, DeckBytes::Unchecked)->Apply(PageSizes);

// Writes the deck beside `path` and renames it over `path`; with `syncDirectory`
// the directory is synced after the rename, so that the new name lasts too.
bool AtomicDurableWrite(const std::string& path, const std::string& deck, bool syncDirectory) {
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, deck.data(), deck.size()) != static_cast<ssize_t>(deck.size()) ||
        ::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        return false;
    if (syncDirectory) {
        const int dir = ::open(BenchDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0)
            return false;
    }
    return true;
}

void BM_AtomicDurableFloor(benchmark::State& state, bool syncDirectory) {
    const std::string path = BenchDirectory() + "/floor.wml";
    const std::string& deck = DeckOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        if (!AtomicDurableWrite(path, deck, syncDirectory))
            state.SkipWithError("the floor's write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * deck.size()));
}
BENCHMARK_CAPTURE(BM_AtomicDurableFloor, WithoutDirectorySync, false)->Apply(PageSizes);
BENCHMARK_CAPTURE(BM_AtomicDurableFloor, WithDirectorySync, true)->Apply(PageSizes);

// The median of `ratios` as `name`; their lowest and highest as `name`_min and `name`_max, and
// the quartiles between as `name`_q1 and `name`_q3 (on a busy machine a few of the thousands of
// turns are held up, and the extremes are theirs).
void CountRatios(benchmark::State& state, const std::string& name, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    const auto at = [&](double share) {
        return ratios[static_cast<std::size_t>(share * static_cast<double>(ratios.size() - 1))];
    };
    state.counters[name + "_min"] = ratios.front();
    state.counters[name + "_q1"] = at(0.25);
    state.counters[name] = at(0.5);
    state.counters[name + "_q3"] = at(0.75);
    state.counters[name + "_max"] = ratios.back();
}

// WritePageFile and both floors in turn, each iteration in another order, so
// that a disk whose sync time wanders by some tenths of a millisecond from one
// moment to the next weighs on all three alike. The time is WritePageFile's;
// the counters are the medians of its time over each floor's beside it, with
// the spread of those ratios.
void BM_WritePageFileOverFloors(benchmark::State& state, DeckBytes bytes) {
    const std::string page = BenchDirectory() + "/index5.wml";
    const std::string floor = BenchDirectory() + "/floor.wml";
    const std::string& deck = DeckOf(static_cast<std::size_t>(state.range(0)));
    const auto timed = [](auto&& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> overFloor;
    std::vector<double> overFloorWithDirectorySync;
    int turn = 0;
    for (auto _ : state) {
        double times[3] = {};
        for (int i = 0; i < 3; ++i) {
            switch ((turn + i) % 3) {
            case 0:
                times[0] = timed([&] { WritePageFile(page, deck, bytes); });
                break;
            case 1:
                times[1] = timed([&] {
                    if (!AtomicDurableWrite(floor, deck, false))
                        state.SkipWithError("the floor's write failed");
                });
                break;
            default:
                times[2] = timed([&] {
                    if (!AtomicDurableWrite(floor, deck, true))
                        state.SkipWithError("the floor's write failed");
                });
                break;
            }
        }
        ++turn;
        state.SetIterationTime(times[0]);
        overFloor.push_back(times[0] / times[1]);
        overFloorWithDirectorySync.push_back(times[0] / times[2]);
    }
    CountRatios(state, "x_floor", overFloor);
    CountRatios(state, "x_floor_dirsync", overFloorWithDirectorySync);
    state.counters["deck_bytes"] = static_cast<double>(deck.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * deck.size()));
}
BENCHMARK_CAPTURE(BM_WritePageFileOverFloors, AsTheWindowSaves, DeckBytes::ComposedFromQtText)
    ->Apply(PageSizes)
    ->UseManualTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(BM_WritePageFileOverFloors, Checked, DeckBytes::Unchecked)
    ->Apply(PageSizes)
    ->UseManualTime()
    ->MinTime(2);

} // namespace
