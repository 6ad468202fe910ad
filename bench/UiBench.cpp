// The window's side of a Save with large cards, on the offscreen platform
// unless QT_QPA_PLATFORM names another:
//   LineList, GatherPageInputs  what Save reads out of the card text boxes;
//   SaveAgainstStandIn          a repeated Save, from the click to the answered
//                               question, beside the least the same work takes:
//                               the lines of Qt's layout of the same text in the
//                               same box, joined with "<br/>", written to a new
//                               file beside the page, fdatasync, rename, and the
//                               same question box;
//   Paste, PastedCompose, PastedWrite  a 1 MB (and for Paste 2 MB) paragraph pasted into a card
//                               with Ctrl+V until the box has laid it out,
//                               then composed and written;
//   QtWordWrapOfOneRun          Qt's own word wrap of a run with no place to
//                               break, in a plain text box of a card's size:
//                               the fault the card boxes wrap around
//                               (ui/platform/LongRunWrap.h).
// Card text comes in four shapes: short lines, one paragraph of words, one
// paragraph of letters and digits alone, with no place where a line may break,
// and one paragraph of runs each as long as word wrap still lays out (the
// slowest text the card box wraps at words).
#include "ui/platform/LongRunWrap.h"
#include "ui/widgets/CardLines.h"
#include "ui/widgets/CardMemo.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/PendingResize.h"
#include "ui/window/Main.h"
#include "ui/window/MessageBoxes.h"

#include "BenchDirectory.h"

#include "page/Deck.h"
#include "save/PageFile.h"
#include "save/SaveMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using leafcraft::bench::BenchDirectory;

using namespace leafcraft;

enum Shape { kShortLines = 0, kParagraph = 1, kUnbroken = 2, kLongRuns = 3 };

constexpr qsizetype kMegabyte = 1 << 20;

// About `bytes` bytes of UTF-8 card text of the given shape, in mixed scripts.
QString CardText(Shape shape, qsizetype bytes) {
    const QString piece =
        shape == kLongRuns
            ? QString(kLongestWordWrappedRun, QChar('x'))
            : QString::fromUtf8(shape == kUnbroken ? "ПонедельникСолнце21MondaySun"
                                                   : "Понедельник: солнце, +21 °C; Monday: sun");
    const QString separator = shape == kShortLines                        ? QStringLiteral("\n")
                              : shape == kParagraph || shape == kLongRuns ? QStringLiteral(" ")
                                                                          : QString();
    const qsizetype pieceBytes = (piece + separator).toUtf8().size();
    QString text;
    for (qsizetype size = 0; size < bytes; size += pieceBytes)
        text += piece + separator;
    return text;
}

// One shown window whose first card holds text of one shape and size; kept
// while the benchmarks ask for that text, made anew when they ask for another.
std::unique_ptr<TMainFrame> window;

TMainFrame& WindowWith(Shape shape, qsizetype bytes) {
    static std::pair<int, qsizetype> holds{-1, 0};
    if (!window || holds != std::pair<int, qsizetype>(shape, bytes)) {
        window.reset();
        window = std::make_unique<TMainFrame>();
        MainFrame = window.get();
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        window->edtWorkDir->setText(QString::fromStdString(BenchDirectory()));
        window->memText1->setPlainText(CardText(shape, bytes));
        QApplication::processEvents();
        (void)CardLines(*window->memText1); // a repeated Save finds every line laid out
        QApplication::processEvents();      // and the box done with what that laying out asked
        holds = {shape, bytes};
    }
    return *window;
}

// Answers "No" to every question box while it lives, as soon as one shows.
class AnswerNo {
public:
    AnswerNo() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(QMessageBox::No);
        });
        timer_.start(0);
    }

private:
    QTimer timer_;
};

void SetSizeLabel(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

void BM_LineList(benchmark::State& state) {
    TMainFrame& window = WindowWith(Shape(state.range(0)), state.range(1));
    for (auto _ : state) {
        std::vector<Text> lines = CardLines(*window.memText1);
        benchmark::DoNotOptimize(lines.data());
    }
    SetSizeLabel(state);
}

void BM_GatherPageInputs(benchmark::State& state) {
    TMainFrame& window = WindowWith(Shape(state.range(0)), state.range(1));
    for (auto _ : state) {
        PageInputs page = GatherPageInputs(window);
        benchmark::DoNotOptimize(page.CardLines.data());
    }
    SetSizeLabel(state);
}

// The lines Qt's layout of the card made, as the box shows them.
QString LaidOutLinesWithBreaks(const QTextDocument& document) {
    QString page;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            page += QStringView(text).mid(line.textStart(), line.textLength());
            page += QStringLiteral("<br/>\r\n");
        }
    }
    return page;
}

// The stand-in: the lines of the box's layout joined with "<br/>", written to
// a new file beside the page, fdatasync, rename, and the same question box.
[[gnu::noinline]] void SaveStandIn(TMainFrame& window, const std::string& path) {
    const std::string temporary = path + ".new";
    const QByteArray bytes = LaidOutLinesWithBreaks(*window.memText1->document()).toUtf8();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != bytes.size() || ::fdatasync(fd) != 0 ||
        ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        std::abort();
    AskYesNo(&window, PageSavedQuestion(QString::fromStdString(path)));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Save and its stand-in, one after the other in every iteration; the ratio is
// the median of the pairs' ratios, the time reported is the Save's.
void BM_SaveAgainstStandIn(benchmark::State& state) {
    TMainFrame& window = WindowWith(Shape(state.range(0)), state.range(1));
    const std::string standInPath = BenchDirectory() + "/standin0.wml";
    AnswerNo answer;
    std::vector<double> ratios;
    std::vector<double> standIns;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.btnSaveClick(window.btnSave);
        const auto saved = std::chrono::steady_clock::now();
        SaveStandIn(window, standInPath);
        const auto stoodIn = std::chrono::steady_clock::now();
        const std::chrono::duration<double> save = saved - start;
        const std::chrono::duration<double> standIn = stoodIn - saved;
        state.SetIterationTime(save.count());
        ratios.push_back(save / standIn);
        standIns.push_back(standIn.count() * 1e3);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["standin_ms"] = Median(standIns);
    SetSizeLabel(state);
}

void SaveArgs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"shape", "bytes"})->Unit(benchmark::kMillisecond);
    for (const int shape : {kShortLines, kParagraph})
        for (const qsizetype bytes : {kMegabyte, 5 * kMegabyte})
            bench->Args({shape, bytes});
}

BENCHMARK(BM_LineList)->Apply(SaveArgs)->Args({kUnbroken, kMegabyte});
BENCHMARK(BM_GatherPageInputs)->Apply(SaveArgs)->Args({kUnbroken, kMegabyte});
BENCHMARK(BM_SaveAgainstStandIn)->Apply(SaveArgs)->UseManualTime()->MinTime(2.0);

// A paragraph pasted into an empty first card, until the box has laid it out.
void BM_Paste(benchmark::State& state) {
    const Shape shape = Shape(state.range(0));
    TMainFrame& window = WindowWith(kShortLines, 0);
    QApplication::clipboard()->setText(CardText(shape, state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        window.memText1->clear();
        window.memText1->setFocus();
        QApplication::processEvents();
        state.ResumeTiming();
        QTest::keyClick(window.memText1, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }
    SetSizeLabel(state);
}
BENCHMARK(BM_Paste)
    ->ArgNames({"shape", "bytes"})
    ->Args({kParagraph, kMegabyte})
    ->Args({kUnbroken, kMegabyte})
    ->Args({kParagraph, 2 * kMegabyte})
    ->Args({kUnbroken, 2 * kMegabyte})
    ->Args({kLongRuns, 2 * kMegabyte})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PastedCompose(benchmark::State& state) {
    const PageInputs page = GatherPageInputs(WindowWith(Shape(state.range(0)), state.range(1)));
    for (auto _ : state) {
        std::string deck = ComposeDeck(page);
        benchmark::DoNotOptimize(deck.data());
    }
    SetSizeLabel(state);
}
BENCHMARK(BM_PastedCompose)
    ->ArgNames({"shape", "bytes"})
    ->Args({kParagraph, kMegabyte})
    ->Args({kUnbroken, kMegabyte})
    ->Unit(benchmark::kMillisecond);

void BM_PastedWrite(benchmark::State& state) {
    const std::string deck =
        ComposeDeck(GatherPageInputs(WindowWith(Shape(state.range(0)), state.range(1))));
    const std::string path = BenchDirectory() + "/pasted0.wml";
    for (auto _ : state)
        WritePageFile(path, deck);
    SetSizeLabel(state);
}
BENCHMARK(BM_PastedWrite)
    ->ArgNames({"shape", "bytes"})
    ->Args({kParagraph, kMegabyte})
    ->Args({kUnbroken, kMegabyte})
    ->Unit(benchmark::kMillisecond);

// A run of letters with no place to break, laid out by Qt's word wrap in a plain text box of a
// card's size. The time grows with the square of the run's length; the card boxes may wrap at
// words throughout once the longest run here lays out in well under a second.
void BM_QtWordWrapOfOneRun(benchmark::State& state) {
    QPlainTextEdit box;
    box.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.resize(209, 141);
    DeliverPendingResize(box);
    const QString run(state.range(0), QChar('x'));
    for (auto _ : state) {
        box.setPlainText(run);
        // Lays the paragraph out now, as the box would to show it.
        benchmark::DoNotOptimize(
            box.document()->documentLayout()->blockBoundingRect(box.document()->begin()));
        state.PauseTiming();
        box.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QtWordWrapOfOneRun)
    ->Arg(kLongestWordWrappedRun)
    ->Arg(kLongestWordWrappedRun * 4)
    ->Arg(kLongestWordWrappedRun * 16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.reset();
    MainFrame = nullptr;
    return 0;
}
