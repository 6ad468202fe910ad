#include "ui/widgets/FieldText.h"

#include "page/XmlChars.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStringEncoder>

#include <algorithm>

namespace leafcraft {

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The number of UTF-16 units of the character at `i`: 2 for a surrogate pair, else 1.
qsizetype UnitsAt(const QString& text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
               ? 2
               : 1;
}

// The character at `i`; a lone half of a surrogate pair stands as itself, which XML forbids.
char32_t CharacterAt(const QString& text, qsizetype i, qsizetype units) {
    if (units == 2)
        return QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    return text.at(i).unicode();
}

// The text without forbidden characters; the text itself when it holds none.
QString WithoutForbidden(const QString& text) {
    qsizetype first = 0;
    while (first < text.size()) {
        const qsizetype units = UnitsAt(text, first);
        if (!IsXmlChar(CharacterAt(text, first, units)))
            break;
        first += units;
    }
    if (first == text.size())
        return text;
    QString kept = text.left(first);
    kept.reserve(text.size());
    for (qsizetype i = first; i < text.size();) {
        const qsizetype units = UnitsAt(text, i);
        if (IsXmlChar(CharacterAt(text, i, units)))
            kept.append(text.constData() + i, units);
        i += units;
    }
    return kept;
}

} // namespace

QString OneLineText(const QString& text) {
    const auto lineBreak = std::find_if(text.cbegin(), text.cend(), IsLineBreak);
    if (lineBreak == text.cend())
        return WithoutForbidden(text);
    return WithoutForbidden(text.left(lineBreak - text.cbegin()));
}

QString CardText(const QString& text) {
    QString kept = WithoutForbidden(text);
    // Within a paragraph of the box these would be line breaks the line list
    // never sees; as line feeds they start a new paragraph, as Enter does.
    kept.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return kept;
}

Text ToPageText(QStringView text) {
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder(text);
    return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::size_t PageTextLength(QStringView text) {
    std::size_t length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            length += 1;
        } else if (unit < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   text.at(i + 1).isLowSurrogate()) {
            length += 4;
            ++i;
        } else {
            length += 3; // a lone half of a pair too, written as U+FFFD
        }
    }
    return length;
}

void PassTakenCommit(QInputMethodEvent* event, QString (*take)(const QString&),
                     const std::function<void(QInputMethodEvent*)>& pass) {
    const QString taken = take(event->commitString());
    if (taken == event->commitString()) {
        pass(event);
        return;
    }
    QInputMethodEvent changed(event->preeditString(), event->attributes());
    changed.setCommitString(taken, event->replacementStart(), event->replacementLength());
    pass(&changed);
    event->setAccepted(changed.isAccepted());
}

bool InsertsText(const QString& keyText) { return !keyText.isEmpty() && keyText.front().isPrint(); }

namespace {

Qt::KeyboardModifiers Chord(const QKeyEvent& event) {
    return event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

bool TypesText(const QKeyEvent& event) {
    const Qt::KeyboardModifiers chord = Chord(event);
    return InsertsText(event.text()) && (!(chord & (Qt::ControlModifier | Qt::MetaModifier)) ||
                                         chord == (Qt::ControlModifier | Qt::AltModifier));
}

bool IsAltChord(const QKeyEvent& event) {
    return Chord(event) == Qt::AltModifier && InsertsText(event.text());
}

} // namespace leafcraft
