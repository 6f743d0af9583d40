/*
 * Holds one process-wide test seam state in a function-local static: a first-in, first-out queue
 * of answers and a list of the dialogs shown. Tests fill the queue with SetNextAnswers or
 * SetNextInput. The dialogs pop the front answer with TakeAnswer and report themselves through
 * Record. Any setter, or Reset, turns recording on, and nothing here turns it off.
 */
#include "platform/dialog_seam.h"

#include <deque>

namespace sv {
namespace {

struct SeamState {
  std::deque<MessageDialogTestSeam::Answer> answers;
  std::vector<ShownDialog> shown;
  // Only tests use the seam; the running program keeps no record.
  bool recording = false;
};

SeamState& State() {
  static SeamState state;
  return state;
}

}  // namespace

void MessageDialogTestSeam::SetNextAnswers(const std::string& letters) {
  State().recording = true;
  // SetNextAnswers("OC") queues two answers, 'O' then 'C', with no typed text.
  for (char c : letters) State().answers.push_back({c, std::nullopt});
}

void MessageDialogTestSeam::SetNextInput(const std::string& typed, char letter) {
  State().recording = true;
  State().answers.push_back({letter, typed});
}

void MessageDialogTestSeam::Reset() {
  State().answers.clear();
  State().shown.clear();
  State().recording = true;
}

int MessageDialogTestSeam::PendingAnswers() { return static_cast<int>(State().answers.size()); }

const std::vector<ShownDialog>& MessageDialogTestSeam::Shown() { return State().shown; }

std::optional<MessageDialogTestSeam::Answer> MessageDialogTestSeam::TakeAnswer() {
  // An empty queue answers nullopt, and the dialog then waits for the user.
  if (State().answers.empty()) return std::nullopt;
  Answer a = State().answers.front();
  State().answers.pop_front();
  return a;
}

void MessageDialogTestSeam::Record(ShownDialog shown) {
  // Until a test touches the seam, dialogs shown are not kept.
  if (State().recording) State().shown.push_back(std::move(shown));
}

}  // namespace sv
