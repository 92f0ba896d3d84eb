/*
 * Starts the broker as a child process joined to this one by a channel, and later ends it and puts
 * into words how it ended. BrokerPath supplies the path for StartBroker, which fills in the
 * BrokerProcess and the Channel only on success and otherwise explains itself in `cause`.
 * ProcessIdOf, KillBroker and EndBroker then work on that BrokerProcess; EndBroker clears it,
 * after which they have nothing to act on. Windows uses a process handle and two pipes, other
 * systems a process id and a socket pair.
 */
#include "remote/client/BrokerProcess.h"

#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

namespace tessaro::lumo::remote::client {

#if defined(_WIN32)

std::string BrokerBesideLibrary() {
  HMODULE self = nullptr;
  // Looks the module up by the address of this very function, which gives the library holding this
  // code and not the host's program. The reference count is left alone, so there is nothing to
  // release.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&BrokerBesideLibrary), &self);
  std::string path(MAX_PATH, '\0');
  const DWORD length = GetModuleFileNameA(self, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path.substr(0, path.find_last_of("\\/") + 1) + "lumo_media_broker.exe";
}

// "<what> failed (system error N)".
std::string SystemError(const char* what) {
  return std::string(what) + " failed (system error " + std::to_string(GetLastError()) + ")";
}

lumo_status StartBroker(const std::string& path, BrokerProcess& process, std::unique_ptr<Channel>& channel,
                        std::string& cause) {
  // Tested first so that the cause can say plainly that the broker is missing; a folder of that
  // name counts as missing too.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    cause = "no broker at " + path;
    return LUMO_ERROR_BROKER_START;
  }
  // Two anonymous pipes. Only the broker's ends become inheritable, just before
  // the broker starts, and only they are handed to it (an explicit handle list);
  // the client's ends never are, so the broker reads the end of its channel
  // once the client's process is gone.
  HANDLE toBrokerRead = nullptr, toBrokerWrite = nullptr, fromBrokerRead = nullptr, fromBrokerWrite = nullptr;
  if (!CreatePipe(&toBrokerRead, &toBrokerWrite, nullptr, 0)) {
    cause = SystemError("CreatePipe");
    return LUMO_ERROR_BROKER_START;
  }
  if (!CreatePipe(&fromBrokerRead, &fromBrokerWrite, nullptr, 0)) {
    // The error is put into words before the handles are closed, since those calls may replace it.
    cause = SystemError("CreatePipe");
    CloseHandle(toBrokerRead);
    CloseHandle(toBrokerWrite);
    return LUMO_ERROR_BROKER_START;
  }
  // The attribute list refers to this array, so it must stay in place until the process has been
  // created.
  HANDLE handed[2] = {toBrokerRead, fromBrokerWrite};
  SIZE_T size = 0;
  // This first call is expected to fail: it only reports the bytes needed, and the call further
  // down sets the list up in a buffer of that size.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributeList(size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeList.data());
  // Stops at the first step that fails; `started` then skips CreateProcessA and leads to the
  // shared clean-up.
  bool started =
      SetHandleInformation(toBrokerRead, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) &&
      SetHandleInformation(fromBrokerWrite, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) &&
      InitializeProcThreadAttributeList(list, 1, 0, &size) &&
      UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed, sizeof handed, nullptr, nullptr);
  // The quotes keep a path with spaces together as one argument. The handles can be passed as text
  // because an inherited handle has the same value in the child.
  std::string command =
      "\"" + path + "\" " + Channel::kFlag + " " + Channel::ArgumentFor(toBrokerRead, fromBrokerWrite);
  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = list;
  PROCESS_INFORMATION info{};
  // Inheritance has to be on (TRUE) for the handle list to work; the list then narrows it to the
  // two handles named.
  started = started && CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE,
                                      EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                                      &startup.StartupInfo, &info);
  if (list != nullptr && size > 0) {
    DeleteProcThreadAttributeList(list);
  }
  // Closed whether or not the broker started. If this process kept the broker's writing end, it
  // would never read the end of the channel after the broker's death.
  CloseHandle(toBrokerRead);
  CloseHandle(fromBrokerWrite);
  if (!started) {
    cause = path + " could not be started: " + SystemError("CreateProcess");
    CloseHandle(toBrokerWrite);
    CloseHandle(fromBrokerRead);
    return LUMO_ERROR_BROKER_START;
  }
  CloseHandle(info.hThread);
  process.process = info.hProcess;
  channel = std::make_unique<Channel>(fromBrokerRead, toBrokerWrite);
  return LUMO_OK;
}

long ProcessIdOf(const BrokerProcess& process) {
  return process.process != nullptr ? static_cast<long>(GetProcessId(process.process)) : 0;
}

void KillBroker(const BrokerProcess& process) {
  // Asks for the end without waiting for it. The exit code is 1, so EndBroker describes a broker
  // killed here as "exited with status 1".
  if (process.process != nullptr) {
    TerminateProcess(process.process, 1);
  }
}

std::string EndBroker(BrokerProcess& process, std::chrono::milliseconds grace) {
  if (process.process == nullptr) {
    return "";
  }
  DWORD waited = WaitForSingleObject(process.process, static_cast<DWORD>(grace.count()));
  // Past the grace the broker is killed, and the second wait has no limit because the end is then
  // certain to come. The kill must precede it, or a hung broker would hang the host.
  if (waited != WAIT_OBJECT_0) {
    KillBroker(process);
    waited = WaitForSingleObject(process.process, INFINITE);
  }
  // A failed wait or exit code says nothing of how it ended: never "status 0".
  DWORD code = 0;
  std::string unknown;
  if (waited != WAIT_OBJECT_0) {
    unknown = SystemError("WaitForSingleObject");
  } else if (!GetExitCodeProcess(process.process, &code)) {
    unknown = SystemError("GetExitCodeProcess");
  }
  // Closed only after the exit code has been read; the null makes a second EndBroker return an
  // empty text.
  CloseHandle(process.process);
  process.process = nullptr;
  if (!unknown.empty()) {
    return "ended in a way this process could not learn (" + unknown + ")";
  }
  return "exited with status " + std::to_string(code);
}

#else

namespace {

// The system's text for error number `error`.
std::string ErrorText(int error) { return std::generic_category().message(error); }

// waitpid, again when a signal interrupted it.
pid_t Reap(pid_t id, int& status, int options) {
  // With WNOHANG, 0 means the child still runs, its id that it has been reaped, and -1 that the
  // wait failed; EndBroker treats the three differently.
  pid_t ended = 0;
  while ((ended = waitpid(id, &status, options)) < 0 && errno == EINTR) {
  }
  return ended;
}

}  // namespace

std::string BrokerBesideLibrary() {
  // Never a bare name: posix_spawn would take it from the working folder.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&BrokerBesideLibrary), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  const std::string library = info.dli_fname;
  const std::size_t slash = library.find_last_of('/');
  // For /opt/a/lib.so this gives /opt/a/lumo_media_broker. Without a slash the result is empty,
  // which StartBroker reports as an unknown folder.
  return slash == std::string::npos ? std::string() : library.substr(0, slash + 1) + "lumo_media_broker";
}

lumo_status StartBroker(const std::string& path, BrokerProcess& process, std::unique_ptr<Channel>& channel,
                        std::string& cause) {
  if (path.empty()) {
    cause = "the folder of lumo_media_remote, where the broker is, is unknown";
    return LUMO_ERROR_BROKER_START;
  }
  if (access(path.c_str(), F_OK) != 0) {
    cause = "no broker at " + path;
    return LUMO_ERROR_BROKER_START;
  }
  // Tested apart from existence, so that the cause can tell a missing broker from one lacking the
  // right to run.
  if (access(path.c_str(), X_OK) != 0) {
    cause = path + " is not executable: " + ErrorText(errno);
    return LUMO_ERROR_BROKER_START;
  }
  // Close-on-exec on both ends: only the broker's end is handed on, by dup2.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    cause = std::string("the system refused a channel: ") + ErrorText(errno);
    return LUMO_ERROR_BROKER_START;
  }
  // The first number after standard input, output and error; the broker learns it from its
  // argument.
  constexpr int kBrokerEnd = 3;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kBrokerEnd);
  // Named strings, because the argument array needs writable text that lives until posix_spawn
  // returns.
  std::string program = path, flag = Channel::kFlag, descriptor = Channel::ArgumentFor(kBrokerEnd);
  char* arguments[] = {program.data(), flag.data(), descriptor.data(), nullptr};
  pid_t id = 0;
  // posix_spawn returns the error number itself, so the cause below is built from `failed` and not
  // from errno.
  const int failed = posix_spawn(&id, path.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closed on success and failure alike: while this process held it, the broker's death would not
  // show as the end of the channel.
  close(ends[1]);
  if (failed != 0) {
    cause = path + " could not be started: " + ErrorText(failed);
    close(ends[0]);
    return LUMO_ERROR_BROKER_START;
  }
  process.id = id;
  channel = std::make_unique<Channel>(ends[0]);
  return LUMO_OK;
}

long ProcessIdOf(const BrokerProcess& process) { return process.id; }

void KillBroker(const BrokerProcess& process) {
  if (process.id > 0) {
    // Still a child of ours until waited for, so the id cannot name another process.
    kill(process.id, SIGKILL);
  }
}

std::string EndBroker(BrokerProcess& process, std::chrono::milliseconds grace) {
  if (process.id <= 0) {
    return "";
  }
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + grace;
  pid_t ended = 0;
  // waitpid has no time limit, so the child is polled about every millisecond. The check comes
  // before the clock, so even a grace of 0 notices a broker that has already ended.
  while ((ended = Reap(process.id, status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
    usleep(1000);
  }
  if (ended == 0) {
    KillBroker(process);
    ended = Reap(process.id, status, 0);
  }
  // A failed wait (the host reaped it, or ignores SIGCHLD) left `status` unset,
  // and the id may already name another process: neither kill nor guess.
  const int error = errno;
  // Cleared once the wait is over, so a later KillBroker cannot signal a process that has since
  // been given the same id.
  process.id = 0;
  if (ended < 0) {
    return "ended in a way this process could not learn (waitpid: " + ErrorText(error) + ")";
  }
  if (WIFEXITED(status)) {
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  // A broker killed after its grace ends up here, with the number of SIGKILL.
  return "was ended by signal " + std::to_string(WTERMSIG(status));
}

#endif

std::string BrokerPath() {
  std::string beside = BrokerBesideLibrary();
#if defined(LUMO_32_BIT_BROKER_FOLDER)
#if defined(_WIN32)
  constexpr char kSeparator = '\\';
  const auto present = [](const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  };
#else
  constexpr char kSeparator = '/';
  // A file that cannot be run counts as absent, so the other folder gets its chance.
  const auto present = [](const std::string& path) { return access(path.c_str(), X_OK) == 0; };
#endif
  // The broker beside the library comes first. Otherwise the folder's name is inserted before the
  // file name: with a folder "x", /opt/a/lumo_media_broker becomes /opt/a/x/lumo_media_broker. If
  // that is absent too, the first path is returned, so StartBroker's message names the usual
  // place.
  if (!beside.empty() && !present(beside)) {
    const std::size_t name = beside.find_last_of("\\/") + 1;
    std::string other = beside.substr(0, name) + LUMO_32_BIT_BROKER_FOLDER + kSeparator + beside.substr(name);
    if (present(other)) {
      return other;
    }
  }
#endif
  return beside;
}

}  // namespace tessaro::lumo::remote::client
