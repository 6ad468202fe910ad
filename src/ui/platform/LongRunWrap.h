#pragma once

class QPlainTextEdit;

namespace leafcraft {

// Symptom: Qt's word wrap looks for the end of a word once for every line the
// word fills, so a run of text with no place to break takes time that grows
// with the square of its length. In a 209-pixel box with Qt 6.4.2: 16,000
// characters lay out in 40 ms, 128,000 in 1.1 s, 256,000 in 4.2 s, 512,000 in
// 17 s; wrapping anywhere takes 90 ms for the last. No upstream report found.
//
// Workaround: while a paragraph of `box` holds such a run, longer than
// kLongestWordWrappedRun characters, the box wraps anywhere. Below that, every
// paragraph wraps exactly as Qt's word wrap lays it out. Qt lays out all of a
// plain text box's paragraphs with one wrap mode, so in a card holding such a
// run the other paragraphs may break inside a word too.
//
// It can go once a run of kLongestWordWrappedRun * 16 characters lays out in
// Qt's word wrap in well under a second: the benchmark QtWordWrapOfOneRun in
// bench/UiBench.cpp times it (a speed is measured there, not in a test).
// tests/ui/platform/LongRunWrapTest.cpp shows that the box wraps such a run
// anywhere and goes back to words without it.
inline constexpr int kLongestWordWrappedRun = 16000;

// Keeps `box`'s wrap mode as above from now on, on every change of its text.
void WrapLongRunsAnywhere(QPlainTextEdit& box);

} // namespace leafcraft
