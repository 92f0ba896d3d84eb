// How the tests write a text: as the stand-in engine writes it in its trace.
#include "simengine/SimControl.h"
#include "tests/support/RecordingListener.h"

namespace lumo_test {

std::string Quoted(const std::string& text) { return simengine::FormatText(text.c_str()); }

}  // namespace lumo_test
