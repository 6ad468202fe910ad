#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

#include <functional>

namespace leafcraft {

// Symptom: QIcon::addFile decodes the image at once (Qt 6.4.2), so an icon of
// eight sizes costs eight PNG decodings at start-up, before the window shows,
// though most platforms draw one size of a window's icon or none. No upstream
// report found.
//
// Workaround: an icon that knows its sizes without the images, and calls
// `load` for the real icon the first time it is drawn or asked for a pixmap.
//
// It can go once bench/startup shows no gain over an icon built by addFile
// directly; IconsTest guards that the icon still gives every size.
QIcon DeferredIcon(std::function<QIcon()> load, QList<QSize> sizes);

} // namespace leafcraft
