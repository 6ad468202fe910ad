// The title bar the window draws itself where Qt's own would offer to maximise it.
#include "ui/support/UiTestSupport.h"

#include "ui/window/Main.h"
#include "ui/TitleBar.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace leafcraft;
using leafcraft::test::ShowMainWindow;

namespace {

class OwnTitleBar : public ::testing::Test {
protected:
    void SetUp() override {
        window = ShowMainWindow();
        for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            placesBefore[control] = control->pos();
        sizeBefore = window->size();
        AddOwnTitleBar(*window);
        QCoreApplication::processEvents();
        bar = window->findChild<QWidget*>(QStringLiteral("TitleBar"));
        ASSERT_NE(bar, nullptr);
    }

    QToolButton* Button(const char* name) const {
        return bar->findChild<QToolButton*>(QString::fromLatin1(name));
    }

    std::unique_ptr<TMainFrame> window;
    std::map<QWidget*, QPoint> placesBefore;
    QSize sizeBefore;
    QWidget* bar = nullptr;
};

TEST_F(OwnTitleBar, StandsAboveTheControlsWhichKeepTheirPlacesUnderIt) {
    const int height = bar->height();
    EXPECT_GT(height, 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, sizeBefore.width(), height));
    EXPECT_EQ(window->size(), QSize(sizeBefore.width(), sizeBefore.height() + height));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // still of one size only
    const auto* outline = window->findChild<QWidget*>(QStringLiteral("WindowOutline"));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->geometry(), window->rect());
    for (const auto& [control, before] : placesBefore) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(control->pos(), before + QPoint(0, height));
        EXPECT_TRUE(window->rect().contains(control->geometry()));
    }
}

TEST_F(OwnTitleBar, ShowsTheWindowsTitleAndIconAndFollowsTheTitle) {
    const auto* caption = bar->findChild<QLabel*>(QStringLiteral("TitleCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QString::fromUtf8("Deckwright 1.1"));
    window->setWindowTitle(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(caption->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    const auto* icon = bar->findChild<QLabel*>(QStringLiteral("TitleIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
}

TEST_F(OwnTitleBar, OffersToMinimiseAndToCloseAndNothingElse) {
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    const std::map<std::string, QString> names{{"TitleMinimise", QString::fromUtf8("Свернуть")},
                                               {"TitleClose", QString::fromUtf8("Закрыть")}};
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        const auto name = names.find(button->objectName().toStdString());
        ASSERT_NE(name, names.end());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), name->second);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus); // Tab keeps to the window's controls
    }

    QTest::mouseClick(Button("TitleMinimise"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);

    window->showNormal();
    QTest::mouseClick(Button("TitleClose"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}

TEST(ToolkitTitleBar, IsLeftAloneWhereQtDrawsNone) {
    // The tests run on the offscreen platform, which has no Wayland compositor.
    auto window = ShowMainWindow();
    const QSize before = window->size();
    EXPECT_FALSE(ReplaceToolkitTitleBar(*window));
    EXPECT_EQ(window->size(), before);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("TitleBar")), nullptr);
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
}

} // namespace
