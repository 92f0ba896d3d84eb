/*
 * Forwards one test-kit operation to the broker of the latest session, opening a session first
 * when there is none. The caller's texts become TextArguments, the call waits for an answer or a
 * failure, and the answer's first text goes into the caller's buffer. A lost session, a missing
 * answer and an exception all end as -1.
 */
#include "remote/client/TestkitLink.h"

#include <optional>
#include <vector>

#include "remote/client/Session.h"

using tessaro::lumo::remote::Message;
using tessaro::lumo::remote::Operation;
using tessaro::lumo::remote::TextArgument;
using tessaro::lumo::remote::client::Session;

extern "C" int32_t lumo_remote_testkit_call(uint16_t code, const int64_t* ints, int32_t int_count,
                                            const lumo_text* texts, int32_t text_count, char* buffer,
                                            int32_t capacity) {
  try {
    // The stand-in is there before the host's first instance, as in process.
    Session* session = Session::Latest();
    if (session == nullptr && Session::Open(session) != LUMO_OK) {
      return -1;
    }
    // A lost session is not replaced here: Open runs only when Latest gives none.
    if (session->Lost() != LUMO_OK) {
      return -1;
    }
    std::vector<TextArgument> arguments;
    arguments.reserve(static_cast<std::size_t>(text_count > 0 ? text_count : 0));
    for (int32_t i = 0; i < text_count; ++i) {
      arguments.push_back(TextArgument::FromCaller(texts[i].data, texts[i].length));
    }
    lumo_status failure = LUMO_OK;
    const std::optional<Message> answer =
        session->Call(failure, static_cast<Operation>(code), std::vector<int64_t>(ints, ints + int_count), arguments);
    if (!answer) {
      return -1;
    }
    if (!answer->texts.empty() && buffer != nullptr && capacity > 0) {
      const std::string& text = answer->texts[0].bytes;
      // Strictly less, to keep room for the NUL: with capacity 5, 4 bytes fit, while 5 bytes give
      // an empty string and not a cut one.
      const bool fits = text.size() < static_cast<std::size_t>(capacity);
      text.copy(buffer, fits ? text.size() : 0);
      buffer[fits ? text.size() : 0] = '\0';
    }
    return answer->status;
  } catch (...) {
    return -1;
  }
}
