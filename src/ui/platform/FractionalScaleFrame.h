#pragma once

class QFrame;

namespace leafcraft {

// Symptom: at a fractional scale (150 %), Qt 6.4.2 rounds a widget's place and
// size to device pixels apart, and the style draws a text box's frame at the
// very edge of the box, so the rounding can clip a frame line off the box, or
// let the text area or the scroll bar spread over it: a card's box shows with
// one side of its frame missing. No upstream report of this symptom found; the
// nearest is QTBUG-104020 (lines left or lost where widgets are drawn at a
// fractional scale).
//
// Workaround: a transparent child above the box's own children fills the
// frame's lines half a device pixel inside the box, where they always fall on
// pixels of the box's own, in the colours the style gives them. At a whole
// scale it draws nothing. Mouse events pass through it.
//
// It can go once a plain text box in a card's place shows its frame whole at
// 150 %: MainWindow.APlainTextBoxInACardsPlaceLosesAFrameLineAtAFractionalScale
// (the main_window_tests_150pc run) then fails;
// MainWindow.EveryFramedControlShowsItsFrameOnEverySide guards the cards.
void DrawFrameOnTop(QFrame& box);

} // namespace leafcraft
