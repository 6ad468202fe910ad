#include "ui/platform/PickerDates.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace leafcraft {

namespace {

// The column of QFileSystemModel that holds the last change.
constexpr int kDateColumn = 3;

class TLocalDatesModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)),
                                          QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void ShowDatesInProgramLocale(QFileDialog& picker) {
    // Qt's own picker has its widgets by now; the desktop's has none, and no model to show.
    if (picker.findChild<QFileSystemModel*>() == nullptr)
        return;
    // The picker takes the proxy over and sets its file model under it.
    picker.setProxyModel(new TLocalDatesModel(&picker));
}

} // namespace leafcraft
