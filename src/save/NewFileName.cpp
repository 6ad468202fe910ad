#include "save/NewFileName.h"

#include <QRandomGenerator>

namespace leafcraft {

std::string NewFileName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".leafcraft-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(62)];
    return name;
}

} // namespace leafcraft
