#pragma once
// For the fuzz targets that read into Qt Gui objects: one application object
// on the offscreen platform, made once before the first input.
#include <QGuiApplication>
#include <QtGlobal>

namespace lorvo::fuzz {

inline void startOffscreenGui(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

} // namespace lorvo::fuzz
