// The shell's "open" action on a mail or web address.
#ifndef SV_PLATFORM_SHELL_OPEN_H_
#define SV_PLATFORM_SHELL_OPEN_H_

#include <functional>
#include <string>

class QUrl;

namespace sv {

// Opens "mailto:..." and "https:..." (also "http:") addresses with the
// desktop's handler; anything else is refused. True when handed over.
bool ShellOpen(const std::string& address);

// Tests replace the desktop's handler; an empty one restores it.
void SetShellOpenHandler(std::function<bool(const QUrl&)> handler);

}  // namespace sv

#endif  // SV_PLATFORM_SHELL_OPEN_H_
