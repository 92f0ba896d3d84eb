// A failure inside the broker comes back with the broker's own detail, as the
// in-process library words it, after the status the broker answered; a call
// that succeeds afterwards leaves it. A detail too long for an answer is cut,
// and the session goes on.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "capi/lumo_media_c.h"
#include "remote/testkit/SimControlRemote.h"

namespace {

struct Case {
  const char* name;
  std::function<lumo_status(lumo_media*)> call;
  lumo_status expected;
  const char* detail;  // how the detail begins, after "the broker answered <status>: "
};

lumo_status NoEngine(lumo_media* media) {
  simc_set_null_create(1);
  const lumo_status status = lumo_init(media, "logs", -1, 1);
  simc_set_null_create(0);
  return status;
}

lumo_status RefusedLogFolder(lumo_media* media) {
  simc_set_result("SetLogDirPath", -3);
  return lumo_init(media, "no/such", -1, 1);
}

lumo_status NullUserOfLength(lumo_media* media) {
  static int view;
  return lumo_set_remote_view(media, nullptr, 3, &view);
}

lumo_status UserLengthMinusTwo(lumo_media* media) {
  std::int32_t result = 0;
  return lumo_show_remote_video(media, "user", -2, &result);
}

// The status's name: its text up to the colon.
std::string Name(lumo_status status) {
  const std::string text = lumo_status_text(status);
  return text.substr(0, text.find(':'));
}

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

class BrokerDetailTest : public testing::TestWithParam<Case> {};

TEST_P(BrokerDetailTest, IsTheBrokersOwnAfterTheStatusItAnswered) {
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  simc_reset();
  lumo_uninit(media);
  ASSERT_EQ(GetParam().call(media), GetParam().expected);
  const std::string detail = lumo_last_error_detail();
  std::printf("%s\n", detail.c_str());
  const std::string begins = "the broker answered " + Name(GetParam().expected) + ": " + GetParam().detail;
  EXPECT_EQ(detail.compare(0, begins.size(), begins), 0) << detail;
  std::int32_t level = 0;
  EXPECT_EQ(lumo_get_recording_level(media, &level), LUMO_OK);
  EXPECT_EQ(lumo_last_error_detail(), detail);
  simc_reset();
}

INSTANTIATE_TEST_SUITE_P(
    BrokerFailures, BrokerDetailTest,
    testing::Values(
        Case{"NoEngine", NoEngine, LUMO_ERROR_NO_ENGINE,
             "lumo_init: OrvoEngine::Create gave no engine (engine library "},
        Case{"RefusedLogFolder", RefusedLogFolder, LUMO_ERROR_LOG_FOLDER,
             "lumo_init: the engine refused the log folder \"no/such\" (SetLogDirPath answered -3) (engine library "},
        Case{"NullTextOfLength", NullUserOfLength, LUMO_ERROR_NULL_ARGUMENT,
             "a text is NULL with length 3; pass the text, or NULL with length 0 for the empty text"},
        Case{"TextLengthMinusTwo", UserLengthMinusTwo, LUMO_ERROR_LENGTH,
             "a text's length is -2; pass its length in bytes, or -1 for a text that ends at its first NUL"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// In process the detail quotes the whole folder; an answer carries at most 8 KiB
// of it, cut at a character's start, with the whole size noted.
TEST(BrokerDetailLimitTest, ALongDetailIsCutAndTheSessionGoesOn) {
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  simc_reset();
  lumo_uninit(media);
  const std::int32_t broker = simc_broker_process_id();
  // Two-byte characters, so that a cut at a byte count would split one.
  std::string folder;
  for (int i = 0; i < 100000; ++i) {
    folder += "\xc3\xa9";
  }
  simc_set_result("SetLogDirPath", -3);
  ASSERT_EQ(lumo_init(media, folder.c_str(), -1, 1), LUMO_ERROR_LOG_FOLDER);
  const std::string detail = lumo_last_error_detail();
  EXPECT_LE(detail.size(), std::strlen("the broker answered LUMO_ERROR_LOG_FOLDER: ") + 8192);
  const std::string begins =
      "the broker answered LUMO_ERROR_LOG_FOLDER: lumo_init: the engine refused the log folder \"";
  EXPECT_EQ(detail.compare(0, begins.size(), begins), 0) << detail.substr(0, 200);
  const std::size_t note = detail.find(" [cut; ");
  ASSERT_NE(note, std::string::npos);
  // " [cut; <the in-process detail's size> bytes in all]", at the very end.
  const std::string ending = " bytes in all]";
  ASSERT_GE(detail.size(), note + ending.size());
  EXPECT_EQ(detail.compare(detail.size() - ending.size(), ending.size(), ending), 0) << detail.substr(note);
  EXPECT_GT(std::stoul(detail.substr(note + 7)), folder.size() + begins.size());
  // Whole characters before the note.
  EXPECT_EQ((note - begins.size()) % 2, 0U);
  std::int32_t level = 0;
  EXPECT_EQ(lumo_get_recording_level(media, &level), LUMO_OK);
  EXPECT_EQ(simc_broker_process_id(), broker);
  simc_reset();
}

}  // namespace
