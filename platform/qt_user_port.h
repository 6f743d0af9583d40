// The UserPort of the running program: the real message dialog and input box,
// and the hourglass through Qt's override cursor (calls nest).
#ifndef SV_PLATFORM_QT_USER_PORT_H_
#define SV_PLATFORM_QT_USER_PORT_H_

#include "support/user_port.h"

namespace sv {

class QtUserPort : public UserPort {
 public:
  char MessageDialog(const std::string& caption, const std::string& kind,
                     const std::string& message, const std::string& buttons) override;
  bool InputDialog(const std::string& caption, const std::string& kind, const std::string& prompt,
                   std::string& text) override;
  void BeginWait() override;
  void EndWait() override;
  int WaitDepth() const { return depth_; }

 private:
  int depth_ = 0;
};

}  // namespace sv

#endif  // SV_PLATFORM_QT_USER_PORT_H_
