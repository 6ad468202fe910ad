// The reference for the program's start-up: a plain Qt window of the same size with the same
// widgets and the same texts, in the same face (the same point size, the same two captions in
// bold), and with Qt's own built-in button pixmaps, at the same two sizes, where the program
// shows its glyphs. It has no window icon and no code of the program's own. The pixmaps are
// Qt's resource images named directly, as QCommonStyle would name them when the desktop has no
// icon theme: the program does not search the icon theme, so neither does its reference. It opens
// where the program does, in the middle of the screen.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// One of Qt's built-in pixmaps, at 16 pixels and at 32 for screens of double density.
QIcon BuiltInPixmaps(const char* name) {
    const QString path = QStringLiteral(":/qt-project.org/styles/commonstyle/images/") +
                         QLatin1String(name) + QStringLiteral("-%1.png");
    QIcon icon;
    icon.addFile(path.arg(16), QSize(16, 16));
    icon.addFile(path.arg(32), QSize(32, 32));
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Deckwright 1.1"));
    QFont face = window.font();
    face.setPointSizeF(8.0);
    window.setFont(face);
    QFont bold = face;
    bold.setBold(true);
    auto group = [&](const char* caption, int x, int y, int w, int h) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), &window);
        box->setGeometry(x, y, w, h);
        return box;
    };
    QGroupBox* author = group(" Автор ", 16, 64, 169, 49);
    (new QLineEdit(author))->setGeometry(16, 16, 137, 21);
    QGroupBox* title = group(" Заголовок ", 192, 64, 169, 49);
    (new QLineEdit(title))->setGeometry(16, 16, 137, 21);
    auto* cards = new QTabWidget(&window);
    cards->setGeometry(16, 120, 241, 193);
    for (int i = 1; i <= 3; ++i) {
        auto* sheet = new QWidget;
        auto* text = new QPlainTextEdit(sheet);
        text->setGeometry(12, 12, 209, 141);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        cards->addTab(sheet, QStringLiteral("Карта %1").arg(i));
    }
    QGroupBox* count = group(" Карт ", 264, 120, 97, 49);
    (new QRadioButton(QStringLiteral("2"), count))->setGeometry(16, 20, 33, 17);
    auto* three = new QRadioButton(QStringLiteral("3"), count);
    three->setGeometry(56, 20, 33, 17);
    three->setChecked(true);
    struct Button {
        const char* caption;
        const char* pixmaps;
    };
    int top = 223;
    for (const Button& made :
         {Button{"Сохранить", "standardbutton-save"}, Button{"Очистить", "standardbutton-clear"},
          Button{"Выход", "standardbutton-close"}}) {
        auto* button =
            new QPushButton(BuiltInPixmaps(made.pixmaps), QString::fromUtf8(made.caption), &window);
        button->setGeometry(264, top, 97, 26);
        button->setIconSize(QSize(16, 16));
        if (top == 223) {
            button->setFont(bold);
            button->setDefault(true);
        }
        top += 32;
    }
    QGroupBox* workDir = group(" Рабочий каталог ", 15, 8, 170, 49);
    auto* directory = new QLineEdit(workDir);
    directory->setGeometry(16, 16, 137, 21);
    directory->addAction(BuiltInPixmaps("diropen"), QLineEdit::TrailingPosition);
    directory->setText(QDir::toNativeSeparators(QDir::currentPath()));
    QGroupBox* fileName = group(" Имя файла ", 192, 8, 169, 49);
    (new QLineEdit(QStringLiteral("index"), fileName))->setGeometry(16, 16, 57, 21);
    auto* index = new QSpinBox(fileName);
    index->setGeometry(80, 16, 41, 21);
    index->setRange(0, 999);
    auto* extension = new QLabel(QStringLiteral(".wml"), fileName);
    extension->setGeometry(128, 19, 30, 13);
    extension->setFont(bold);
    auto* status = new QStatusBar(&window);
    status->setGeometry(0, 324, 377, 19);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QString::fromUtf8("Страницы WML 1.1 для WAP-телефонов")), 1);
    window.setFixedSize(377, 343);
    // In the middle of the screen, where the program opens and where an X server starts the
    // pointer: a window that opens under the pointer loads the pointer's shape.
    if (const QScreen* screen = window.screen()) {
        QRect centred = window.rect();
        centred.moveCenter(screen->availableGeometry().center());
        window.move(centred.topLeft());
    }
    author->findChild<QLineEdit*>()->setFocus();
    window.show();
    return app.exec();
}
