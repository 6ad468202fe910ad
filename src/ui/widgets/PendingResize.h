#pragma once

class QAbstractScrollArea;

namespace leafcraft {

// A text box placed while hidden (a card on a tab not yet opened) is told its size only when it
// is first shown: Qt keeps the resize event pending for a hidden widget. A plain text box wraps
// its lines at its viewport's width, so until then its lines are laid out for another width, and
// a card saved before its tab was ever opened would be saved with other line breaks than the box
// then shows. This hands the box, then its viewport, the resize events they are owed, as showing
// them would. Call it once the box has its place and size; PendingResizeTest shows a card never
// shown giving the lines it shows later.
void DeliverPendingResize(QAbstractScrollArea& box);

} // namespace leafcraft
