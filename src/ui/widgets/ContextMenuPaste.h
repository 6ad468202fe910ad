#pragma once

#include <functional>

class QLineEdit;
class QMenu;

namespace leafcraft {

// The Paste item of QLineEdit's standard context menu calls QLineEdit::paste(), which is not
// virtual: a one-line field that takes only the first line of a pasted text (TLineEdit) would
// still take every line through its menu. This rewires the Paste item of `menu`, made by
// `field`, to `paste`. Qt wires the item by name or by member pointer, depending on its version;
// either connection is taken off. DirectoryEditPasteTest.TakesTheFirstLineOnly/ContextMenu shows
// the menu's paste keeping to the first line.
void RoutePasteItem(QMenu& menu, QLineEdit& field, std::function<void()> paste);

} // namespace leafcraft
