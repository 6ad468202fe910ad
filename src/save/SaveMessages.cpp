#include "save/SaveMessages.h"

namespace leafcraft {

namespace {
constexpr char kPageSavedLead[] = "Страница сохранена в файл: ";
constexpr char kParagraphBreak[] = "\n\n"; // one empty line between the two
constexpr char kNextPageQuestion[] = "Начать следующую страницу?";
} // namespace

QString PageSavedQuestion(const QString& pagePath) {
    return QString::fromUtf8(kPageSavedLead) + pagePath + QString::fromUtf8(kParagraphBreak) +
           QString::fromUtf8(kNextPageQuestion);
}

} // namespace leafcraft
