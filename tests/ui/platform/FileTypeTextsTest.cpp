#include "PickerInWindow.h"

#include "support/TempDir.h"
#include "ui/app/Application.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace leafcraft {
namespace {

TEST(FileTypeTexts, ThePickerNamesFoldersAndColumnsInRussian) {
    const std::unique_ptr<QTranslator> translation(InstallQtTranslation());
    ASSERT_NE(translation, nullptr) << "Qt's Russian translation (qtbase_ru.qm) is not installed";
    test::TempDir temp;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp / "pages")));

    QStringList header;
    QStringList row;
    test::ShownMainWindow window;
    ASSERT_TRUE(
        test::UsePicker(*window, QString::fromStdString(temp.path()), [&](QFileDialog& picker) {
            header = test::PickerHeader(picker);
            row = test::PickerRow(picker, QStringLiteral("pages"));
        }));
    EXPECT_EQ(header, QStringList({"Имя", "Размер", "Тип", "Дата изменения"}));
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0], "pages");
    EXPECT_EQ(row[2], "Папка");
}

// Qt's translation still lacks the file types under the context Qt 6 asks for: when this fails,
// qtbase_ru has caught up and TQtTranslationWithFileTypes can go.
TEST(FileTypeTexts, QtsTranslationStillLacksThemUnderTheirNewContext) {
    QTranslator plain;
    ASSERT_TRUE(plain.load(QStringLiteral("qtbase_ru"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    EXPECT_EQ(plain.translate("QAbstractFileIconProvider", "Folder", "All other platforms"), "");
    EXPECT_EQ(plain.translate("QFileDialog", "Folder", "All other platforms"), "Папка");
}

} // namespace
} // namespace leafcraft
