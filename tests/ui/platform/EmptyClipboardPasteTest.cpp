#include "ui/support/UiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace leafcraft {
namespace {

using test::PressKey;
using test::TypeText;

using CardText = test::CardTextTest;

TEST_F(CardText, PastingAnEmptyClipboardDoesNothing) {
    TypeText("kept");
    window->memText1->selectAll();
    // An X11 clipboard that holds nothing hands over data without a single
    // format; Qt 6.4's own paste crashes on it.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    PressKey(Qt::Key_V, Qt::ControlModifier);
    PressKey(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_FALSE(window->memText1->canPaste());
    QGuiApplication::clipboard()->clear();
    PressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->memText1->toPlainText(), "kept");
    EXPECT_TRUE(window->memText1->textCursor().hasSelection());
}

// The fault itself, in a plain text box: below Qt 6.4.3 a paste of data without a format
// kills the program (QTBUG-110070). When this fails, the Qt at hand has the fix.
TEST(EmptyClipboardPasteDeathTest, APlainTextBoxDiesPastingDataWithoutAFormat) {
    QPlainTextEdit box;
    box.setPlainText("kept");
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
#if QT_VERSION < QT_VERSION_CHECK(6, 4, 3)
    EXPECT_DEATH(box.paste(), "");
#else
    box.paste();
    EXPECT_EQ(box.toPlainText(), "kept");
#endif
    QGuiApplication::clipboard()->clear();
}

} // namespace
} // namespace leafcraft
