// How the program's logic speaks to the user without knowing about windows:
// the program plugs in the real message dialog and mouse cursor, tests plug
// in a scripted answerer. Texts are Windows-1252 bytes, as everywhere inside
// the program.
#ifndef SV_SUPPORT_USER_PORT_H_
#define SV_SUPPORT_USER_PORT_H_

#include <string>

namespace sv {

class UserPort {
 public:
  virtual ~UserPort() = default;

  // The message dialog: answers the letter of the pressed button (see
  // MessageDialog for the rules of kind, message and button list).
  virtual char MessageDialog(const std::string& caption, const std::string& kind,
                             const std::string& message, const std::string& buttons) = 0;
  // The input box: true and `text` changed when the user pressed OK.
  virtual bool InputDialog(const std::string& caption, const std::string& kind,
                           const std::string& prompt, std::string& text) = 0;
  // The hourglass around long loops; calls nest.
  virtual void BeginWait() = 0;
  virtual void EndWait() = 0;
};

// Shows the hourglass for the life of a scope, whatever way the scope ends.
class WaitCursor {
 public:
  explicit WaitCursor(UserPort& port) : port_(port) { port_.BeginWait(); }
  ~WaitCursor() { port_.EndWait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  UserPort& port_;
};

}  // namespace sv

#endif  // SV_SUPPORT_USER_PORT_H_
