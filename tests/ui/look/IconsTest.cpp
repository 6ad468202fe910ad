#include "ui/look/Icons.h"

#include "support/TempDir.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>

namespace leafcraft {
namespace {

const int kApplicationIconSizes[] = {16, 24, 32, 48, 64, 72, 96, 128};

bool HasPixelOfAlpha(const QImage& image, int alpha) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) == alpha)
                return true;
    return false;
}

bool HasOpaquePixel(const QImage& image) { return HasPixelOfAlpha(image, 255); }
bool HasTransparentPixel(const QImage& image) { return HasPixelOfAlpha(image, 0); }

class IconsTest : public ::testing::Test {
protected:
    // The resources are registered by the first call into Icons.
    void SetUp() override { ApplicationIcon(); }
};

TEST_F(IconsTest, ApplicationIconHoldsEveryDrawnSize) {
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_EQ(sizes.size(), static_cast<qsizetype>(std::size(kApplicationIconSizes)));
    for (const int size : kApplicationIconSizes) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(size, size));
        EXPECT_TRUE(HasOpaquePixel(pixmap.toImage()));
        EXPECT_TRUE(HasTransparentPixel(pixmap.toImage()));
    }
}

// The application icon reads its files only when asked; whatever is asked, it gives what Qt's own
// icon holding all the files would give.
TEST_F(IconsTest, ApplicationIconDrawsAsQtsIconOfTheSameFiles) {
    QIcon qts;
    for (const int size : kApplicationIconSizes)
        qts.addFile(QStringLiteral(":/leafcraft/leafcraft-%1.png").arg(size), QSize(size, size));
    const QIcon icon = ApplicationIcon();
    EXPECT_EQ(icon.availableSizes(), qts.availableSizes());
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        EXPECT_EQ(icon.availableSizes(mode, QIcon::On), qts.availableSizes(mode, QIcon::On));

    // Sizes between the drawn ones, below and above them all, at three scales, in every mode and
    // state, asked for in an order that reads the files out of order.
    for (const int size : {40, 16, 200, 10, 24, 100, 23, 128, 50})
        for (const qreal scale : {1.0, 1.5, 2.0})
            for (const QIcon::Mode mode :
                 {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
                    SCOPED_TRACE(testing::Message() << size << " px at " << scale << ", mode "
                                                    << mode << ", state " << state);
                    const QSize asked(size, size);
                    const QPixmap pixmap = icon.pixmap(asked, scale, mode, state);
                    const QPixmap expected = qts.pixmap(asked, scale, mode, state);
                    ASSERT_FALSE(pixmap.isNull());
                    EXPECT_EQ(pixmap.size(), expected.size());
                    EXPECT_EQ(pixmap.devicePixelRatio(), expected.devicePixelRatio());
                    EXPECT_EQ(pixmap.toImage(), expected.toImage());
                    EXPECT_EQ(icon.actualSize(asked, mode, state),
                              qts.actualSize(asked, mode, state));
                }

    // Painted into a picture of twice the density, as a window on such a screen paints it.
    QImage painted(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
    QImage expected = painted;
    painted.setDevicePixelRatio(2.0);
    expected.setDevicePixelRatio(2.0);
    painted.fill(Qt::transparent);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        icon.paint(&painter, QRect(0, 0, 20, 20));
    }
    {
        QPainter painter(&expected);
        qts.paint(&painter, QRect(0, 0, 20, 20));
    }
    EXPECT_TRUE(HasOpaquePixel(painted));
    EXPECT_EQ(painted, expected);
}

TEST_F(IconsTest, EveryButtonGlyphDrawsAt16Pixels) {
    for (const QIcon& glyph : {SaveGlyph(), ClearGlyph(), ExitGlyph(), FolderGlyph()}) {
        ASSERT_FALSE(glyph.isNull());
        const QPixmap pixmap = glyph.pixmap(QSize(16, 16), 1.0);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(16, 16));
        EXPECT_TRUE(HasOpaquePixel(pixmap.toImage()));
    }
}

TEST_F(IconsTest, BundledGlyphsHaveTransparentBackgroundsAndDoubleDensityVersions) {
    for (const char* name : {"save", "clear", "exit", "folder"}) {
        SCOPED_TRACE(name);
        const QString base = QStringLiteral(":/leafcraft/") + QLatin1String(name);
        const QImage glyph(base + QStringLiteral(".png"));
        ASSERT_FALSE(glyph.isNull());
        EXPECT_EQ(glyph.size(), QSize(16, 16));
        EXPECT_TRUE(glyph.hasAlphaChannel());
        EXPECT_TRUE(HasTransparentPixel(glyph));
        EXPECT_TRUE(HasOpaquePixel(glyph));

        const QImage large(base + QStringLiteral("@2x.png"));
        ASSERT_FALSE(large.isNull());
        EXPECT_EQ(large.size(), QSize(32, 32));
        EXPECT_TRUE(large.hasAlphaChannel());
        EXPECT_TRUE(HasTransparentPixel(large));
    }
}

// A desktop icon theme that has a picture for every name the glyphs could be
// looked up by must not replace the program's own pictures.
TEST_F(IconsTest, GlyphsAreTheProgramsOwnWhateverTheDesktopTheme) {
    const test::TempDir themes;
    const QDir theme(QString::fromStdString(themes / "red"));
    ASSERT_TRUE(theme.mkpath(QStringLiteral("16x16/actions")));
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=red\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(Qt::red));
    for (const char* name :
         {"document-save", "edit-clear", "application-exit", "folder-open", "folder"})
        ASSERT_TRUE(red.save(theme.filePath(QStringLiteral("16x16/actions/%1.png").arg(name))));
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.path())});
    QIcon::setThemeName(QStringLiteral("red"));
    ASSERT_FALSE(QIcon::fromTheme(QStringLiteral("document-save")).isNull());

    const struct {
        const char* file;
        QIcon glyph;
    } glyphs[] = {{"save", SaveGlyph()},
                  {"clear", ClearGlyph()},
                  {"exit", ExitGlyph()},
                  {"folder", FolderGlyph()}};
    for (const auto& [file, glyph] : glyphs) {
        SCOPED_TRACE(file);
        const QImage own = QImage(QStringLiteral(":/leafcraft/%1.png").arg(QLatin1String(file)))
                               .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(glyph.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                  own);
    }
    QIcon::setThemeName(themeName);
    QIcon::setThemeSearchPaths(searchPaths);
}

TEST_F(IconsTest, ScalableDrawingIsBundled) {
    QFile svg(QStringLiteral(":/leafcraft/leafcraft.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

} // namespace
} // namespace leafcraft
