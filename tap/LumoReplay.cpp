// lumo-replay TRANSCRIPT [--report FILE] -- HOST-COMMAND [ARGUMENTS...]
//
// Runs a host against a transcript the tap wrote: the host's engine is the g++
// stand-in in replay mode (ORVO_SIM_REPLAY), which answers every engine call
// with the recorded answer and fires the recorded events at their places. Prints
// the replay's report: every difference between the calls the library made and
// the recorded ones, the first named by its line, then "replay: <n> differences".
// Exits 0 for none, 1 for differences (or a transcript that cannot be replayed),
// 2 when the host could not be run or failed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

int Usage() {
  std::cerr << "usage: lumo-replay TRANSCRIPT [--report FILE] -- HOST-COMMAND [ARGUMENTS...]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    return Usage();
  }
  const std::string transcript = argv[1];
  std::string report;
  int at = 2;
  if (std::strcmp(argv[at], "--report") == 0 && at + 1 < argc) {
    report = argv[at + 1];
    at += 2;
  }
  if (at >= argc || std::strcmp(argv[at], "--") != 0 || at + 1 >= argc) {
    return Usage();
  }
  if (!std::ifstream(transcript)) {
    std::cerr << "lumo-replay: cannot read the transcript " << transcript << "\n";
    return 1;
  }
  if (report.empty()) {
    report = transcript + ".replay-report";
  }
  std::remove(report.c_str());
  // The host's environment: this one's, the replay's two variables in place of any.
  std::vector<std::string> variables = {"ORVO_SIM_REPLAY=" + transcript, "ORVO_SIM_REPLAY_REPORT=" + report};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "ORVO_SIM_REPLAY=", 16) != 0 &&
        std::strncmp(*variable, "ORVO_SIM_REPLAY_REPORT=", 23) != 0) {
      variables.emplace_back(*variable);
    }
  }
  std::vector<char*> environment;
  environment.reserve(variables.size() + 1);
  for (std::string& variable : variables) {
    environment.push_back(variable.data());
  }
  environment.push_back(nullptr);

  pid_t host = 0;
  const int spawned = posix_spawnp(&host, argv[at + 1], nullptr, nullptr, argv + at + 1, environment.data());
  if (spawned != 0) {
    std::cerr << "lumo-replay: cannot run " << argv[at + 1] << ": " << std::generic_category().message(spawned) << "\n";
    return 2;
  }
  int status = 0;
  while (waitpid(host, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream lines(report);
  std::string line;
  std::string last;
  while (std::getline(lines, line)) {
    std::cout << line << "\n";
    last = line;
  }
  if (last.empty()) {
    std::cerr << "lumo-replay: the host wrote no replay report (is its engine the stand-in?)\n";
    return 2;
  }
  if (last != "replay: 0 differences") {
    return 1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "lumo-replay: the host failed (status " << status << ")\n";
    return 2;
  }
  return 0;
}
