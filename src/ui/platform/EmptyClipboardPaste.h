#pragma once

class QMimeData;

namespace leafcraft {

// Symptom: with Qt 6.4.2, pasting into a QPlainTextEdit while the clipboard
// holds data with no format at all (an empty clipboard after a reboot, or one
// another program cleared) crashes in QWidgetTextControl::insertFromMimeData,
// which takes the data's first format unchecked. No upstream report found;
// programs built on Qt 6.4 (FeatherPad 1.3.3, among others) guard it the same
// way.
//
// Workaround: a text box overriding insertFromMimeData asks this first and
// hands Qt's insertion nothing without text; a paste with nothing to paste
// does nothing.
//
// It can go once a plain QPlainTextEdit survives paste() with an empty
// QMimeData on the clipboard; CardText.PastingAnEmptyClipboardDoesNothing in
// tests/ui/platform/EmptyClipboardPasteTest.cpp guards the card boxes.
bool HoldsTextToPaste(const QMimeData* source);

} // namespace leafcraft
