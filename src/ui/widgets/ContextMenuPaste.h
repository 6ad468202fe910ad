#pragma once

#include <functional>

class QLineEdit;
class QMenu;

namespace leafcraft {

// Symptom: the Paste item of QLineEdit's standard context menu calls
// QLineEdit::paste(), which is not virtual, so a one-line field that takes only
// the first line of a pasted text still takes every line through the menu.
// Seen with Qt 6.4.2; Qt wires the item by name or by member pointer,
// depending on the version. No upstream report found: it is how QLineEdit is
// built, not a fault Qt means to change.
//
// Workaround: rewire the Paste item of `menu`, made by `field`, to `paste`.
//
// It can go if QLineEdit ever routes its menu's Paste through insertion a
// subclass can override; DirectoryEditPasteTest.TakesTheFirstLineOnly/
// ContextMenu guards it.
void RoutePasteItem(QMenu& menu, QLineEdit& field, std::function<void()> paste);

} // namespace leafcraft
