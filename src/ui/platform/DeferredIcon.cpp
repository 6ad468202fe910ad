#include "ui/platform/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>
#include <utility>

namespace leafcraft {

namespace {

class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(std::function<QIcon()> load, QList<QSize> sizes)
        : load_(std::move(load)), sizes_(std::move(sizes)) {}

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
        return sizes_;
    }
    QString key() const override { return QStringLiteral("leafcraft-deferred"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon() {
        if (!loaded_)
            loaded_ = std::make_shared<QIcon>(load_());
        return *loaded_;
    }

    std::function<QIcon()> load_;
    QList<QSize> sizes_;
    std::shared_ptr<QIcon> loaded_; // shared by the clones, which Qt makes freely
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> load, QList<QSize> sizes) {
    return QIcon(new DeferredIconEngine(std::move(load), std::move(sizes)));
}

} // namespace leafcraft
