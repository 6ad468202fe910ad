#include "ui/support/UiTestSupport.h"

#include "page/Deck.h"
#include "support/XmlCheck.h"
#include "ui/widgets/CardLines.h"
#include "ui/widgets/CardMemo.h"
#include "ui/widgets/FieldText.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace leafcraft {
namespace {

using test::CardLineTexts;
using test::PressKey;
using test::TypeText;

using CardText = test::CardTextTest;

TEST_F(CardText, LinesAreTheLinesTheBoxShows) {
    struct Row {
        std::vector<QString> keys; // text to type, separated by presses of Enter
        QStringList lines;
    };
    const Row rows[] = {
        {{}, {}},
        {{"A", "B"}, {"A", "B"}},
        {{"A", "B", ""}, {"A", "B"}},     // a final line break adds no line
        {{"A", "", "B"}, {"A", "", "B"}}, // an empty line in the middle
        {{"", ""}, {""}},                 // a lone line break: one empty line
        {{"A", "", ""}, {"A", ""}},       // two final breaks: one empty line at the end
        {{" ", "  x  "}, {" ", "  x  "}}, // nothing is trimmed
    };
    for (const Row& row : rows) {
        window->memText1->clear();
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            if (i > 0)
                PressKey(Qt::Key_Return);
            TypeText(row.keys[i]);
        }
        SCOPED_TRACE(window->memText1->toPlainText().toStdString());
        EXPECT_EQ(CardLineTexts(*window->memText1), row.lines);
    }
}

TEST_F(CardText, ALongParagraphGivesTheWrappedLinesThatJoinBackToIt) {
    const QString paragraph = QString::fromUtf8(
        "Завтра в городе облачно, местами небольшой дождь, ветер северо-западный, "
        "пять-десять метров в секунду; ночью до плюс трёх, днём до плюс восьми.");
    TypeText(paragraph);
    const QStringList lines = CardLineTexts(*window->memText1);
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()), paragraph);
    const QFontMetrics metrics(window->memText1->font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), window->memText1->viewport()->width());
    EXPECT_EQ(window->memText1->horizontalScrollBar()->maximum(), 0);
}

TEST_F(CardText, AWordWiderThanTheBoxIsBrokenWithoutLosingACharacter) {
    const QString word(120, QChar('W'));
    TypeText(word);
    const QStringList lines = CardLineTexts(*window->memText1);
    EXPECT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), word);
}

TEST_F(CardText, AWrapNeverFallsInsideATagAndOtherLinesStayAsShown) {
    const QString tag = "<a href=\"index1.wml\" title=\"next page\">";
    QString paragraph;
    for (int i = 0; i < 8; ++i)
        // Letters of two and three bytes in UTF-8 before each tag.
        paragraph += QString::fromUtf8("Дальше №%1: ").arg(i) + tag + "next</a> &nbsp; ";
    TypeText(paragraph);

    // Where the box itself wraps: one wrap at least falls inside a tag.
    const QTextLayout* layout = window->memText1->document()->firstBlock().layout();
    std::vector<qsizetype> shown;
    for (int i = 1; i < layout->lineCount(); ++i)
        shown.push_back(layout->lineAt(i).textStart());
    const auto insideATag = [&](qsizetype at) {
        const qsizetype open = paragraph.lastIndexOf(u'<', at - 1);
        return open >= 0 && paragraph.indexOf(u'>', open) >= at;
    };
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), insideATag));

    // The line list: the same text, each tag whole on one line, every wrap
    // outside a tag where the box shows it, and one before each tag the box broke.
    const QStringList lines = CardLineTexts(*window->memText1);
    EXPECT_EQ(lines.join(QString()), paragraph);
    std::vector<qsizetype> expected;
    for (const qsizetype wrap : shown) {
        const qsizetype at = insideATag(wrap) ? paragraph.lastIndexOf(u'<', wrap - 1) : wrap;
        if (expected.empty() || at > expected.back())
            expected.push_back(at);
    }
    std::vector<qsizetype> starts;
    qsizetype at = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        starts.push_back(at += lines[i].size());
    EXPECT_EQ(starts, expected);

    // Saved, every link stays a link.
    const Text deck = ComposeDeck(GatherPageInputs(*window));
    std::size_t links = 0;
    for (std::size_t found = deck.find(tag.toStdString()); found != Text::npos;
         found = deck.find(tag.toStdString(), found + 1))
        ++links;
    EXPECT_EQ(links, 8u) << deck;
    EXPECT_EQ(deck.find("&lt;a"), Text::npos) << deck;
}

TEST_F(CardText, ASelectThatTheBoxWrapsStaysASelectWithoutLineBreaksInside) {
    QString select = "Pick: <select name=\"day\">";
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
        select += QString("<option value=\"%1\">%1</option> ").arg(day);
    select += "</select> done";
    TypeText(select);
    ASSERT_EQ(window->memText1->toPlainText(), select);
    const QStringList lines = CardLineTexts(*window->memText1);
    ASSERT_GT(lines.size(), 2); // the box wrapped it, inside the select too
    EXPECT_EQ(lines.join(QString()), select);

    // Saved, the select is markup, and a line break stands only where text may.
    const Text deck = ComposeDeck(GatherPageInputs(*window));
    EXPECT_EQ(test::XmlError(deck), std::nullopt) << deck;
    const std::size_t open = deck.find("<select name=\"day\">");
    const std::size_t close = deck.find("</select>");
    ASSERT_NE(open, Text::npos) << deck;
    ASSERT_NE(close, Text::npos) << deck;
    const Text inside = deck.substr(open, close - open);
    EXPECT_EQ(inside.find("<br/>"), Text::npos) << deck;
    EXPECT_NE(inside.find("\r\n"), Text::npos) << deck;
    // No typed markup was written as text: the first "&lt;" is a link label's.
    EXPECT_EQ(deck.find("&lt;"), deck.find("&lt;-</a>")) << deck;
    EXPECT_NE(deck.find("</select> done<br/>\r\n</p>"), Text::npos) << deck;
}

TEST_F(CardText, EnterStartsANewLineAndTabLeavesTheBox) {
    TypeText("A");
    PressKey(Qt::Key_Return);
    TypeText("B");
    EXPECT_EQ(window->memText1->toPlainText(), "A\nB");
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(test::FocusedControl(), "rbtnThree");
    EXPECT_EQ(window->memText1->toPlainText(), "A\nB");
}

TEST_F(CardText, GatheredLinesAreTheLineListByteForByte) {
    // Scripts, a no-break space, a pair and lone halves of surrogates, empty
    // lines, and a paragraph long enough to wrap.
    const QString text = QString::fromUtf8("Дом №5\u00A0кв.\n\n😀 x") + QChar(0xD800) + "\n" +
                         QChar(0xDC00) + "y\n" + QString(300, QChar('w')) + "\n\n";
    window->memText1->setPlainText(text);
    window->memText2->setPlainText(QString::fromUtf8("два\n"));
    const PageInputs page = GatherPageInputs(*window);
    for (int card = 0; card < 2; ++card) {
        const QStringList lines = CardLineTexts(*(card == 0 ? window->memText1 : window->memText2));
        std::vector<Text> expected;
        QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        for (const QString& line : lines)
            expected.push_back(QByteArray(toUtf8(line)).toStdString());
        EXPECT_EQ(page.CardLines[static_cast<std::size_t>(card)], expected);
    }
    ASSERT_GT(page.CardLines[0].size(), 6u);
    EXPECT_EQ(page.CardLines[0][0], "Дом №5\u00A0кв.");
    EXPECT_EQ(page.CardLines[0][1], "");
    EXPECT_EQ(page.CardLines[0][2], "😀 x\xEF\xBF\xBD"); // a lone half becomes U+FFFD
    EXPECT_EQ(page.CardLines[1], std::vector<Text>{"два"});
    EXPECT_EQ(page.CardLines[2], std::vector<Text>{});
}

// The card box places its wraps in the page's UTF-8 by counting bytes: the count must be what
// the encoder writes, for every kind of character, a lone half of a pair (U+FFFD) included.
TEST(PageText, LengthIsTheLengthOfTheWrittenText) {
    const QString texts[] = {
        QString(),
        QStringLiteral("index"),
        QString::fromUtf8("Дом №5\u00A0кв."),
        QString::fromUtf8("天気 ∑ \uFFFD"),
        QString::fromUtf8("😀x😀"),
        QString(QChar(0xD800)) + "a",
        QString("a") + QChar(0xDC00),
        QString("b") + QChar(0xD83D),           // a high half at the end
        QString(QChar(0xDC00)) + QChar(0xD800), // two halves in the wrong order
    };
    for (const QString& text : texts)
        EXPECT_EQ(PageTextLength(text), ToPageText(text).size()) << text.toStdString();
}

TEST_F(CardText, ShiftEnterAndSeparatorsEndALineExactlyAsEnterDoes) {
    TypeText("A");
    PressKey(Qt::Key_Return, Qt::ShiftModifier);
    TypeText("B");
    PressKey(Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    TypeText(QString::fromUtf16(u"C\u2028D\u2029E"));
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"\u2029F\u2028G\r\nH\rI"));
    PressKey(Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(window->memText1->toPlainText(), "A\nB\nC\nD\nE\nF\nG\nH\nI");
    const QStringList lines{"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    EXPECT_EQ(CardLineTexts(*window->memText1), lines);
    EXPECT_EQ(GatherPageInputs(*window).CardLines[0],
              (std::vector<Text>{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    // The paste was one edit: one undo takes it all back.
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->memText1->toPlainText(), "A\nB\nC\nD\nE");
}

TEST_F(CardText, TakesNoCharacterXmlForbidsTypedOrPasted) {
    const QChar loneHigh(0xD800), loneLow(0xDC00);
    const QString smile = QString::fromUtf16(u"\U0001F600");
    TypeText(QString("a") + QChar(0x01) + loneLow + QChar(0xFFFE) + "b");
    // A key whose text holds a printable character and then a forbidden one.
    QTest::sendKeyEvent(QTest::Click, window->memText1, Qt::Key_unknown,
                        QString("c") + QChar(0x1B) + "d", Qt::NoModifier);
    QGuiApplication::clipboard()->setText(QString("\t") + QChar(0x7) + loneHigh + QChar(0xFFFF) +
                                          smile + QChar(0x0) + "e");
    PressKey(Qt::Key_V, Qt::ControlModifier);
    // An input method committing text with a separator and a control character.
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf16(u"f\u2029g\x02h"));
    QApplication::sendEvent(window->memText1, &composed);
    EXPECT_EQ(window->memText1->toPlainText(), "abcd\t" + smile + "ef\ngh");
}

TEST_F(CardText, GatheringTwoCardsLeavesTheThirdBoxAlone) {
    window->memText1->setPlainText("one");
    window->memText2->setPlainText("two\n\nzwei");
    window->memText3->setPlainText("three");
    QTest::mouseClick(window->rbtnTwo, Qt::LeftButton);
    const PageInputs page = GatherPageInputs(*window);
    EXPECT_EQ(page.CardCount, 2);
    EXPECT_EQ(page.CardLines, (std::vector<std::vector<Text>>{{"one"}, {"two", "", "zwei"}}));
    EXPECT_EQ(window->memText3->toPlainText(), "three");
}

} // namespace
} // namespace leafcraft
