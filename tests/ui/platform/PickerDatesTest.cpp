#include "PickerInWindow.h"

#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemModel>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace leafcraft {
namespace {

class PickerDates : public ::testing::Test {
protected:
    void SetUp() override {
        // The test runs in an English system locale; the program's is Russian.
        ASSERT_EQ(QLocale::system().language(), QLocale::C);
        ASSERT_EQ(QLocale().language(), QLocale::Russian);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QDateTime changed(QDate(2026, 3, 5), QTime(14, 7));
        const timespec times[2] = {{changed.toSecsSinceEpoch(), 0},
                                   {changed.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.toLocal8Bit().constData(), times, 0), 0);
    }

    test::TempDir temp;
    QString folder = QString::fromStdString(temp / "pages");
};

TEST_F(PickerDates, ThePickerShowsDatesAsInRussia) {
    QStringList row;
    test::ShownMainWindow window;
    ASSERT_TRUE(
        test::UsePicker(*window, QString::fromStdString(temp.path()), [&](QFileDialog& picker) {
            row = test::PickerRow(picker, QStringLiteral("pages"));
        }));
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[3], "05.03.2026 14:07");
}

// Qt's file model still writes its dates in the system's locale: when this fails, it follows
// the program's and ShowDatesInProgramLocale can go.
TEST_F(PickerDates, QtsFileModelStillFollowsTheSystemLocale) {
    QFileSystemModel files;
    files.setRootPath(QString::fromStdString(temp.path()));
    QModelIndex entry;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        entry = files.index(folder, 3);
        return entry.isValid() && !entry.data().toString().isEmpty();
    }));
    EXPECT_NE(entry.data().toString(), "05.03.2026 14:07");
    EXPECT_EQ(entry.data().toString(),
              QLocale::system().toString(QDateTime(QDate(2026, 3, 5), QTime(14, 7)),
                                         QLocale::ShortFormat));
}

} // namespace
} // namespace leafcraft
