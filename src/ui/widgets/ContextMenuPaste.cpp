#include "ui/widgets/ContextMenuPaste.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace leafcraft {

void RoutePasteItem(QMenu& menu, QLineEdit& field, std::function<void()> paste) {
    for (QAction* action : menu.actions()) {
        // Whichever connection comes off marks the item to rewire.
        const bool wasPaste =
            QObject::disconnect(action, &QAction::triggered, &field, &QLineEdit::paste) ||
            QObject::disconnect(action, SIGNAL(triggered()), &field, SLOT(paste()));
        if (wasPaste)
            QObject::connect(action, &QAction::triggered, &field, paste);
    }
}

} // namespace leafcraft
