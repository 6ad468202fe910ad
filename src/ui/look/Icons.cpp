#include "ui/look/Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QSize>
#include <QString>

#include <memory>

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

QIcon ThemeGlyph(const QString& themeName, const QString& bundledName) {
    return QIcon::fromTheme(themeName, BundledGlyph(bundledName));
}

QIcon LoadApplicationIcon() {
    EnsureResources();
    QIcon icon;
    for (const int size : kApplicationIconSizes)
        icon.addFile(ResourcePath(QStringLiteral("leafcraft-%1.png").arg(size)), QSize(size, size));
    return icon;
}

// Qt decodes every image of an icon as soon as it is added; the application
// icon's eight images would all be decoded at start-up, before the window is
// shown, though most platforms draw one size or none. This engine knows the
// sizes without the images and loads the icon the first time it is drawn.
class DeferredIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        if (mode != QIcon::Normal || state != QIcon::Off)
            return {};
        QList<QSize> sizes;
        for (const int size : kApplicationIconSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    QString key() const override { return QStringLiteral("leafcraft-deferred"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon() {
        if (!loaded_)
            loaded_ = std::make_shared<QIcon>(LoadApplicationIcon());
        return *loaded_;
    }

    std::shared_ptr<QIcon> loaded_;
};

} // namespace

QIcon ApplicationIcon() {
    EnsureResources();
    return QIcon(new DeferredIconEngine);
}

QIcon SaveGlyph() { return ThemeGlyph(QStringLiteral("document-save"), QStringLiteral("save")); }

QIcon ClearGlyph() { return ThemeGlyph(QStringLiteral("edit-clear"), QStringLiteral("clear")); }

QIcon ExitGlyph() { return ThemeGlyph(QStringLiteral("application-exit"), QStringLiteral("exit")); }

} // namespace leafcraft
