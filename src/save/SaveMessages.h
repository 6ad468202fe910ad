#pragma once

#include <QString>

namespace leafcraft {

// Shown when a page could not be composed.
inline constexpr char kCompositionErrorText[] = "Ошибка создания страницы!";
// Shown when a page file could not be written.
inline constexpr char kSaveErrorText[] = "Ошибка сохранения файла!";

// The question asked once a page file is written: where it went, an empty
// line, and whether to start the next page. The path is shown as it was used.
QString PageSavedQuestion(const QString& pagePath);

} // namespace leafcraft
