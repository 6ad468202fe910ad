// The reference for the program's start-up: a plain Qt window of the same size
// with the same kinds of widgets and the same texts, in Qt's default look, with
// the same two captions in bold (a second font face), and without an icon,
// glyphs or any code of the program's own.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    QFont bold = window.font();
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
    int top = 223;
    QPushButton* save = nullptr;
    for (const char* caption : {"Сохранить", "Очистить", "Выход"}) {
        auto* button = new QPushButton(QString::fromUtf8(caption), &window);
        button->setGeometry(264, top, 97, 26);
        top += 32;
        if (save == nullptr)
            save = button;
    }
    save->setFont(bold);
    QGroupBox* workDir = group(" Рабочий каталог ", 15, 8, 170, 49);
    auto* directory = new QLineEdit(workDir);
    directory->setGeometry(16, 16, 137, 21);
    (new QToolButton(directory))->setGeometry(115, 0, 21, 21);
    QGroupBox* fileName = group(" Имя файла ", 192, 8, 169, 49);
    (new QLineEdit(QStringLiteral("index"), fileName))->setGeometry(16, 16, 57, 21);
    auto* index = new QSpinBox(fileName);
    index->setGeometry(80, 16, 41, 21);
    index->setRange(0, 999);
    auto* extension = new QLabel(QStringLiteral(".wml"), fileName);
    extension->setGeometry(128, 19, 26, 13);
    extension->setFont(bold);
    auto* status = new QStatusBar(&window);
    status->setGeometry(0, 324, 377, 19);
    status->addWidget(new QLabel(QString::fromUtf8("Страницы WML 1.1 для WAP-телефонов")), 1);
    window.setFixedSize(377, 343);
    window.show();
    return app.exec();
}
