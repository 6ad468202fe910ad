#include "ui/platform/LongRunWrap.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

namespace leafcraft {

namespace {

constexpr int kHoldsLongRun = 1; // a block's user state

// The longest stretch of a paragraph in which no line may break.
qsizetype LongestUnbreakableRun(const QString& text) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype previous = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        longest = std::max(longest, at - previous);
        previous = at;
    }
    return longest;
}

// Marks the changed paragraphs and sets the wrap mode the whole text needs.
void ChooseWrapMode(QPlainTextEdit& box, int position, int charsAdded) {
    const QTextDocument* text = box.document();
    bool longRun = false;
    const QTextBlock last = text->findBlock(position + charsAdded);
    for (QTextBlock block = text->findBlock(position); block.isValid(); block = block.next()) {
        const bool blockHasLongRun = LongestUnbreakableRun(block.text()) > kLongestWordWrappedRun;
        block.setUserState(blockHasLongRun ? kHoldsLongRun : 0);
        longRun = longRun || blockHasLongRun;
        if (block == last)
            break;
    }
    // Once the box wraps anywhere, every change asks whether a long run is left.
    if (!longRun && box.wordWrapMode() == QTextOption::WrapAnywhere) {
        for (QTextBlock block = text->begin(); block.isValid() && !longRun; block = block.next())
            longRun = block.userState() == kHoldsLongRun;
    }
    const QTextOption::WrapMode wanted =
        longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (box.wordWrapMode() != wanted)
        box.setWordWrapMode(wanted);
}

} // namespace

void WrapLongRunsAnywhere(QPlainTextEdit& box) {
    // Told of every change before the box lays the changed text out.
    QObject::connect(box.document(), &QTextDocument::contentsChange, &box,
                     [&box](int position, int /*charsRemoved*/, int charsAdded) {
                         ChooseWrapMode(box, position, charsAdded);
                     });
}

} // namespace leafcraft
