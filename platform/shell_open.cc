#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/qt_guard.h"

namespace sv {
namespace {

std::function<bool(const QUrl&)>& Handler() {
  static std::function<bool(const QUrl&)> handler;
  return handler;
}

}  // namespace

void SetShellOpenHandler(std::function<bool(const QUrl&)> handler) {
  Handler() = std::move(handler);
}

bool ShellOpen(const std::string& address) {
  QUrl url(FromAnsi(address), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Only the mail and web links of the main window; never a file or program.
  if (!url.isValid() || (scheme != "mailto" && scheme != "https" && scheme != "http")) {
    return false;
  }
  if (Handler()) return Handler()(url);
  return QDesktopServices::openUrl(url);
}

}  // namespace sv
