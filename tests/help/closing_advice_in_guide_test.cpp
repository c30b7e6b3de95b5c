// The error guide gives the same advice as the window's closing line and the command line's
// last line: every row of the procedures' closing advice table stands in it word for word, in
// both front ends' words, and so does the bench checklist.
#include "link/BenchChecklist.h"
#include "update/ClosingAdvice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

// What a reader sees of a page: tags dropped, entities read, white space collapsed.
std::string PageText(const std::string& path) {
  std::ifstream file(path);
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  text = std::regex_replace(text, std::regex("<[^>]*>"), "");
  for (const auto& [entity, character] : {std::pair<const char*, const char*>{"&nbsp;", " "},
                                          {"&quot;", "\""},
                                          {"&lt;", "<"},
                                          {"&gt;", ">"},
                                          {"&amp;", "&"}})
    text = std::regex_replace(text, std::regex(entity), character);
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

std::string Collapsed(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

TEST(ErrorGuide, GivesTheClosingAdviceOfEveryCondition) {
  const std::string guide = PageText(HELP_PAGES_DIR "/errors.html");
  ASSERT_FALSE(guide.empty());
  EXPECT_NE(guide.find(kUpdateFailed), std::string::npos);
  for (const ConditionAdvice& row : ClosingAdviceTable()) {
    for (const char* words : {row.advice, row.windowAdvice}) {
      SCOPED_TRACE(words);
      // The values to restore follow the advice; the guide shows an example of them.
      std::string advice = Collapsed(words);
      while (!advice.empty() && advice.back() == ' ') advice.pop_back();
      EXPECT_NE(guide.find(advice), std::string::npos);
    }
  }
}

// What the window and the command line tell a technician to check on the bench stands in the
// guide word for word: every heading and every check.
TEST(ErrorGuide, GivesTheBenchChecklistOfEveryFailure) {
  const std::string guide = PageText(HELP_PAGES_DIR "/errors.html");
  for (const BenchChecklistRow& row : BenchChecklistTable()) {
    SCOPED_TRACE(row.heading);
    EXPECT_NE(guide.find(row.heading), std::string::npos);
  }
  for (const char* check : BenchChecks()) {
    SCOPED_TRACE(check);
    EXPECT_NE(guide.find(check), std::string::npos);
  }
}

}  // namespace
