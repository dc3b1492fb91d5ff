// softtoken-cli report.

#include <gtest/gtest.h>

#include "tests/cli/cli_home.h"
#include "tests/support/demo_server.h"

namespace talvane::test {
namespace {

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

std::string report(const CliHome& home) {
  const Ended ended = home.run({"report"});
  expectSuccess(ended);
  return ended.out;
}

TEST(Report, TellsWhatTheHelpDeskAsks) {
  CliHome home;
  home.setSettings("AllowManual=true\nEnrolURL=https://ada:open@127.0.0.1:1/\nColour=blue\n");
  home.environment.push_back("XDG_CURRENT_DESKTOP=XFCE");
  home.add("A");
  const std::string text = report(home);
  for (const char* part :
       {"softtoken-cli           0.", "system ", "kernel ", "keychain            vault at ",
        "tokens              1 readable", "AllowManual             file     true",
        "Debug                   default  false", "XDG_CURRENT_DESKTOP     XFCE",
        "desktop program         not running", "time zone ", "set by the network ",
        ":3: Unknown key \"Colour\"", "EnrolURL                file     https://127.0.0.1:1/"}) {
    EXPECT_TRUE(has(text, part)) << part << "\n" << text;
  }
  EXPECT_FALSE(has(text, "open@")) << "nobody's password";
}

TEST(Report, IsWrittenToAFile) {
  const CliHome home;
  const Ended ended = home.run({"report", "--output", home.path("report.txt")});
  expectSuccess(ended);
  EXPECT_EQ(ended.out, "");
  EXPECT_TRUE(has(readFile(home.path("report.txt")), "report for the help desk"));
  EXPECT_EQ(modeOf(home.path("report.txt")), 0600);
  expectFailure(home.run({"report", "--output", home.path("none/report.txt")}), 1,
                "Cannot write " + home.path("none/report.txt"));
}

TEST(Report, IsMadeWithoutAKeychainToo) {
  CliHome home;
  home.keychain = "secret-service";
  EXPECT_TRUE(has(report(home), "!! keychain"));
}

TEST(Report, HoldsNoSecretOfItsHome) {
  const TemporaryFolder folder;
  const DemoServer server(folder);
  CliHome home;
  // A trace lies there, and secrets stand where they do not belong.
  home.setSettings(std::string("Debug=true\nAllowHTTP=true\nAllowManual=true\nRollupSteps=") +
                   seed_16 + "\nStrPasscode=" + other_seed_16 + "\n" + seed_13 + "=1\n");
  home.add("Work mail", seed_16);
  home.add("Home", other_seed_16, 60);
  home.add("Thirteen", seed_13);
  const std::string pin = "9427";
  const Ended enrolled =
      home.run({"enrol", server.http()}, "lea\n" + pin + "\n1\nfidelio\n2\nazure\n");
  ASSERT_EQ(enrolled.exit_code, 0) << enrolled.err;
  home.plantForeign("Elsewhere", 4);
  const std::string trace = readFile(home.traceFile());
  ASSERT_TRUE(has(trace, seed_16)) << "else the test shows nothing";
  ASSERT_TRUE(has(trace, pin));

  // Passcodes of the steps around, before and after.
  Strings secrets = {seed_16, other_seed_16, seed_13,    pin,       "fidelio",
                     "azure", "Work mail",   "Thirteen", "Demo lea"};
  const auto addPasscodes = [&] {
    for (const char* token : {"0", "1", "2", "3"}) {
      for (const Strings& line : {Strings{"code", token}, Strings{"code", "--next", token}}) {
        const Ended ended = home.run(line);
        expectSuccess(ended);
        secrets.push_back(ended.out.substr(0, 6));
      }
    }
  };
  addPasscodes();
  const std::string text = report(home);
  addPasscodes();
  for (const std::string& secret : secrets) EXPECT_FALSE(has(text, secret)) << secret << text;
  const std::string machine = readFile("/etc/machine-id");
  if (machine.size() > 8) {
    EXPECT_FALSE(has(text, machine.substr(0, machine.find('\n'))));
  }
  EXPECT_TRUE(has(text, "(removed)"));
  EXPECT_TRUE(has(text, "Slot 4 does not load")) << text;
}

}  // namespace
}  // namespace talvane::test
