#include "remote/client/BrokerProcess.h"

#include <string>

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
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&BrokerBesideLibrary), &self);
  std::string path(MAX_PATH, '\0');
  const DWORD length = GetModuleFileNameA(self, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path.substr(0, path.find_last_of("\\/") + 1) + "lumo_media_broker.exe";
}

lumo_status StartBroker(const std::string& path, BrokerProcess& process, std::unique_ptr<Channel>& channel) {
  // Two anonymous pipes. Only the broker's ends become inheritable, just before
  // the broker starts, and only they are handed to it (an explicit handle list);
  // the client's ends never are, so the broker reads the end of its channel
  // once the client's process is gone.
  HANDLE toBrokerRead = nullptr, toBrokerWrite = nullptr, fromBrokerRead = nullptr, fromBrokerWrite = nullptr;
  if (!CreatePipe(&toBrokerRead, &toBrokerWrite, nullptr, 0)) {
    return LUMO_ERROR_BROKER_START;
  }
  if (!CreatePipe(&fromBrokerRead, &fromBrokerWrite, nullptr, 0)) {
    CloseHandle(toBrokerRead);
    CloseHandle(toBrokerWrite);
    return LUMO_ERROR_BROKER_START;
  }
  HANDLE handed[2] = {toBrokerRead, fromBrokerWrite};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string attributes(size, '\0');
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  bool started =
      SetHandleInformation(toBrokerRead, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) &&
      SetHandleInformation(fromBrokerWrite, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) &&
      InitializeProcThreadAttributeList(list, 1, 0, &size) &&
      UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handed, sizeof handed, nullptr, nullptr);
  std::string command = "\"" + path + "\" --channel " + std::to_string(reinterpret_cast<std::uintptr_t>(toBrokerRead)) +
                        "," + std::to_string(reinterpret_cast<std::uintptr_t>(fromBrokerWrite));
  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = list;
  PROCESS_INFORMATION info{};
  started = started && CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE,
                                      EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                                      &startup.StartupInfo, &info);
  if (list != nullptr && size > 0) {
    DeleteProcThreadAttributeList(list);
  }
  CloseHandle(toBrokerRead);
  CloseHandle(fromBrokerWrite);
  if (!started) {
    CloseHandle(toBrokerWrite);
    CloseHandle(fromBrokerRead);
    return LUMO_ERROR_BROKER_START;
  }
  CloseHandle(info.hThread);
  process.process = info.hProcess;
  channel = std::make_unique<Channel>(fromBrokerRead, toBrokerWrite);
  return LUMO_OK;
}

void KillBroker(const BrokerProcess& process) {
  if (process.process != nullptr) {
    TerminateProcess(process.process, 1);
  }
}

void EndBroker(BrokerProcess& process) {
  if (process.process != nullptr) {
    KillBroker(process);
    WaitForSingleObject(process.process, INFINITE);
    CloseHandle(process.process);
    process.process = nullptr;
  }
}

#else

std::string BrokerBesideLibrary() {
  // Never a bare name: posix_spawn would take it from the working folder.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&BrokerBesideLibrary), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  const std::string library = info.dli_fname;
  const std::size_t slash = library.find_last_of('/');
  return slash == std::string::npos ? std::string() : library.substr(0, slash + 1) + "lumo_media_broker";
}

lumo_status StartBroker(const std::string& path, BrokerProcess& process, std::unique_ptr<Channel>& channel) {
  if (access(path.c_str(), X_OK) != 0) {
    return LUMO_ERROR_BROKER_START;
  }
  // Close-on-exec on both ends: only the broker's end is handed on, by dup2.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return LUMO_ERROR_BROKER_START;
  }
  constexpr int kBrokerEnd = 3;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kBrokerEnd);
  std::string program = path, flag = "--channel", descriptor = std::to_string(kBrokerEnd);
  char* arguments[] = {program.data(), flag.data(), descriptor.data(), nullptr};
  pid_t id = 0;
  const int failed = posix_spawn(&id, path.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failed != 0) {
    close(ends[0]);
    return LUMO_ERROR_BROKER_START;
  }
  process.id = id;
  channel = std::make_unique<Channel>(ends[0]);
  return LUMO_OK;
}

void KillBroker(const BrokerProcess& process) {
  if (process.id > 0) {
    // Still a child of ours until waited for, so the id cannot name another process.
    kill(process.id, SIGKILL);
  }
}

void EndBroker(BrokerProcess& process) {
  if (process.id > 0) {
    KillBroker(process);
    while (waitpid(process.id, nullptr, 0) < 0 && errno == EINTR) {
    }
    process.id = 0;
  }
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
  const auto present = [](const std::string& path) { return access(path.c_str(), X_OK) == 0; };
#endif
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
