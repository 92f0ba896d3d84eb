// How the recording listener writes texts (tests/support/ManagerFixture.h) in this
// suite, which has no g++ stand-in engine to format them: in double quotes, as
// the session's plain texts are.
#include <string>

namespace lumo_test {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace lumo_test
