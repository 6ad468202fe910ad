#include "ui/support/UiTestSupport.h"

#include "ui/widgets/CardLines.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace leafcraft {
namespace {

using PendingResize = test::CardTextTest;

TEST_F(PendingResize, ACardNeverShownWrapsAsItWillShow) {
    const QString paragraph = QString(40, QChar('x')) + " " + QString(40, QChar('y')) + " end";
    window->memText3->setPlainText(paragraph);
    const PageInputs unseen = GatherPageInputs(*window);
    window->tcCards->setCurrentIndex(2);
    ASSERT_TRUE(window->memText3->isVisible());
    const PageInputs shown = GatherPageInputs(*window);
    EXPECT_GT(unseen.CardLines[2].size(), 1u);
    EXPECT_EQ(shown.CardLines[2], unseen.CardLines[2]);
}

} // namespace
} // namespace leafcraft
