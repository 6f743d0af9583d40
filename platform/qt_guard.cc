/*
 * Converts program text between Windows-1252 and Qt strings by way of UTF-8.
 */
#include "platform/qt_guard.h"

#include "support/codepage.h"

namespace sv {

QString FromAnsi(const std::string& text) { return QString::fromStdString(AnsiToUtf8(text)); }

std::string ToAnsi(const QString& text) { return Utf8ToAnsi(text.toStdString()); }

}  // namespace sv
