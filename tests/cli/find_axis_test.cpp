// projconv-batch --find-axis on pairs it gives no axis for: no line, and the
// status that says why (a measured pair is run in tests/python). The rows
// that read the pair wait for the engine's axis finder to replace its
// placeholder, which measures no pair and reads no file.

#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "tests/cli/batch_process.h"
#include "tests/settings/qt_printing.h"

namespace projconv {

namespace {

TEST(FindAxis, APairWithoutAnAxisPrintsNoLine) {
  const struct {
    const char* what;
    QStringList options;
    int exitCode;
    const char* errors;  // a part of standard error
  } cases[] = {
      {"a blank pair", {"--find-axis", "5,6"}, kExitNotMeasured, "Error: "},
      {"a missing input", {"--find-axis", "0,9"}, kExitRefused, "raw.0009"},
      {"a short input", {"--find-axis", "0,7"}, kExitRefused, "raw.0007"},
  };
  const BatchSandbox sandbox;
  for (const char* name : {"in/raw.0005", "in/raw.0006"})
    sandbox.WriteFile(name, QByteArray(128, 9));
  sandbox.WriteFile("in/raw.0007", QByteArray(127, 9));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BatchSandbox::Run run = sandbox.RunBatch(sandbox.GoodOptions() + c.options);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(c.errors)) << run.errors.toStdString();
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(sandbox.OutputFiles(), QStringList{});
  }
}

}  // namespace

}  // namespace projconv
