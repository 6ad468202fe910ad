// Windows only, on the windows platform (Wine or Windows): the folder picker in the working
// directory field is the shell's own dialog, the folder chosen in it becomes the field's text, and
// neither it nor the program leaves anything in the registry; Qt's own file dialog still does,
// which is why the program does not use it there.

#include "ui/platform/ShellFolderPicker.h"
#include "support/TempDir.h"
#include "ui/widgets/DirectoryEdit.h"

#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <windows.h>

namespace leafcraft {
namespace {

const wchar_t kQtProjectKey[] = L"Software\\QtProject";

bool UserKeyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void RemoveQtProjectKey() { RegDeleteTreeW(HKEY_CURRENT_USER, kQtProjectKey); }

std::wstring Wide(const QString& text) { return text.toStdWString(); }

// The shell's folder dialog, once it is up: a top-level window of this thread with the caption.
HWND FindPicker() {
    return FindWindowW(nullptr, Wide(QString::fromUtf8(TDirectoryEdit::kBrowseCaption)).c_str());
}

// Runs `answer` on the picker as soon as it is up, from within its own modal loop, which still
// delivers Qt's timers. Gives up after ten seconds, closing whatever is up.
class PickerAnswerer {
public:
    explicit PickerAnswerer(std::function<void(HWND)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (HWND picker = FindPicker()) {
                timer_.stop();
                seen_ = true;
                answer_(picker);
            } else if (++ticks_ > 200) {
                timer_.stop();
            }
        });
        timer_.start(50);
    }
    bool seen() const { return seen_; }

private:
    std::function<void(HWND)> answer_;
    QTimer timer_;
    int ticks_ = 0;
    bool seen_ = false;
};

class ShellFolderPicker : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveQtProjectKey();
        ASSERT_TRUE(QDir().mkpath(folder));
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    }
    void TearDown() override { RemoveQtProjectKey(); }

    test::TempDir temp;
    const QString folder = QDir::toNativeSeparators(QString::fromStdString(temp / "Страницы"));
    TDirectoryEdit field;
};

TEST_F(ShellFolderPicker, CancelLeavesTheFieldAndTheRegistryAlone) {
    field.setText(folder);
    PickerAnswerer answerer([](HWND picker) { PostMessageW(picker, WM_COMMAND, IDCANCEL, 0); });
    QTest::keyClick(&field, Qt::Key_Down, Qt::AltModifier);

    EXPECT_TRUE(answerer.seen()) << "the shell's folder dialog did not come up";
    EXPECT_EQ(field.text(), folder);
    EXPECT_FALSE(UserKeyExists(kQtProjectKey));
}

// The text box of the picker where a name or path is typed: its first edit control.
HWND NameBox(HWND picker) {
    HWND found = nullptr;
    EnumChildWindows(
        picker,
        [](HWND child, LPARAM result) -> BOOL {
            wchar_t className[16] = {};
            GetClassNameW(child, className, 16);
            if (lstrcmpiW(className, L"Edit") != 0)
                return TRUE;
            *reinterpret_cast<HWND*>(result) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(ShellFolderPicker, AFolderTypedAndAcceptedBecomesTheFieldsText) {
    const QString chosen = QDir::toNativeSeparators(QString::fromStdString(temp / "Выбранная"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    field.setText(folder);
    bool typed = false;
    PickerAnswerer answerer([&](HWND picker) {
        if (HWND box = NameBox(picker)) {
            typed = SetWindowTextW(box, Wide(chosen).c_str()) != 0;
            PostMessageW(picker, WM_COMMAND, IDOK, 0);
        } else {
            PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
        }
    });
    QTest::keyClick(&field, Qt::Key_Down, Qt::AltModifier);

    ASSERT_TRUE(answerer.seen()) << "the shell's folder dialog did not come up";
    EXPECT_TRUE(typed) << "the dialog has no box to type a name into";
    EXPECT_EQ(field.text(), chosen);
    EXPECT_FALSE(UserKeyExists(kQtProjectKey));
}

TEST_F(ShellFolderPicker, QtsOwnFileDialogStillWritesTheRegistry) {
    // When this fails, QFileDialog keeps its state to itself, and the shell's dialog can be left
    // to it again.
    {
        QFileDialog dialog(&field);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setDirectory(folder);
    }
    EXPECT_TRUE(UserKeyExists(L"Software\\QtProject\\OrganizationDefaults\\FileDialog"));
}

} // namespace
} // namespace leafcraft
