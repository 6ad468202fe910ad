#include "ui/look/Icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <utility>

// The images live in resources/resources.qrc, compiled into this static library.
// Qt registers such resources only when asked to, and the request has to be made
// outside any namespace so that it names the function that rcc generated.
static void RegisterLeafcraftResources() { Q_INIT_RESOURCE(resources); }

namespace leafcraft {

namespace {

// The sizes in which the application icon is drawn; each is a file
// ":/leafcraft/leafcraft-<size>.png".
constexpr int kApplicationIconSizes[] = {16, 24, 32, 48, 64, 72, 96, 128};

// The button glyphs are drawn at 16 pixels, and at 32 for screens of double density.
constexpr int kGlyphSize = 16;

void EnsureResources() {
    static const bool registered = [] {
        RegisterLeafcraftResources();
        return true;
    }();
    (void)registered;
}

QString ResourcePath(const QString& fileName) { return QStringLiteral(":/leafcraft/") + fileName; }

// The program's own glyph: "<name>.png" and "<name>@2x.png".
QIcon BundledGlyph(const QString& name) {
    EnsureResources();
    QIcon glyph;
    glyph.addFile(ResourcePath(name + QStringLiteral(".png")), QSize(kGlyphSize, kGlyphSize));
    glyph.addFile(ResourcePath(name + QStringLiteral("@2x.png")),
                  QSize(2 * kGlyphSize, 2 * kGlyphSize));
    return glyph;
}

// An icon drawn in several sizes, one file each, that reads a file only when a size it holds is
// first asked for. Qt's own icon reads every file as it is added, and the application icon's
// eight would cost more at start-up than building all the window's controls; the window system
// asks for one or two sizes of it (Windows), for all (X11), or for none (offscreen). It answers
// as Qt's own icon holding the same files would: the same sizes, and for every request the same
// file, which it then hands to such an icon to draw in the mode and state asked for.
class TFileIconEngine : public QIconEngine {
public:
    struct File {
        QSize size;
        QString path;
        bool read = false;
    };

    explicit TFileIconEngine(QList<File> files) : files_(std::move(files)) {}

    QIconEngine* clone() const override { return new TFileIconEngine(*this); }
    QString key() const override { return QStringLiteral("TFileIconEngine"); }
    bool isNull() override { return files_.isEmpty(); }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        // Qt's icon lists the sizes of the images added in one mode and state: Normal and Off.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const File& file : files_)
                sizes.push_back(file.size);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        const File* file = bestFor(size);
        if (file == nullptr)
            return {};
        QSize actual = file->size;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // All the files are drawn at one scale, so Qt's icon too chooses by size alone.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal /*scale*/) override {
        File* file = bestFor(size);
        if (file == nullptr)
            return {};
        if (!file->read) {
            read_.addFile(file->path, file->size);
            file->read = true;
        }
        return read_.pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatio()
                                                         : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }

private:
    // Qt's icon's choice: the smallest image that covers the size asked for, or else the
    // largest. Among the images read so far it is the same one, so the icon they were handed
    // to draws that image too.
    File* bestFor(const QSize& size) {
        const auto area = [](const QSize& s) { return s.width() * s.height(); };
        File* smallestCovering = nullptr;
        File* largest = nullptr;
        for (File& file : files_) {
            if (largest == nullptr || area(file.size) > area(largest->size))
                largest = &file;
            if (area(file.size) >= area(size) &&
                (smallestCovering == nullptr || area(file.size) < area(smallestCovering->size)))
                smallestCovering = &file;
        }
        return smallestCovering != nullptr ? smallestCovering : largest;
    }

    QList<File> files_;
    QIcon read_; // the files read so far
};

} // namespace

QIcon ApplicationIcon() {
    EnsureResources();
    QList<TFileIconEngine::File> files;
    for (const int size : kApplicationIconSizes)
        files.push_back(
            {QSize(size, size), ResourcePath(QStringLiteral("leafcraft-%1.png").arg(size))});
    return QIcon(new TFileIconEngine(std::move(files)));
}

// The buttons show the program's own glyphs, not the desktop theme's: these are the
// pictures the program is known by, and looking names up in the icon theme
// (QIcon::fromTheme) cost more at start-up than the rest of the window's own code.
QIcon SaveGlyph() { return BundledGlyph(QStringLiteral("save")); }

QIcon ClearGlyph() { return BundledGlyph(QStringLiteral("clear")); }

QIcon ExitGlyph() { return BundledGlyph(QStringLiteral("exit")); }

QIcon FolderGlyph() { return BundledGlyph(QStringLiteral("folder")); }

} // namespace leafcraft
