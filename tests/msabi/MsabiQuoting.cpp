// How the recording listener writes texts (tests/support/RecordingListener.h) in
// this suite, which has no g++ stand-in engine to format them (tests/support/Quoting.cpp):
// in double quotes, as the session's plain texts are.
#include "tests/support/RecordingListener.h"

namespace lumo_test {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace lumo_test
