#include "ui/widgets/FieldText.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStringEncoder>

#include <algorithm>

namespace leafcraft {

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool IsForbidden(QChar c) {
    const char16_t code = c.unicode();
    return (code < 0x20 && code != u'\t' && code != u'\r' && code != u'\n') || code == 0xFFFE ||
           code == 0xFFFF;
}

// The text without forbidden characters; the text itself when it holds none.
QString WithoutForbidden(const QString& text) {
    const auto needsWork = [&text] {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate() || IsForbidden(c))
                return true;
        }
        return false;
    };
    if (!needsWork())
        return text;
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if (!c.isSurrogate() && !IsForbidden(c)) {
            kept += c;
        }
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
