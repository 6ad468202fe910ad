#include "ui/app/DisplayOpening.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace leafcraft {

namespace {

const char* const kNoDisplayText = "leafcraft: no display could be opened\n";

// One message Qt wrote while the display was being opened, with copies of the
// texts its context points to.
struct THeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<THeldMessage> heldMessages;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt's own lines end in a hint to reinstall the program, which would not help.
        std::fputs(kNoDisplayText, stderr);
        std::fflush(stderr);
        // Nothing has started that would need to be ended: no handler runs.
        std::_Exit(1);
    }
    const auto copy = [](const char* text) { return std::string(text != nullptr ? text : ""); };
    heldMessages.push_back(THeldMessage{type, copy(context.file), context.line,
                                        copy(context.function), copy(context.category), text});
}

} // namespace

TDisplayOpening::TDisplayOpening() { previousHandler = qInstallMessageHandler(HoldMessage); }

TDisplayOpening::~TDisplayOpening() { finish(); }

void TDisplayOpening::finish() {
    if (finished_)
        return;
    finished_ = true;
    qInstallMessageHandler(previousHandler);
    for (const THeldMessage& message : heldMessages) {
        const auto orNull = [](const std::string& text) {
            return text.empty() ? nullptr : text.c_str();
        };
        const QMessageLogContext context(orNull(message.file), message.line,
                                         orNull(message.function), message.category.c_str());
        previousHandler(message.type, context, message.text);
    }
    heldMessages.clear();
}

} // namespace leafcraft
