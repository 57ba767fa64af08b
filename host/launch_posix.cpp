/*
 * Runs other programs as child processes and turns the way each one ends into a plain true or
 * false. Programs are first looked up with FindProgram, because execv itself does not search the
 * PATH. The child then replaces itself through execv while the parent blocks in waitpid. RunTool
 * starts Kelvo.exe through Wine and leaves a reason in error on failure, whereas ConvertToPng
 * discards the converters' output and reports only whether one of them succeeded. Paths arrive in
 * UTF-16 and are turned into UTF-8 before they reach the system calls.
 */
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/drawing.h"
#include "host/launch.h"

namespace host {

namespace {

// The full path of a program found on the PATH (or the name itself when it has a slash).
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The test is <= so that an empty last entry is still looked at: "/bin:" has length 5, the
  // second round starts at 5 and yields "", which stands for the current folder.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string full = dir + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return "";
}

}  // namespace

namespace {

// Runs a program with arguments, its output thrown away; true when it ended with status 0.
bool RunQuiet(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    // argv only borrows the strings of args, which stay alive until execv; the list must end with
    // a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit skips the parent's exit handlers and buffered output,
    // which the child inherited and would otherwise run or write a second time.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait with EINTR while the child is still running, so only other
  // errors end it.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True when the program prints "ImageMagick" for -version: a look-alike of the same name
// does not convert SVG.
bool IsImageMagick(const std::string& program) {
  const std::string cmd = "'" + program + "' -version 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return false;
  char buf[256];
  bool found = false;
  // Reads on after a match, so the program is not cut off by a closed pipe while it is still
  // printing.
  while (std::fgets(buf, sizeof buf, f)) {
    if (std::strstr(buf, "ImageMagick")) found = true;
  }
  pclose(f);
  return found;
}

}  // namespace

bool ConvertToPng(const std::u16string& svg16, const std::u16string& png16, std::string& via) {
  const std::string svg = U8(svg16), png = U8(png16);
  const std::string rsvg = FindProgram("rsvg-convert");
  // A converter that is found but fails does not end the search: the next one is tried and writes
  // to the same png.
  if (!rsvg.empty() && RunQuiet({rsvg, "-b", "white", "-o", png, svg})) {
    via = "rsvg-convert";
    return true;
  }
  const std::string convert = FindProgram("convert");
  if (!convert.empty() && IsImageMagick(convert) && RunQuiet({convert, svg, png})) {
    via = "ImageMagick";
    return true;
  }
  return false;
}

std::u16string AbsolutePath(const std::u16string& path16) {
  const std::string path = U8(path16);
  if (!path.empty() && path[0] == '/') return path16;
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return path16;
  return U16(std::string(buf) + "/" + path);
}

namespace {

std::string WineName() {
  const char* env = std::getenv("KELVO_WINE");
  // A KELVO_WINE that is set but empty counts as unset.
  return (env && *env) ? env : "wine";
}

}  // namespace

bool CanRunTool(std::string& error) {
  if (!FindProgram(WineName()).empty()) return true;
  error = "Wine is not installed (" + WineName() + " is not on the PATH); it runs Kelvo.exe here";
  return false;
}

bool RunTool(const std::u16string& exe16, std::string& error) {
  if (!CanRunTool(error)) return false;
  const std::string wine = FindProgram(WineName());
  // Made absolute before the child changes folder: a relative "bin/Kelvo.exe" would otherwise be
  // looked for inside bin.
  const std::string exe = U8(AbsolutePath(exe16));
  const std::size_t slash = exe.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);

  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start Wine: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // 126 and 127 are this function's own signals to the parent, which reports both as a failed
    // start.
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(wine.c_str()), const_cast<char*>(exe.c_str()),
                            nullptr};
    execv(wine.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = std::string("lost Kelvo.exe: ") + std::strerror(errno);
      return false;
    }
  }
  if (WIFSIGNALED(status)) {
    error = "Kelvo.exe was killed (signal " + std::to_string(WTERMSIG(status)) +
            "); the drawing is untouched";
    return false;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 126 || code == 127) {
    error = "cannot start " + exe + " under " + wine;
    return false;
  }
  if (code == 1) {
    // Kelvo's own failure: it told the user (a result it could not write, memory that ran
    // short) and left the hand-over file as it was.
    error = "Kelvo.exe could not finish and told the user why (exit code 1); the drawing is "
            "untouched";
    return false;
  }
  if (code != 0) {
    error = "Kelvo.exe ended abnormally (exit code " + std::to_string(code) +
            "); the drawing is untouched";
    return false;
  }
  return true;
}

}  // namespace host
