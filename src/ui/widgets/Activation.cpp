#include "ui/widgets/Activation.h"

#include <QWidget>

namespace leafcraft {

void GiveBackActivation(QWidget* window) {
    if (window != nullptr)
        window->activateWindow();
}

} // namespace leafcraft
