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
//                  other deck is;
//   ComposeDeck and WholePieces of card texts that are hard to read, each of
//   64 KB, 256 KB and 1 MB: in linear time the time per byte stays the same
//   (x_growth, the time over that of the size a quarter as big, stays near 4),
//   and extra_per_text_byte is the memory they take beyond the text itself
//   and what they give back, at its peak, per byte of text.
// The files go into a fresh directory under TMPDIR (or /tmp): TMPDIR=/dev/shm
// puts them on a tmpfs, where the syncs cost nothing and what is left over the
// floor is the save's own work.
#include "BenchDirectory.h"

#include "page/Deck.h"
#include "page/Escaping.h"
#include "save/PageFile.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// The heap in use and its peak, counted by the global allocation functions
// below: each block carries its size in front of it.
namespace heap {
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t now = inUse.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
    return block + kHeader;
}

void Release(void* pointer) {
    if (pointer == nullptr)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    inUse.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}
} // namespace heap

void* operator new(std::size_t size) {
    if (void* pointer = heap::Allocate(size))
        return pointer;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return heap::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return heap::Allocate(size);
}
void operator delete(void* pointer) noexcept { heap::Release(pointer); }
void operator delete[](void* pointer) noexcept { heap::Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { heap::Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { heap::Release(pointer); }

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

// Card texts that are hard to read, each as the user could type it.
enum Hard {
    kUnclosedInstructions = 0, // "<?pi " again and again in one line
    kUnclosedCdata = 1,        // "<![CDATA[" again and again in one line
    kManyAttributes = 2,       // one tag of a card element with ever more attributes
    kMarkupHeavy = 3,          // lines of tags, references and variables, kept as markup
};

std::vector<std::string> HardLines(Hard hard, std::size_t bytes) {
    std::vector<std::string> lines(1);
    std::string& line = lines.front();
    switch (hard) {
    case kUnclosedInstructions:
        while (line.size() < bytes)
            line += "<?pi ";
        break;
    case kUnclosedCdata:
        while (line.size() < bytes)
            line += "<![CDATA[ ";
        break;
    case kManyAttributes:
        line = "<b";
        for (std::size_t i = 0; line.size() < bytes; ++i)
            line += " a" + std::to_string(i) + "='1'";
        line += ">x</b>";
        break;
    case kMarkupHeavy: {
        const std::string text = "<b>Sale</b> <a href=\"x.wml\">on</a> &amp; $(v) <i>now</i><br/>";
        lines.clear();
        for (std::size_t size = 0; size < bytes; size += text.size())
            lines.push_back(text);
        break;
    }
    }
    return lines;
}

std::size_t TextBytes(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    return bytes;
}

// The median time of `run` over some rounds.
template <typename Run> double MedianSeconds(Run run) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// The peak of the heap that `run` takes, beyond what it held before and the
// `kept` bytes of what it gives back.
template <typename Run> double ExtraBytes(Run run) {
    const std::size_t before = heap::inUse.load();
    heap::peak.store(before);
    const std::size_t kept = run();
    return static_cast<double>(heap::peak.load() - before) - static_cast<double>(kept);
}

void HardSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"text", "bytes"});
    for (const int hard : {kUnclosedInstructions, kUnclosedCdata, kManyAttributes, kMarkupHeavy})
        for (const std::int64_t bytes : {64 << 10, 256 << 10, 1 << 20})
            bench->Args({hard, bytes});
}

PageInputs HardPage(Hard hard, std::size_t bytes) {
    PageInputs page = PageOf(0);
    page.CardCount = 2;
    page.CardLines = {HardLines(hard, bytes), {}};
    return page;
}

void BM_ComposeHardText(benchmark::State& state) {
    const auto hard = static_cast<Hard>(state.range(0));
    const auto bytes = static_cast<std::size_t>(state.range(1));
    const PageInputs page = HardPage(hard, bytes);
    const PageInputs quarter = HardPage(hard, bytes / 4);
    for (auto _ : state) {
        std::string deck = ComposeDeck(page);
        benchmark::DoNotOptimize(deck.data());
    }
    const double text = static_cast<double>(TextBytes(page.CardLines[0]));
    state.counters["x_growth"] =
        MedianSeconds([&] { benchmark::DoNotOptimize(ComposeDeck(page).data()); }) /
        MedianSeconds([&] { benchmark::DoNotOptimize(ComposeDeck(quarter).data()); });
    state.counters["extra_per_text_byte"] = ExtraBytes([&] {
                                                const std::string deck = ComposeDeck(page);
                                                return deck.capacity() + 1;
                                            }) /
                                            text;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text));
}
BENCHMARK(BM_ComposeHardText)->Apply(HardSizes)->Unit(benchmark::kMillisecond);

// The card box asks where a wrap may not fall in each paragraph it wraps.
void BM_WholePiecesOfHardText(benchmark::State& state) {
    const auto hard = static_cast<Hard>(state.range(0));
    const auto bytes = static_cast<std::size_t>(state.range(1));
    std::string paragraph;
    for (const std::string& line : HardLines(hard, bytes))
        paragraph += line;
    std::string quarter;
    for (const std::string& line : HardLines(hard, bytes / 4))
        quarter += line;
    for (auto _ : state) {
        std::vector<WholePiece> pieces = WholePieces(paragraph);
        benchmark::DoNotOptimize(pieces.data());
    }
    state.counters["x_growth"] =
        MedianSeconds([&] { benchmark::DoNotOptimize(WholePieces(paragraph).data()); }) /
        MedianSeconds([&] { benchmark::DoNotOptimize(WholePieces(quarter).data()); });
    state.counters["extra_per_text_byte"] = ExtraBytes([&] {
                                                const std::vector<WholePiece> pieces =
                                                    WholePieces(paragraph);
                                                return pieces.capacity() * sizeof(WholePiece);
                                            }) /
                                            static_cast<double>(paragraph.size());
    state.counters["pieces_bytes_per_text_byte"] =
        static_cast<double>(WholePieces(paragraph).size() * sizeof(WholePiece)) /
        static_cast<double>(paragraph.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * paragraph.size()));
}
BENCHMARK(BM_WholePiecesOfHardText)->Apply(HardSizes)->Unit(benchmark::kMillisecond);

} // namespace
