#include "ui/widgets/CardMemo.h"

#include "ui/widgets/FieldText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace leafcraft {

namespace {

// Cuts a line after `count` characters without splitting a surrogate pair.
QStringView FirstCharacters(QStringView line, int count) {
    if (line.size() <= count)
        return line; // no more code units than characters allowed
    qsizetype end = 0;
    for (int characters = 0; characters < count && end < line.size(); ++characters)
        end += line.at(end).isHighSurrogate() && end + 1 < line.size() ? 2 : 1;
    return line.first(end);
}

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

// A widget that has never been shown (a card on a tab not yet opened) has
// not been told its size; the text box wraps by its viewport's width, so it
// must know it before its lines are read.
void DeliverPendingResize(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resize(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &resize);
}

// Draws the box's frame once more, above the box's own children. At a fractional scale Qt rounds
// a widget's place and size to device pixels apart, and the style draws the frame at the very edge
// of the box: that rounding can clip the frame's device pixels off the box, or let the text area
// or the scroll bar spread over them. So at such a scale the frame's lines are filled half a
// device pixel inside the box, where they always fall on pixels of the box's own, in the colours
// the style gives them. Mouse events pass through.
class FrameOnTop : public QWidget {
public:
    explicit FrameOnTop(QFrame* box) : QWidget(box), box_(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        box->installEventFilter(this);
        setGeometry(box->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(box_->rect());
            [[fallthrough]];
        case QEvent::LayoutRequest:
        case QEvent::Show:
        case QEvent::StyleChange:
            // The box raises its scroll bars whenever it lays them out, which it does after
            // this filter has seen the event: the frame goes back on top once it has.
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent* /*event*/) override {
        const qreal scale = devicePixelRatioF();
        if (scale == std::floor(scale))
            return; // the box's own frame shows whole
        // The style's outer line on each side, as it draws it at a scale of one.
        constexpr int kSample = 8;
        QImage sample(kSample, kSample, QImage::Format_ARGB32_Premultiplied);
        sample.fill(Qt::transparent);
        {
            QPainter onSample(&sample);
            drawFrame(onSample, sample.rect());
        }
        const qreal inset = 0.5 / scale;
        const QRectF inside = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const qreal w = inside.width();
        const qreal h = inside.height();
        QPainter painter(this);
        painter.fillRect(QRectF(inside.left(), inside.top(), 1, h),
                         QColor::fromRgba(sample.pixel(0, kSample / 2)));
        painter.fillRect(QRectF(inside.right() - 1, inside.top(), 1, h),
                         QColor::fromRgba(sample.pixel(kSample - 1, kSample / 2)));
        painter.fillRect(QRectF(inside.left(), inside.top(), w, 1),
                         QColor::fromRgba(sample.pixel(kSample / 2, 0)));
        painter.fillRect(QRectF(inside.left(), inside.bottom() - 1, w, 1),
                         QColor::fromRgba(sample.pixel(kSample / 2, kSample - 1)));
    }

private:
    void drawFrame(QPainter& painter, const QRect& area) const {
        QStyleOptionFrame option;
        option.initFrom(box_);
        option.rect = area;
        option.frameShape = box_->frameShape();
        option.lineWidth = box_->lineWidth();
        option.midLineWidth = box_->midLineWidth();
        if (box_->frameShadow() == QFrame::Sunken)
            option.state |= QStyle::State_Sunken;
        else if (box_->frameShadow() == QFrame::Raised)
            option.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, box_);
    }

    QFrame* box_;
};

} // namespace

TCardMemo::TCardMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    new FrameOnTop(this);
    // Told of every change before the box lays the changed text out.
    connect(document(), &QTextDocument::contentsChange, this, &TCardMemo::chooseWrapMode);
}

void TCardMemo::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Shift+Enter would put a line separator inside the paragraph.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent enter(event->type(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QPlainTextEdit::keyPressEvent(&enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    const QString typed = event->text();
    if (InsertsText(typed) && CardText(typed) != typed) {
        event->accept();
        insertCardText(CardText(typed));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TCardMemo::inputMethodEvent(QInputMethodEvent* event) {
    PassTakenCommit(event, CardText,
                    [this](QInputMethodEvent* taken) { QPlainTextEdit::inputMethodEvent(taken); });
}

bool TCardMemo::canInsertFromMimeData(const QMimeData* source) const {
    return source != nullptr && source->hasText() && !source->text().isEmpty();
}

void TCardMemo::insertFromMimeData(const QMimeData* source) {
    // Qt 6.4's own insertFromMimeData reads the first format of the data
    // unchecked, and an empty clipboard has none: never hand it the data.
    if (isReadOnly() || !canInsertFromMimeData(source))
        return;
    insertCardText(CardText(source->text()));
}

void TCardMemo::insertCardText(const QString& text) {
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TCardMemo::chooseWrapMode(int position, int /*charsRemoved*/, int charsAdded) {
    // Wrapping at word boundaries looks for the end of the word once for every
    // line the word fills, so a long run of text without a break opportunity
    // takes time that grows with the square of its length (minutes for a
    // pasted megabyte). A card holding such a run wraps anywhere instead, which
    // takes time in proportion to the text: the run fills its lines as it did,
    // words elsewhere in the card may now break at the box's edge, and the
    // line list is still what the box shows.
    const QTextDocument* text = document();
    bool longRun = false;
    const QTextBlock last = text->findBlock(position + charsAdded);
    for (QTextBlock block = text->findBlock(position); block.isValid(); block = block.next()) {
        const bool blockHasLongRun = LongestUnbreakableRun(block.text()) > kLongestWrappedWord;
        block.setUserState(blockHasLongRun ? 1 : 0);
        longRun = longRun || blockHasLongRun;
        if (block == last)
            break;
    }
    // Once some card wraps anywhere, every change asks whether a long run is left.
    if (!longRun && wordWrapMode() == QTextOption::WrapAnywhere) {
        for (QTextBlock block = text->begin(); block.isValid() && !longRun; block = block.next())
            longRun = block.userState() == 1;
    }
    const QTextOption::WrapMode wanted =
        longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != wanted)
        setWordWrapMode(wanted);
}

template <typename Take> void TCardMemo::forEachLine(Take take) {
    DeliverPendingResize(this);
    DeliverPendingResize(viewport());

    // The document's characters in one piece, each block's text at its position:
    // one pass over the document instead of a copy of every block.
    const QString text = document()->toRawText();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // A line is handed on only once the next one is known, so that an empty
    // last line can be left out.
    std::optional<QStringView> pending;
    const auto next = [&](QStringView line) {
        if (pending)
            take(*pending);
        pending = FirstCharacters(line, kMaxLineLength);
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out if it is not yet
        // The block's own text, without its separator.
        const QStringView blockText =
            QStringView(text).mid(block.position(), std::max(block.length() - 1, 0));
        const QTextLayout* blockLayout = block.layout();
        if (blockLayout->lineCount() == 0)
            next(blockText);
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            next(blockText.mid(line.textStart(), line.textLength()));
        }
    }
    if (pending && !pending->isEmpty())
        take(*pending);
}

QStringList TCardMemo::lineList() {
    QStringList lines;
    forEachLine([&lines](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString TCardMemo::joinedLines(QChar separator) {
    QString joined;
    qsizetype count = 0;
    forEachLine([&](QStringView line) {
        if (count++ > 0)
            joined += separator;
        joined += line;
    });
    return joined;
}

} // namespace leafcraft
