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

#include <gtest/gtest.h>

#include <cstdlib>

namespace leafcraft {
namespace {

using test::MessageBoxAnswerer;
using test::PressKey;
using test::TypeText;

// Types over a field's whole text.
void TypeOver(QWidget* field, const QString& text) {
    field->setFocus();
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_Delete);
    TypeText(text);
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
        TypeOver(window->edtWorkDir, QString::fromLocal8Bit(folder));
        TypeOver(window->edtAuthor, series["author"].toString());
        TypeOver(window->edtTitle, series["title"].toString());
        TypeOver(window->edtFileName, series["base"].toString());
        QTest::mouseClick(series["cards"].toInt() == 2 ? window->rbtnTwo : window->rbtnThree,
                          Qt::LeftButton);
        MessageBoxAnswerer boxes;
        for (const QJsonValue& page : series["pages"].toArray()) {
            TCardMemo* memos[] = {window->memText1, window->memText2, window->memText3};
            const QJsonArray cards = page.toArray();
            for (qsizetype card = 0; card < cards.size(); ++card) {
                memos[card]->setFocus();
                const QJsonArray lines = cards[card].toArray();
                for (qsizetype line = 0; line < lines.size(); ++line) {
                    if (line > 0)
                        PressKey(Qt::Key_Return);
                    TypeText(lines[line].toObject()["typed"].toString());
                }
            }
            boxes.answer(QString::fromUtf8("Да"));
            QTest::mouseClick(window->btnSave, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        EXPECT_EQ(boxes.unexpected(), 0);
        EXPECT_EQ(boxes.seen().size(), static_cast<std::size_t>(series["pages"].toArray().size()));
        MainFrame = nullptr;
    }
}

} // namespace
} // namespace leafcraft
