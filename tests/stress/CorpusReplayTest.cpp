// The fuzz targets' corpora (fuzz/corpus), replayed through the same checks on
// every build and under every preset, so that each input found once stays a test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/Checks.h"

namespace lumo_test {
namespace {

struct Corpus {
  const char* name;
  std::vector<std::string> (*check)(const std::uint8_t* data, std::size_t size);
};

void PrintTo(const Corpus& corpus, std::ostream* out) { *out << corpus.name; }

std::vector<std::uint8_t> Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplayTest : public ::testing::TestWithParam<Corpus> {};

TEST_P(CorpusReplayTest, EveryInputPassesItsChecks) {
  const std::filesystem::path folder = std::filesystem::path(LUMO_FUZZ_CORPUS_DIR) / GetParam().name;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no corpus in " << folder;
  for (const std::filesystem::path& file : files) {
    const std::vector<std::uint8_t> input = Contents(file);
    EXPECT_THAT(GetParam().check(input.data(), input.size()), ::testing::IsEmpty()) << file.filename();
  }
  // The empty input, and one too short for a whole step.
  const std::uint8_t one[] = {0};
  EXPECT_THAT(GetParam().check(one, 0), ::testing::IsEmpty());
  EXPECT_THAT(GetParam().check(one, 1), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Corpora, CorpusReplayTest,
                         ::testing::Values(Corpus{"relays", lumo_fuzz::CheckRelayInput},
                                           Corpus{"host_operations", lumo_fuzz::CheckHostSequence}),
                         [](const ::testing::TestParamInfo<Corpus>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumo_test
