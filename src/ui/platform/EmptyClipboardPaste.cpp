#include "ui/platform/EmptyClipboardPaste.h"

#include <QMimeData>

namespace leafcraft {

bool HoldsTextToPaste(const QMimeData* source) {
    if (source == nullptr)
        return false;
#if QT_VERSION < QT_VERSION_CHECK(6, 4, 3)
    // Data without a single format would crash Qt's own insertion.
    if (source->formats().isEmpty())
        return false;
#endif
    return source->hasText() && !source->text().isEmpty();
}

} // namespace leafcraft
