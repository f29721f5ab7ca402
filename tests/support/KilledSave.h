// A save that is killed half-way: a child process makes the new file for a
// target through the platform, writes part of it and is killed with SIGKILL
// before it can put it in place or remove it, as when the user kills the
// program during a save.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "crtio.h"

namespace testsupport {

// A writer that is still running: its temporary stays until Kill.
class SaveInProgress {
 public:
  explicit SaveInProgress(const std::string& target) {
    int ready[2];
    if (pipe(ready) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(ready[0]);
      std::string temporary;
      if (CrtCreateReplacement(target.c_str(), temporary)) {
        FILE* file = std::fopen(temporary.c_str(), "wb");
        if (file != nullptr) {
          std::fputs("Vesk Object format V00.70 ASCII\nJoint {\n", file);
          std::fflush(file);
          (void)!write(ready[1], temporary.data(), temporary.size());
        }
      }
      close(ready[1]);
      // Held mid-write until the parent kills it.
      for (;;) pause();
    }
    close(ready[1]);
    char buffer[4096];
    for (ssize_t n; m_pid > 0 && (n = read(ready[0], buffer, sizeof buffer)) > 0;) m_temporary.append(buffer, n);
    close(ready[0]);
  }
  ~SaveInProgress() { Kill(); }
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;

  // The new file's name; empty when the child could not make it.
  const std::string& Temporary() const { return m_temporary; }
  pid_t Pid() const { return m_pid; }

  // Kills the writer and waits until its process number is free.
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
  std::string m_temporary;
};

// The temporary a killed save left behind.
inline std::string KilledSave(const std::string& target) {
  SaveInProgress save(target);
  save.Kill();
  return save.Temporary();
}

}  // namespace testsupport
