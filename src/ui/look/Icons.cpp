#include "ui/look/Icons.h"

#include <QSize>
#include <QString>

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

} // namespace

QIcon ApplicationIcon() {
    EnsureResources();
    QIcon icon;
    for (const int size : kApplicationIconSizes)
        icon.addFile(ResourcePath(QStringLiteral("leafcraft-%1.png").arg(size)), QSize(size, size));
    return icon;
}

// The buttons show the program's own glyphs, not the desktop theme's: these are the
// pictures the program is known by, and looking names up in the icon theme
// (QIcon::fromTheme) cost more at start-up than the rest of the window's own code.
QIcon SaveGlyph() { return BundledGlyph(QStringLiteral("save")); }

QIcon ClearGlyph() { return BundledGlyph(QStringLiteral("clear")); }

QIcon ExitGlyph() { return BundledGlyph(QStringLiteral("exit")); }

QIcon FolderGlyph() { return BundledGlyph(QStringLiteral("folder")); }

} // namespace leafcraft
