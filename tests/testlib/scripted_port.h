// A UserPort for headless tests: answers dialogs from a queue, as a person
// would, and records every dialog shown so tests can check what was said.
#ifndef SV_TESTS_TESTLIB_SCRIPTED_PORT_H_
#define SV_TESTS_TESTLIB_SCRIPTED_PORT_H_

#include <deque>
#include <string>
#include <vector>

#include "support/user_port.h"

namespace svtest {

struct ShownDialog {
  std::string caption, kind, message, buttons;
};

class ScriptedPort : public sv::UserPort {
 public:
  // Queues the letter the next message dialog answers; without one, the
  // first letter of the first button (or 'O' for an empty list) is answered.
  void Answer(char letter) { answers_.push_back(letter); }

  char MessageDialog(const std::string& caption, const std::string& kind,
                     const std::string& message, const std::string& buttons) override {
    shown.push_back({caption, kind, message, buttons});
    if (!answers_.empty()) {
      char a = answers_.front();
      answers_.pop_front();
      return a;
    }
    size_t i = buttons.find_first_not_of(' ');
    if (i == std::string::npos) return 'O';
    if (buttons[i] == '&' && i + 1 < buttons.size()) ++i;
    char c = buttons[i];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // No headless step asks for input: the box is recorded and cancelled.
  bool InputDialog(const std::string& caption, const std::string& kind,
                   const std::string& prompt, std::string&) override {
    shown.push_back({caption, kind, prompt, "&OK &Cancel"});
    return false;
  }
  void BeginWait() override { ++wait_depth; ++waits; }
  void EndWait() override { --wait_depth; }

  std::vector<ShownDialog> shown;
  int wait_depth = 0;
  int waits = 0;

 private:
  std::deque<char> answers_;
};

}  // namespace svtest

#endif  // SV_TESTS_TESTLIB_SCRIPTED_PORT_H_
