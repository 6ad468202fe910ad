#include "PickerInWindow.h"

#include "support/TempDir.h"
#include "ui/platform/DialogState.h"
#include "ui/widgets/DirectoryEdit.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <map>

namespace leafcraft {
namespace {

// Every file and folder under `root`, with its size and time of last change.
std::map<QString, QString> Snapshot(const QString& root) {
    std::map<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries[info.filePath()] = QString::number(info.size()) + QLatin1Char(' ') +
                                   info.lastModified().toString(Qt::ISODateWithMs);
    }
    return entries;
}

// What a user does with the picker: open it from the window, go into a folder, press OK.
void ChooseFolderInPicker(const QString& parent, const QString& folder) {
    test::ShownMainWindow window;
    ASSERT_TRUE(test::UsePicker(*window, parent, [&](QFileDialog& picker) {
        picker.setDirectory(folder);
        test::PressOk(picker);
    }));
    ASSERT_EQ(window->edtWorkDir->text(), folder);
}

class DialogState : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own home, given by the test's environment: Qt would write there.
        home = qEnvironmentVariable("HOME");
        config = qEnvironmentVariable("XDG_CONFIG_HOME");
        ASSERT_FALSE(home.isEmpty());
        ASSERT_TRUE(config.startsWith(home + QLatin1Char('/')))
            << "run through ctest, which gives the test a home of its own";
        ASSERT_TRUE(QDir().mkpath(config));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temp / "pages")));
    }

    QString home;
    QString config;
    test::TempDir temp;
};

TEST_F(DialogState, UsingTheFolderPickerWritesNothing) {
    const std::map<QString, QString> before = Snapshot(home);
    ASSERT_NO_FATAL_FAILURE(ChooseFolderInPicker(QString::fromStdString(temp.path()),
                                                 QString::fromStdString(temp / "pages")));
    // The picker is gone, and Qt saves its state when it goes.
    const std::map<QString, QString> after = Snapshot(home);
    for (const auto& [path, state] : after) {
        const auto earlier = before.find(path);
        EXPECT_TRUE(earlier != before.end() && earlier->second == state)
            << "written: " << path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral("/QtProject.conf")));
}

// Qt still writes the picker's state where it is let: when this fails, QFileDialog has stopped
// doing so and KeepDialogStateInMemory can go.
TEST_F(DialogState, QtStillWritesThePickersStateWhereItIsLet) {
    const QString written = config + QStringLiteral("/QtProject.conf");
    QFile::remove(written);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    ASSERT_NO_FATAL_FAILURE(ChooseFolderInPicker(QString::fromStdString(temp.path()),
                                                 QString::fromStdString(temp / "pages")));
    KeepDialogStateInMemory();

    EXPECT_TRUE(QFileInfo::exists(written));
    QSettings state(written, QSettings::IniFormat);
    EXPECT_EQ(QUrl(state.value(QStringLiteral("FileDialog/lastVisited")).toString()).toLocalFile(),
              QString::fromStdString(temp / "pages"));
    QFile::remove(written);
}

} // namespace
} // namespace leafcraft
