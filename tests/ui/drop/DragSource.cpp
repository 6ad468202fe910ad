// A drag source for the drop tests, as a file manager is one: a small window that, pressed and
// dragged with the mouse, drags the one file or folder it is given as a file URL, offering to copy,
// move or link it. It reports on standard output, a line each: "started" when the drag starts,
// "action ACTION" each time the target's answer changes, and "result ACTION" when the drag ends
// (ACTION is copy, move, link or none). It then runs on until it is ended: the target may still
// ask for the dragged data after the drop, as a file manager would still answer.
// Usage: drag_source PATH

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

const char* ActionName(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "none";
    }
}

void Report(const char* what, const char* action = nullptr) {
    if (action != nullptr)
        std::printf("%s %s\n", what, action);
    else
        std::printf("%s\n", what);
    std::fflush(stdout);
}

class DragWindow : public QWidget {
public:
    explicit DragWindow(QUrl url) : url_(std::move(url)) {
        // The keyboard stays with the window the test types into.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            pressedAt_ = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (started_ || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - pressedAt_).manhattanLength() <
                QApplication::startDragDistance())
            return;
        started_ = true;
        auto* data = new QMimeData;
        data->setUrls({url_});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this,
                [](Qt::DropAction action) { Report("action", ActionName(action)); });
        Report("started");
        const Qt::DropAction result =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        Report("result", ActionName(result));
    }

private:
    QUrl url_;
    QPoint pressedAt_;
    bool started_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_source PATH\n");
        return 2;
    }
    DragWindow window(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    window.setWindowTitle(QStringLiteral("drag source"));
    window.setGeometry(40, 40, 160, 100);
    window.show();
    return app.exec();
}
