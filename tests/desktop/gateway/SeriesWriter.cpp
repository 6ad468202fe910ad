// Types the series of series.json into the program's window and saves each
// page as a user does: Save, then Yes to start the next page. The pages go to
// the folder named by LEAFCRAFT_SERIES_DIR; wap_gateway_test.py then reads
// them through a WAP gateway.
#include "ui/support/UiTestSupport.h"

#include "ui/widgets/CardMemo.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/SpinEdit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace leafcraft {
namespace {

using test::MessageBoxAnswerer;
using test::PressKey;
using test::TypeText;

// Types over a field's whole text, and checks that the keys reached it.
void TypeOver(QLineEdit* field, const QString& text) {
    field->setFocus();
    ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_Delete);
    TypeText(text);
    ASSERT_EQ(field->text(), text) << field->objectName().toStdString();
}

TEST(SeriesWriter, TypesAndSavesEverySeries) {
    const char* folder = std::getenv("LEAFCRAFT_SERIES_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "LEAFCRAFT_SERIES_DIR names no folder to write the series into";
    QFile file(QStringLiteral(LEAFCRAFT_SERIES_JSON));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray allSeries =
        QJsonDocument::fromJson(file.readAll()).object()["series"].toArray();
    ASSERT_FALSE(allSeries.isEmpty());

    for (const QJsonValue& value : allSeries) {
        const QJsonObject series = value.toObject();
        SCOPED_TRACE(series["base"].toString().toStdString());
        std::unique_ptr<TMainFrame> window = test::ShowMainWindow();
        ASSERT_NO_FATAL_FAILURE(TypeOver(window->edtWorkDir, QString::fromLocal8Bit(folder)));
        ASSERT_NO_FATAL_FAILURE(TypeOver(window->edtAuthor, series["author"].toString()));
        ASSERT_NO_FATAL_FAILURE(TypeOver(window->edtTitle, series["title"].toString()));
        ASSERT_NO_FATAL_FAILURE(TypeOver(window->edtFileName, series["base"].toString()));
        const int cardCount = series["cards"].toInt();
        QTest::mouseClick(cardCount == 2 ? window->rbtnTwo : window->rbtnThree, Qt::LeftButton);
        ASSERT_EQ(window->tcCards->count(), cardCount);
        MessageBoxAnswerer boxes;
        std::size_t saved = 0;
        for (const QJsonValue& page : series["pages"].toArray()) {
            TCardMemo* memos[] = {window->memText1, window->memText2, window->memText3};
            const QJsonArray cards = page.toArray();
            for (qsizetype card = 0; card < cards.size(); ++card) {
                memos[card]->setFocus();
                ASSERT_TRUE(memos[card]->hasFocus()) << "card " << card + 1;
                const QJsonArray lines = cards[card].toArray();
                QStringList typed;
                for (qsizetype line = 0; line < lines.size(); ++line) {
                    if (line > 0)
                        PressKey(Qt::Key_Return);
                    typed << lines[line].toObject()["typed"].toString();
                    TypeText(typed.back());
                }
                ASSERT_EQ(memos[card]->toPlainText(), typed.join(QLatin1Char('\n')))
                    << "card " << card + 1;
            }
            boxes.answer(QString::fromUtf8("Да"));
            QTest::mouseClick(window->btnSave, Qt::LeftButton);
            // The click saved: the page-saved box came and was answered.
            ASSERT_EQ(boxes.seen().size(), ++saved);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        EXPECT_EQ(boxes.unexpected(), 0);
        EXPECT_EQ(boxes.seen().size(), static_cast<std::size_t>(series["pages"].toArray().size()));
        MainFrame = nullptr;
    }
}

} // namespace
} // namespace leafcraft
