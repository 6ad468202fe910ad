#include "ui/support/UiTestSupport.h"

#include "ui/platform/LongRunWrap.h"
#include "ui/widgets/CardLines.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace leafcraft {
namespace {

using test::CardLineTexts;
using test::PressKey;
using test::TypeText;

using LongRunWrap = test::CardTextTest;

const QString kWords = QString::fromUtf8("один два три четыре пять шесть семь восемь");

// Whether every line but the last ends at a word's end.
bool BreaksOnlyBetweenWords(const QStringList& lines) {
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].endsWith(' '))
            return false;
    }
    return true;
}

TEST_F(LongRunWrap, ARunTooLongForWordWrapWrapsAnywhereUntilItIsGone) {
    // Pasted, as a user would: words, then a run far longer than any line.
    const QString run(kLongestWordWrappedRun + 1, QChar('x'));
    QApplication::clipboard()->setText(kWords + " " + run + "\n" + kWords);
    PressKey(Qt::Key_V, Qt::ControlModifier);
    QStringList lines = CardLineTexts(*window->memText1);
    EXPECT_EQ(lines.join(QString()), kWords + " " + run + kWords);
    const QFontMetrics metrics(window->memText1->font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), window->memText1->viewport()->width());
    EXPECT_EQ(window->memText1->wordWrapMode(), QTextOption::WrapAnywhere);

    // Without the run, words wrap at their boundaries again.
    window->memText1->selectAll();
    PressKey(Qt::Key_Delete);
    TypeText(kWords + " " + kWords);
    lines = CardLineTexts(*window->memText1);
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), kWords + " " + kWords);
    EXPECT_TRUE(BreaksOnlyBetweenWords(lines)) << lines.join('|').toStdString();
}

TEST_F(LongRunWrap, APastedLinkLeavesTheOtherParagraphsWrappedAtWords) {
    // A long link, far wider than the box but short enough for word wrap.
    const QString link = "https://example.org/" + QString(3000, QChar('a'));
    QApplication::clipboard()->setText(kWords + " " + kWords + "\n" + link);
    PressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->memText1->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    // The prose paragraph's lines, as the box shows them and as Save gathers them.
    QStringList prose;
    for (const QString& line : CardLineTexts(*window->memText1)) {
        if (!line.contains(QChar('a')))
            prose << line;
    }
    ASSERT_GT(prose.size(), 1);
    EXPECT_EQ(prose.join(QString()), kWords + " " + kWords);
    EXPECT_TRUE(BreaksOnlyBetweenWords(prose)) << prose.join('|').toStdString();
    const PageInputs page = GatherPageInputs(*window);
    ASSERT_GE(page.CardLines[0].size(), static_cast<std::size_t>(prose.size()));
    for (qsizetype i = 0; i < prose.size(); ++i)
        EXPECT_EQ(QString::fromStdString(page.CardLines[0][static_cast<std::size_t>(i)]), prose[i]);
}

} // namespace
} // namespace leafcraft
