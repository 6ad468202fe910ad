#include "ui/platform/EmptyClipboardPaste.h"

#include <QMimeData>

namespace leafcraft {

bool HoldsTextToPaste(const QMimeData* source) {
    return source != nullptr && source->hasText() && !source->text().isEmpty();
}

} // namespace leafcraft
