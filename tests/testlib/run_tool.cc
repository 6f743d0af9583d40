/*
 * Runs a built tool from SV_TOOLS_DIR as a child process and returns its exit status and output.
 * Standard output and standard error go into two files of a temporary folder. The function waits
 * for the child, then reads both files into the result. The folder is removed when RunTool
 * returns, which is after the files have been read.
 */
#include "testlib/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>


#include "testlib/temp_dir.h"

extern char** environ;

namespace svtest {
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args) {
  TempDir capture;
  const std::string program = std::string(SV_TOOLS_DIR) + "/" + tool;
  const std::string out = capture.File("out");
  const std::string err = capture.File("err");

  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The argv pointers point into argv_text, which must stay alive until posix_spawn has copied
  // them.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ToolRun run;
  // The child inherits this process's environment.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the child cannot start, only the err text is set and the status keeps its default.
  if (rc != 0) {
    run.err = "cannot start " + program;
    return run;
  }
  int wstatus = 0;
  // The status is set only on a normal exit. A child killed by a signal leaves the default.
  if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

}  // namespace svtest
