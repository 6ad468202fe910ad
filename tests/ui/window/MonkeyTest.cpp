// A monkey run: random key and mouse events from a seed against the real
// window, with the window's invariants checked after every event.
//
//   LEAFCRAFT_MONKEY_EVENTS  how many events (default 3000)
//   LEAFCRAFT_MONKEY_SEED    the seed (default 1)
//
// A broken invariant, a crash or a sanitizer report names the seed and the
// event, so the run can be replayed up to that event.
#include "ui/support/UiTestSupport.h"

#include "support/TempDir.h"
#include "support/XmlCheck.h"
#include "ui/widgets/CardMemo.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/SpinEdit.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>

// The sanitizers' hook, where they run (no sanitizer runs in the Windows build).
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));
#endif

namespace leafcraft {
namespace {

namespace fs = std::filesystem;

// What the run is doing, kept ready for a crash to print.
char g_currentEvent[1024] = "before the first event";

void PrintCurrentEvent() {
    const char prefix[] = "\n*** monkey: died during ";
#ifdef _WIN32
    const int standardError = 2;
#else
    const int standardError = STDERR_FILENO;
#endif
    [[maybe_unused]] auto ignored = ::write(standardError, prefix, sizeof prefix - 1);
    ignored = ::write(standardError, g_currentEvent, std::strlen(g_currentEvent));
    ignored = ::write(standardError, "\n", 1);
}

void OnFatalSignal(int signal) {
    PrintCurrentEvent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Prints the event at hand when the process dies: through the sanitizers when
// they run, through the fatal signals otherwise.
void PrintEventOnDeath() {
#ifndef _WIN32
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(PrintCurrentEvent);
        return;
    }
    std::signal(SIGBUS, OnFatalSignal);
#endif
    for (const int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL})
        std::signal(signal, OnFatalSignal);
}

long EnvironmentNumber(const char* name, long fallback) {
    bool ok = false;
    const long value = qEnvironmentVariable(name).toLong(&ok);
    return ok ? value : fallback;
}

// Texts for typing and pasting: plain words, other scripts, the signs of
// markup, line breaks of every kind and characters that XML forbids. No "..":
// a base name could lead the page files out of the run's own directory.
const std::array<const char*, 40> kPieces = {
    "a",  "Z",     "7",     " ",      "word",   "Fish & chips", "1 < 2", "x > y",   "\"q\"",  "'",
    "&",  "&amp;", "&#38;", "&nbsp",  "<b>",    "</b>",         "<",     ">",       "]]>",    "$",
    "$$", "$(x)",  "%s",    "Жук",    "€",      "日本",         "😀",     "e\u0301", "\u00A0", "\t",
    "\n", "\r\n",  "\r",    "\u2028", "\u2029", "\x07",         "-5",    "+12",     "007",    "./",
};

// Characters a key press may carry.
const std::array<const char*, 24> kKeyTexts = {
    "a", "b", "q", "Z", "0", "5", "9", " ", "&", "<", ">",  "\"",
    "'", "/", "-", "+", "$", ";", "#", "Ж", "я", "é", "日", "😀",
};

class Monkey {
public:
    Monkey(std::uint64_t seed, const std::string& workDir) : random_(seed), workDir_(workDir) {}

    std::unique_ptr<TMainFrame>& window() { return window_; }
    int modalsAnswered() const { return modalsAnswered_; }
    std::size_t pageFiles() const { return checked_.size(); }
    int starts() const { return starts_; }

    void open() {
        ++starts_;
        window_ = test::ShowMainWindow();
        window_->edtWorkDir->setText(QString::fromStdString(workDir_));
    }

    // Does one random event and returns what it was.
    std::string step();

    // Answers whatever modal window is up: a message box with one of its buttons
    // or a key, the folder picker always with Cancel.
    void answerModal();

    // The first broken invariant, or empty.
    std::string brokenInvariant();

    // The working directory is the run's own; an edit in its field is undone
    // before any later event could save elsewhere.
    void keepWorkDir() {
        if (window_ && window_->edtWorkDir->text() != QString::fromStdString(workDir_))
            window_->edtWorkDir->setText(QString::fromStdString(workDir_));
    }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    QString randomText(int pieces);
    std::string typeKey(QWidget* target);
    std::string paste(QWidget* target);
    std::string click();
    std::string checkPageFiles();

    std::mt19937_64 random_;
    std::string workDir_;
    std::unique_ptr<TMainFrame> window_;
    int modalsAnswered_ = 0;
    int starts_ = 0;
    // Each page file as last checked: its size and time of writing.
    std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> checked_;
};

QString Monkey::randomText(int pieces) {
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += QString::fromUtf8(kPieces[static_cast<std::size_t>(pick(kPieces.size()))]);
    return text;
}

QString Shown(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return u'"' + shown + u'"';
}

std::string Name(QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_"))
            return widget->objectName().toStdString();
    return "no control";
}

std::string Monkey::typeKey(QWidget* target) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    static const Key keys[] = {
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},
        {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_Up, Qt::NoModifier, "Up"},
        {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Tab, Qt::ControlModifier, "Ctrl+Tab"},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Tab"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
        {Qt::Key_Return, Qt::ShiftModifier, "Shift+Enter"},
        {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
        {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
        {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
        {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},
        {Qt::Key_Home, Qt::NoModifier, "Home"},
        {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
    };
    if (chance(0.45)) {
        const QString text =
            QString::fromUtf8(kKeyTexts[static_cast<std::size_t>(pick(kKeyTexts.size()))]);
        const QChar upper = text.front().toUpper();
        const bool ascii = upper.unicode() >= 0x20 && upper.unicode() < 0x7F;
        const auto key = ascii ? static_cast<Qt::Key>(upper.unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, text, Qt::NoModifier);
        return "type " + Shown(text).toStdString() + " into " + Name(target);
    }
    const Key& key = keys[pick(std::size(keys))];
    QTest::keyClick(target, key.key, key.modifiers);
    return std::string("press ") + key.name + " in " + Name(target);
}

std::string Monkey::paste(QWidget* target) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    std::string what;
    if (chance(0.15)) {
        clipboard->clear();
        what = "nothing";
    } else {
        const QString text = chance(0.05) ? QString(pick(3000) + 1, u'w') : randomText(pick(6) + 1);
        clipboard->setText(text);
        what = Shown(text.left(200)).toStdString();
    }
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    return "paste " + what + " into " + Name(target);
}

std::string Monkey::click() {
    const QPoint at(pick(window_->width()), pick(window_->height()));
    QWidget* target = window_->childAt(at);
    if (target == nullptr)
        target = window_.get();
    const QPoint local = target->mapFrom(window_.get(), at);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);
    return "click at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " on " +
           Name(target);
}

std::string Monkey::step() {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        target = window_.get();
    const int kind = pick(100);
    if (kind < 70)
        return typeKey(target);
    if (kind < 82)
        return paste(target);
    return click();
}

void Monkey::answerModal() {
    QWidget* modal = QApplication::activeModalWidget();
#ifdef _WIN32
    // The folder picker on Windows is the shell's dialog, no widget of Qt's: it is found by its
    // caption among the thread's windows, and cancelled.
    if (modal == nullptr) {
        const std::wstring caption =
            QString::fromUtf8(TDirectoryEdit::kBrowseCaption).toStdWString();
        if (HWND picker = FindWindowW(nullptr, caption.c_str());
            picker != nullptr && IsWindowVisible(picker)) {
            ++modalsAnswered_;
            PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
        }
        return;
    }
#endif
    if (modal == nullptr || !modal->isVisible())
        return;
    ++modalsAnswered_;
    if (qobject_cast<QFileDialog*>(modal) != nullptr) {
        static_cast<QDialog*>(modal)->reject();
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        QTest::keyClick(modal, Qt::Key_Escape);
        return;
    }
    const QList<QAbstractButton*> buttons = box->buttons();
    const int choice = pick(static_cast<int>(buttons.size()) + 2);
    if (choice < buttons.size())
        QTest::mouseClick(buttons[choice], Qt::LeftButton);
    else
        QTest::keyClick(box, choice == buttons.size() ? Qt::Key_Return : Qt::Key_Escape);
}

bool HoldsLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar::LineSeparator) ||
           text.contains(QChar::ParagraphSeparator);
}

std::string Monkey::checkPageFiles() {
    // The working directory's parents inside the run's own directory are looked
    // at too, so that no file written beside them goes unseen.
    const fs::path root = fs::path(workDir_).parent_path().parent_path();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory())
            continue;
        const fs::path& path = entry.path();
        if (path.extension() != ".wml")
            return "a file that is no page file was left: " + path.string();
        const std::pair state{entry.file_size(), entry.last_write_time()};
        auto known = checked_.find(path);
        if (known != checked_.end() && known->second == state)
            continue;
        checked_[path] = state;
        const std::string deck = test::ReadFile(path.string());
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        if (deck.rfind(head, 0) != 0 || deck.size() < 6 ||
            deck.compare(deck.size() - 6, 6, "</wml>") != 0)
            return "the page file " + path.string() + " is not a complete deck";
        if (const auto error = test::XmlError(deck))
            return "the page file " + path.string() + " is not well-formed: " + *error +
                   "\n--- deck ---\n" + deck + "\n------------";
    }
    return {};
}

std::string Monkey::brokenInvariant() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr)
        return std::string("a modal window is still up: ") + modal->metaObject()->className();
    TMainFrame& w = *window_;

    if (w.btnSave->isEnabled() != !w.edtFileName->text().isEmpty())
        return "Save is " + std::string(w.btnSave->isEnabled() ? "enabled" : "disabled") +
               " with the base name " + Shown(w.edtFileName->text()).toStdString();

    const int third = w.tcCards->indexOf(w.TabSheet3);
    const bool thirdShown = third >= 0 && w.tcCards->isTabVisible(third);
    if (thirdShown != w.rbtnThree->isChecked() ||
        w.rbtnTwo->isChecked() == w.rbtnThree->isChecked())
        return "the third tab is " + std::string(thirdShown ? "shown" : "hidden") + " with \"2\" " +
               (w.rbtnTwo->isChecked() ? "selected" : "not selected") + " and \"3\" " +
               (w.rbtnThree->isChecked() ? "selected" : "not selected");
    if (CardCount != (w.rbtnThree->isChecked() ? 3 : 2))
        return "the card count is " + std::to_string(CardCount) + " against the radio buttons";

    static const QRegularExpression plainIndex(QStringLiteral("\\A(0|[1-9][0-9]{0,2})\\z"));
    const QString index = w.spinIndex->text();
    if (!plainIndex.match(index).hasMatch() || index.toInt() != w.spinIndex->value())
        return "the page index shows " + Shown(index).toStdString() + " for the value " +
               std::to_string(w.spinIndex->value());

    const std::pair<const char*, QString> oneLine[] = {
        {"edtAuthor", w.edtAuthor->text()},     {"edtTitle", w.edtTitle->text()},
        {"edtFileName", w.edtFileName->text()}, {"edtWorkDir", w.edtWorkDir->text()},
        {"spinIndex", w.spinIndex->text()},
    };
    for (const auto& [name, text] : oneLine)
        if (HoldsLineBreak(text))
            return std::string(name) + " holds a line break: " + Shown(text).toStdString();

    if (std::string files = checkPageFiles(); !files.empty())
        return files;

    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || (focus != &w && !w.isAncestorOf(focus)))
        return "the focus is " + (focus == nullptr ? std::string("nowhere")
                                                   : "on " + Name(focus) + " (" +
                                                         focus->metaObject()->className() + ")");
    return {};
}

TEST(Monkey, KeepsTheWindowSoundUnderRandomEvents) {
    const long events = EnvironmentNumber("LEAFCRAFT_MONKEY_EVENTS", 3000);
    const auto seed = static_cast<std::uint64_t>(EnvironmentNumber("LEAFCRAFT_MONKEY_SEED", 1));
    std::printf("monkey: seed %llu, %ld events\n", static_cast<unsigned long long>(seed), events);
    PrintEventOnDeath();

    test::TempDir dir;
    // Two levels down, under a directory of the run's own, where the page files are checked.
    const fs::path workDir = fs::path(dir.path()) / "series" / "work";
    fs::create_directories(workDir);
    Monkey monkey(seed, workDir.string());
    monkey.open();

    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] { monkey.answerModal(); });
    answering.start(1);

    for (long event = 1; event <= events; ++event) {
        std::snprintf(g_currentEvent, sizeof g_currentEvent, "seed %llu, event %ld",
                      static_cast<unsigned long long>(seed), event);
        const std::string what = monkey.step();
        std::snprintf(g_currentEvent, sizeof g_currentEvent, "seed %llu, event %ld: %s",
                      static_cast<unsigned long long>(seed), event, what.c_str());
        QCoreApplication::processEvents();
        TMainFrame& window = *monkey.window();
        if (!window.isVisible()) {
            // Exit closed the window, which ends the program: start it again.
            monkey.open();
            continue;
        }
        // Once a message box has gone, the window gets its activation back; the focus check
        // below tells when it does not.
        if (!window.isActiveWindow())
            static_cast<void>(QTest::qWaitForWindowActive(&window, 1000));
        if (const std::string broken = monkey.brokenInvariant(); !broken.empty()) {
            ADD_FAILURE() << "seed " << seed << ", event " << event << " (" << what
                          << "): " << broken;
            return;
        }
        monkey.keepWorkDir();
    }
    std::printf(
        "monkey: %ld events, no invariant broken; %d answers to modal windows, %zu distinct "
        "page files, %d starts of the window\n",
        events, monkey.modalsAnswered(), monkey.pageFiles(), monkey.starts());
}

} // namespace
} // namespace leafcraft
