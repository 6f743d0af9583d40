// A small stash table for the window tests: company, colour number, on-hand
// count and a logical "in box" mark, with a tag on the colour number.
#ifndef SV_TESTS_PLATFORM_STASH_TABLE_H_
#define SV_TESTS_PLATFORM_STASH_TABLE_H_

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>

#include "engine/table_component.h"
#include "engine/work_area.h"
#include "platform/dialog_seam.h"
#include "testlib/temp_dir.h"

namespace svtest {

class StashTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sv::CloseAllAreas();
    sv::Select(1);
    sv::MessageDialogTestSeam::Reset();
    table_ = std::make_unique<sv::TTzDbf>("ownspool");
    table_->DbfFields = {"m_company, C, 12, 0", "m_color, C, 8, 0", "m_onhand, N, 4, 0",
                         "m_inbox, L, 1, 0"};
    table_->SetIndexList({"MCOLOR,F,F,m_color", ""});
    table_->CreateIndex = sv::ciAlways;
    table_->HideDeletedRecs = true;
    table_->SetExclusive(true);
    table_->SetDbfFileName(dir_.File("ownspool.svx"));
    table_->SetActive(true);
    table_->SetOrderTo(0);  // record order until a test chooses the tag
  }
  void TearDown() override {
    table_.reset();
    sv::CloseAllAreas();
    EXPECT_EQ(sv::MessageDialogTestSeam::PendingAnswers(), 0) << "an answer nobody asked for";
    sv::MessageDialogTestSeam::Reset();
  }

  // Record n has company "C<n>", colour number 1000 - n (so the tag runs
  // backwards), n on hand and the mark on odd records.
  void Fill(int count) {
    table_->DisableControls();
    for (int n = 1; n <= count; ++n) {
      table_->ClearRecord();
      table_->SetCField("m_company", "C" + std::to_string(n));
      table_->SetCField("m_color", std::to_string(1000 - n));
      table_->SetLongField("m_onhand", n);
      table_->SetLField("m_inbox", n % 2 == 1);
      table_->Append();
    }
    table_->GoTop();
    table_->EnableControls();
  }

  // Lets the views take in what the last operations reported.
  static void Settle() { QCoreApplication::processEvents(); }

  TempDir dir_;
  std::unique_ptr<sv::TTzDbf> table_;
};

}  // namespace svtest

#endif  // SV_TESTS_PLATFORM_STASH_TABLE_H_
