#include "PickerInWindow.h"

#include "ui/support/UiTestSupport.h"
#include "ui/widgets/DirectoryEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace leafcraft::test {

ShownMainWindow::ShownMainWindow() : window_(ShowMainWindow()) {}

ShownMainWindow::~ShownMainWindow() {
    MainFrame = nullptr;
    window_.reset();
}

bool UsePicker(TMainFrame& window, const QString& folder,
               const std::function<void(QFileDialog&)>& answer) {
    window.edtWorkDir->setFocus();
    window.edtWorkDir->selectAll();
    QTest::keyClick(window.edtWorkDir, Qt::Key_Delete);
    QTest::keyClicks(window.edtWorkDir, folder);

    const QList<QToolButton*> buttons = window.edtWorkDir->findChildren<QToolButton*>();
    if (buttons.size() != 1)
        return false;
    bool opened = false;
    QObject context; // drops the answer when no picker came up
    QTimer::singleShot(0, &context, [&] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (picker == nullptr)
            return;
        opened = true;
        answer(*picker);
        if (picker->isVisible())
            picker->reject();
    });
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
    QCoreApplication::processEvents();
    return opened;
}

namespace {

QTreeView* DetailView(QFileDialog& picker) {
    auto* view = picker.findChild<QTreeView*>(QStringLiteral("treeView"));
    EXPECT_NE(view, nullptr) << "the picker has no detail view";
    return view;
}

} // namespace

QStringList PickerRow(QFileDialog& picker, const QString& name) {
    QTreeView* view = DetailView(picker);
    if (view == nullptr)
        return {};
    // The picker reads the folder in the background.
    QModelIndex entry;
    const bool found = QTest::qWaitFor([&] {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString() == name) {
                entry = index;
                return true;
            }
        }
        return false;
    });
    if (!found)
        return {};
    QStringList texts;
    for (int column = 0; column < view->model()->columnCount(view->rootIndex()); ++column)
        texts << entry.siblingAtColumn(column).data().toString();
    return texts;
}

QStringList PickerHeader(QFileDialog& picker) {
    QTreeView* view = DetailView(picker);
    if (view == nullptr)
        return {};
    QStringList captions;
    for (int column = 0; column < view->header()->count(); ++column)
        captions << view->model()->headerData(column, Qt::Horizontal).toString();
    return captions;
}

void PressOk(QFileDialog& picker) {
    auto* buttons = picker.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "the picker has no OK button";
}

} // namespace leafcraft::test
