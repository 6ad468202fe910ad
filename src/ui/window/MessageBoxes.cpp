#include "ui/window/MessageBoxes.h"

#include "ui/platform/MaximisedConfigure.h"
#include "ui/widgets/Activation.h"

#include <QMessageBox>
#include <QPushButton>

namespace leafcraft {

namespace {
constexpr char kOkCaption[] = "OK";
constexpr char kYesCaption[] = "Да";
constexpr char kNoCaption[] = "Нет";

// A path such as "<b>x&lt;" is shown as written, not as markup, and line
// breaks stay where they are.
void SetPlainText(QMessageBox& box, const QString& text) {
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
}
} // namespace

void ShowErrorMessage(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), QString(),
                    QMessageBox::Ok, owner);
    SetPlainText(box, text);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8(kOkCaption));
    AnswerMaximisedConfigure(box);
    box.exec();
    GiveBackActivation(owner);
}

bool AskYesNo(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(kApplicationTitle), QString(),
                    QMessageBox::Yes | QMessageBox::No, owner);
    SetPlainText(box, text);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8(kYesCaption));
    box.button(QMessageBox::No)->setText(QString::fromUtf8(kNoCaption));
    box.setDefaultButton(QMessageBox::Yes);
    AnswerMaximisedConfigure(box);
    box.exec();
    GiveBackActivation(owner);
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

} // namespace leafcraft
