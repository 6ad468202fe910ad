#pragma once

class QAbstractScrollArea;

namespace leafcraft {

// Symptom: a text box placed while hidden (a card on a tab not yet opened) is
// not told its size until it is first shown: Qt 6.4.2 keeps the resize event
// pending. A plain text box wraps its lines at its viewport's width, so until
// then its lines are laid out for the wrong width, and a card saved before its
// tab was ever opened would be saved with other line breaks than the box then
// shows. This is how Qt defers work for hidden widgets, not a fault it means to
// change.
//
// Workaround: hand the box, then its viewport, the resize events they are
// owed, as showing them would. Call it once the box has its place and size.
//
// It can go if Qt ever lays out a hidden text box at its set width: the test
// in tests/ui/platform/PendingResizeTest.cpp then passes without it.
void DeliverPendingResize(QAbstractScrollArea& box);

} // namespace leafcraft
