// A fixture that starts every test from a reset engine with the switches the
// program's tables use (deleted records hidden, OEM text), and leaves the
// engine reset for the next test.
#ifndef SV_TESTS_TESTLIB_ENGINE_FIXTURE_H_
#define SV_TESTS_TESTLIB_ENGINE_FIXTURE_H_

#include <gtest/gtest.h>

#include "engine/engine_state.h"

namespace svtest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sv::ResetEngine();
    sv::Switches().hide_deleted = true;
    sv::Switches().oem_language = true;
  }
  void TearDown() override { sv::ResetEngine(); }
};

}  // namespace svtest

#endif  // SV_TESTS_TESTLIB_ENGINE_FIXTURE_H_
