#include "ui/app/Application.h"

#include "ui/support/UiTestSupport.h"

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>

namespace leafcraft {
namespace {

using test::MessageBoxAnswerer;

// A widget whose handler of an event fails with a text in UTF-8, as the program's own errors
// carry it. The event is one of the program's own: an error thrown through Qt's handling of a key
// or a click would leave what Qt's frames hold (a QPointer's count) behind, for Qt's widgets are
// built without exceptions; the application object catches it all the same.
class FailingWidget : public QWidget {
public:
    static constexpr char kFailure[] = "Не удалось: «страница № 5» — 5 €";
    static constexpr QEvent::Type kFailingEvent = QEvent::User;

    int failures = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() != kFailingEvent)
            return QWidget::event(event);
        ++failures;
        throw std::runtime_error(kFailure);
    }
};

// The text beyond ASCII and beyond any one ANSI code page (Cyrillic, "«", "€") shows as it was
// written, on Windows too, whatever its code page.
TEST(Application, AnErrorThatEscapesAHandlerIsShownWithItsTextAndTheProgramGoesOn) {
    FailingWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

    MessageBoxAnswerer boxes;
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        boxes.answer(QStringLiteral("OK"));
        QEvent failing(FailingWidget::kFailingEvent);
        EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &failing));
        ASSERT_EQ(widget.failures, time);
        ASSERT_EQ(boxes.seen().size(), static_cast<std::size_t>(time));
        EXPECT_EQ(boxes.seen().back().text, QString::fromUtf8(FailingWidget::kFailure));
        EXPECT_EQ(boxes.seen().back().icon, QMessageBox::Critical);
        EXPECT_EQ(boxes.seen().back().title, "Leafcraft");
    }
    EXPECT_EQ(boxes.unexpected(), 0);
    EXPECT_TRUE(widget.isVisible());
}

} // namespace
} // namespace leafcraft
