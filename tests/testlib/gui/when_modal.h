// Answers a modal window the way a person would: waits for the window with
// the object name to be the active modal one, then runs `act` on it.
#ifndef SV_TESTS_TESTLIB_GUI_WHEN_MODAL_H_
#define SV_TESTS_TESTLIB_GUI_WHEN_MODAL_H_

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace svtest {

inline void WhenModal(const QString& name, std::function<void(QWidget*)> act, int tries = 200) {
  auto attempt = std::make_shared<std::function<void(int)>>();
  *attempt = [name, act, attempt](int left) {
    QWidget* w = QApplication::activeModalWidget();
    if (w != nullptr && w->objectName() == name) {
      act(w);
      *attempt = nullptr;  // drop the self-reference
      return;
    }
    if (left <= 0) {
      ADD_FAILURE() << "no modal window " << name.toStdString();
      *attempt = nullptr;
      return;
    }
    QTimer::singleShot(25, [attempt, left] {
      if (*attempt) (*attempt)(left - 1);
    });
  };
  QTimer::singleShot(0, [attempt, tries] { (*attempt)(tries); });
}

}  // namespace svtest

#endif  // SV_TESTS_TESTLIB_GUI_WHEN_MODAL_H_
