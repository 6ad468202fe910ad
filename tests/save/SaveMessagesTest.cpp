#include "save/SaveMessages.h"

#include <gtest/gtest.h>

namespace leafcraft {
namespace {

TEST(PageSavedQuestion, NamesThePathAsGivenThenAsksForTheNextPage) {
    EXPECT_EQ(PageSavedQuestion("pages/index1.wml").toStdString(),
              "Страница сохранена в файл: pages/index1.wml\n\nНачать следующую страницу?");
    EXPECT_EQ(PageSavedQuestion("/index0.wml").toStdString(),
              "Страница сохранена в файл: /index0.wml\n\nНачать следующую страницу?");
}

} // namespace
} // namespace leafcraft
