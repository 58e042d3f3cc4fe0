/*
 * Text and QString both hold 16-bit units, so each conversion copies them unchanged,
 * reinterpreting the buffer.
 */
#include "platform/gui/qt/qt_text.h"

QString ToQString(const Text& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

Text ToText(const QString& text) {
    return Text(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}
