#include "link/HostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace {

int MillisecondsLeft(HostProcess::Deadline deadline) {
  // Rounded up, so that a wait never ends before its deadline.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits until `fd` is ready for `events` or the deadline passes.
HostProcess::Wait Ready(int fd, short events, HostProcess::Deadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (ready > 0) return HostProcess::Wait::Done;
    if (ready == 0) return HostProcess::Wait::TimedOut;
    if (errno != EINTR) return HostProcess::Wait::Ended;
  }
}

// The program's environment with `changes` (NAME=VALUE) set over it.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text = *entry;
    variables[text.substr(0, text.find('='))] = text;
  }
  for (const std::string& change : changes) variables[change.substr(0, change.find('='))] = change;
  std::vector<std::string> result;
  for (const auto& [name, entry] : variables) result.push_back(entry);
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the child on `input` and `output`; minus its process id, or the errno of the failure.
// In a process group of its own, Ctrl+C at the terminal goes to the program, which decides what
// it means, and never ends the child behind its back; and the child is killed when the program
// ends, even while the library is in the middle of a call that never returns. Between fork and
// exec the child makes only calls that are safe there, and reports a failure on a pipe that
// the exec closes.
int Spawn(std::vector<char*>& argv, std::vector<char*>& envp, const std::string& folder, int input,
          int output) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (pid == 0) {
    int error = 0;
    if (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) error = errno;
    if (error == 0 && ::getppid() != parent) ::_exit(127);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (error == 0 && (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
                       nowhere < 0 || ::dup2(nowhere, STDERR_FILENO) < 0))
      error = errno;
    if (error == 0 && !folder.empty() && ::chdir(folder.c_str()) != 0) error = errno;
    if (error == 0) ::execve(argv[0], argv.data(), envp.data());
    if (error == 0) error = errno;
    while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error == 0 ? EINVAL : error;
  }
  return -pid;
}

}  // namespace

HostProcess::~HostProcess() {
  end();
}

bool HostProcess::start(const Command& command, std::string& problem) {
  end();
  int toChild[2];
  int fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) {
    problem = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    problem = std::string("no pipe: ") + std::strerror(errno);
    ::close(toChild[0]);
    ::close(toChild[1]);
    return false;
  }
  std::vector<std::string> arguments = command.arguments;
  std::vector<std::string> environment = ChildEnvironment(command.environment);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const int failed = Spawn(argv, envp, command.workingFolder, toChild[0], fromChild[1]);
  const pid_t pid = failed > 0 ? 0 : -failed;
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (failed > 0) {
    problem = command.arguments.front() + " could not be started: " + std::strerror(failed);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    return false;
  }
  pid_ = pid;
  input_ = toChild[1];
  output_ = fromChild[0];
  return true;
}

bool HostProcess::running() const {
  return pid_ != 0;
}

long HostProcess::id() const {
  return pid_;
}

HostProcess::Wait HostProcess::write(const std::string& bytes, Deadline deadline) {
  if (!running()) return Wait::Ended;
  // A child that is gone must not end the program with SIGPIPE: the signal is held back on
  // this thread during the write and taken off again if it came.
  sigset_t pipeSignal;
  sigset_t before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  Wait result = Wait::Done;
  for (std::size_t done = 0; done < bytes.size() && result == Wait::Done;) {
    result = Ready(input_, POLLOUT, deadline);
    if (result != Wait::Done) break;
    const ssize_t put = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno != EINTR && errno != EAGAIN) {
      result = Wait::Ended;
    }
  }
  if (result == Wait::Ended) {
    const timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return result;
}

HostProcess::Wait HostProcess::read(char* into, std::size_t size, Deadline deadline) {
  if (!running()) return Wait::Ended;
  constexpr std::size_t kReadBytes = 64 * 1024;
  for (std::size_t done = 0; done < size;) {
    if (bufferedStart_ == buffered_.size()) {
      const Wait ready = Ready(output_, POLLIN, deadline);
      if (ready != Wait::Done) return ready;
      buffered_.resize(kReadBytes);
      const ssize_t got = ::read(output_, buffered_.data(), kReadBytes);
      if (got <= 0) {
        buffered_.clear();
        bufferedStart_ = 0;
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) return Wait::Ended;
        continue;
      }
      buffered_.resize(static_cast<std::size_t>(got));
      bufferedStart_ = 0;
    }
    const std::size_t take = std::min(size - done, buffered_.size() - bufferedStart_);
    std::memcpy(into + done, buffered_.data() + bufferedStart_, take);
    bufferedStart_ += take;
    done += take;
  }
  return Wait::Done;
}

void HostProcess::closePipes() {
  if (input_ >= 0) ::close(input_);
  if (output_ >= 0) ::close(output_);
  input_ = output_ = -1;
  buffered_.clear();
  bufferedStart_ = 0;
}

void HostProcess::end() {
  if (pid_ != 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
  }
  closePipes();
}

void HostProcess::finish(int graceMs) {
  if (pid_ == 0) return closePipes();
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = 0;
      return closePipes();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  end();
}
