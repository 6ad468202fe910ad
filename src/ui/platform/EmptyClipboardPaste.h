#pragma once

class QMimeData;

namespace leafcraft {

// Symptom: with Qt 6.4.2, pasting into a QPlainTextEdit while the clipboard
// holds data with no format at all (an empty clipboard after a reboot, or one
// another program cleared) crashes in QWidgetTextControl::insertFromMimeData,
// which takes the data's first format unchecked. Upstream: QTBUG-110070, fixed
// in Qt 6.4.3 and 6.5.0, where insertFromMimeData checks that the data holds a
// format before it looks at the first.
//
// Workaround: a text box overriding insertFromMimeData asks this first and
// hands Qt's insertion nothing without text; a paste with nothing to paste
// does nothing. Below Qt 6.4.3 data without a format is refused before
// anything else is asked of it.
//
// It can go once the card boxes no longer need to override insertFromMimeData
// and Qt 6.4.3 is the oldest Qt the program builds with. The death test in
// tests/ui/platform/EmptyClipboardPasteTest.cpp fails, and says so, once a
// plain QPlainTextEdit below that version survives such a paste (a distribution
// that took the fix into its 6.4.2); CardText.PastingAnEmptyClipboardDoesNothing
// guards the card boxes.
bool HoldsTextToPaste(const QMimeData* source);

} // namespace leafcraft
