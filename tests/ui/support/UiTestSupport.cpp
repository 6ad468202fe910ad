#include "ui/support/UiTestSupport.h"

#include "ui/widgets/CardLines.h"

#include <QAbstractButton>
#include <QStringDecoder>
#include <QTabBar>

#include <stdexcept>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#endif

namespace leafcraft::test {

MessageBoxAnswerer::MessageBoxAnswerer() : timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
    timer_->start(10);
}

void MessageBoxAnswerer::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
        return;
    SeenMessageBox seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.textFormat = box->textFormat();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons())
        seen.buttons << button->text();
    seen.buttons.sort();
    if (box->defaultButton() != nullptr)
        seen.defaultButton = box->defaultButton()->text();
    seen.modal = box->isModal();
    seen.owner = box->parentWidget();
    seen_.push_back(seen);

    if (answers_.empty()) {
        ++unexpected_;
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    }
    const QString caption = answers_.front();
    answers_.pop_front();
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ++unexpected_;
    QTest::keyClick(box, Qt::Key_Escape);
}

QString FocusedControl() {
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QLatin1String("qt_")))
            return widget->objectName();
    }
    return QString();
}

QStringList CardLineTexts(const QPlainTextEdit& box) {
    QStringList texts;
    // U+FEFF at a line's start stays, where fromUtf8 would take it for a byte-order mark.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    for (const Text& line : CardLines(box))
        texts << decoder(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    return texts;
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        throw std::runtime_error("no widget has the focus");
    QTest::keyClick(target, key, modifiers);
}

void TypeText(const QString& text) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        throw std::runtime_error("no widget has the focus");
    // One key press for each character, carrying the character as its text, as
    // a keyboard layout gives it; QTest::keyClicks knows only ASCII.
    for (const QChar character : text) {
        const QChar upper = character.toUpper();
        const bool asciiKey = upper.unicode() >= 0x20 && upper.unicode() < 0x7F;
        const auto key = asciiKey ? static_cast<Qt::Key>(upper.unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, QString(character), Qt::NoModifier);
    }
}

std::unique_ptr<TMainFrame> ShowMainWindow() {
    CardCount = kStartCardCount;
    auto window = std::make_unique<TMainFrame>();
    MainFrame = window.get();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        throw std::runtime_error("the main window did not become active");
    return window;
}

#ifdef _WIN32
// A read-only file is read-only to every user of Windows.
UnprivilegedScope::UnprivilegedScope() = default;
UnprivilegedScope::~UnprivilegedScope() = default;
#else
UnprivilegedScope::UnprivilegedScope() {
    if (::geteuid() != 0)
        return;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        throw std::runtime_error("no user nobody");
    // The saved IDs stay root's, so the destructor can switch back.
    if (::setresgid(nobody->pw_gid, nobody->pw_gid, 0) != 0 ||
        ::setresuid(nobody->pw_uid, nobody->pw_uid, 0) != 0)
        throw std::runtime_error("cannot become nobody");
    switched_ = true;
}

UnprivilegedScope::~UnprivilegedScope() {
    if (!switched_)
        return;
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0)
        std::terminate();
}
#endif

} // namespace leafcraft::test
