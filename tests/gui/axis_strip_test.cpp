// "Find the axis" in the preview panel: the pair it offers, what it says
// when nothing is measured, and the fields filled only with the user's
// consent.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "form/control_ids.h"
#include "gui/axis_strip.h"
#include "gui/flat_field_box.h"
#include "gui/image_pane.h"
#include "gui/preview_panel.h"
#include "tests/gui/batch_test_support.h"
#include "tests/gui/dialog_test_support.h"
#include "tests/support/raw_batch.h"

namespace projconv {

namespace {

using namespace batch_test;

// Upper bound in milliseconds for each polled condition; qWaitFor returns as soon as the condition
// holds.
constexpr int kWaitMs = 20000;

// Blank inputs raw.0003 .. raw.0009, 40 x 30 16-bit samples: a pair that
// supports no measurement.
class AxisStripTest : public testing::Test {
 protected:
  AxisStripTest() {
    dialog.SetCloseWait(std::chrono::milliseconds(0));
    ConverterValues& v = dialog.values();
    // A raw batch of 40 x 30 inputs that reads from the temporary "in" folder and writes to "out".
    test_support::FillRawBatch(v, folder.In(), folder.Out(), 40, 30);
    v.startNumber = 3;
    // Each file is 2400 zero bytes, 40 x 30 samples of 2 bytes each, for inputs 3 to 9. The
    // default pair is therefore the start number and the last file, 9.
    for (int k = 3; k <= 9; ++k) WriteFile(Input(k), Bytes(40 * 30 * 2, 0));
    dialog.show();
    Panel().SetOpen(true);
  }

  std::string Input(int number) const {
    char name[32];
    // Zero-padded to four digits, so 12 gives "/raw.0012".
    std::snprintf(name, sizeof name, "/raw.%04d", number);
    return folder.In() + name;
  }
  PreviewPanel& Panel() { return dialog.previewPanel(); }
  AxisStrip& Strip() { return Panel().axisStrip(); }
  QString Shown(int id) const { return EditOf(dialog, id)->text(); }
  // Polls instead of checking once, because the spin boxes may be filled after Refresh() returns.
  bool Numbers(int first, int opposite) {
    return QTest::qWaitFor(
        [&] {
          return Strip().firstSpin().value() == first && Strip().oppositeSpin().value() == opposite;
        },
        kWaitMs);
  }
  // Presses the button and waits for the answer (and the question it asks).
  bool Find() {
    QTest::mouseClick(&Strip().findButton(), Qt::LeftButton);
    // Returns false if the search is still running after kWaitMs.
    return QTest::qWaitFor([&] { return !Strip().Searching(); }, kWaitMs);
  }

  BatchFolder folder;
  ConverterDialog dialog;
  // Texts of the questions answered through AnswerNextQuestion.
  QStringList asked;
};

TEST_F(AxisStripTest, OffersTheStartNumberAndTheLastInput) {
  ASSERT_TRUE(Numbers(3, 9));
  TypeInto(dialog, kIdcStartNumberEdit, "5");
  Panel().Refresh();
  // A new start number moves the first number; the opposite stays at the last input, 9.
  ASSERT_TRUE(Numbers(5, 9));
  // An opposite number chosen by hand stays while the files are the same.
  Strip().oppositeSpin().setValue(7);
  TypeInto(dialog, kIdcStartNumberEdit, "4");
  Panel().Refresh();
  ASSERT_TRUE(Numbers(4, 7));
  QTest::qWait(100);  // the count of the new sequence has come by now
  EXPECT_EQ(Strip().oppositeSpin().value(), 7);
  // Other files: other defaults.
  WriteFile(folder.In() + "/scan_4", Bytes(40 * 30 * 2, 0));
  // Only scan_4 matches the new pattern, so the last input is 4 as well.
  TypeInto(dialog, kIdcInFormatEdit, "scan_%d");
  Panel().Refresh();
  EXPECT_TRUE(Numbers(4, 4));
}

TEST_F(AxisStripTest, SaysWhyNothingWasMeasuredAndChangesNothing) {
  ASSERT_TRUE(Numbers(3, 9));
  // Each case is refused: blank inputs give no measurement, input 12 does not exist, the flat
  // pattern names a missing flat_0, and "3 0" is not a whole-number height.
  const struct {
    int opposite;
    const char* typedHeight;
    const char* flat;  // the flat field's files; empty for none
    QString why;       // the caption starts with it, or holds it
  } cases[] = {
      {9, "30", "", "No axis from inputs 3 and 9: "},
      {12, "30", "", QString::fromStdString("No input file " + Input(12))},
      {9, "30", "flat_%d", QString::fromStdString(folder.In() + "/flat_0")},
      {9, "3 0", "", "Input height: Please enter a whole number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why.toStdString());
    Strip().oppositeSpin().setValue(c.opposite);
    TypeInto(dialog, kIdcInSizeYEdit, c.typedHeight);
    CorrectionParameters correction;
    // An empty pattern leaves the correction without a flat field.
    correction.flat = {c.flat, 0, 1};
    dialog.flatFieldBox().SetCorrection(correction);
    ASSERT_TRUE(Find());
    const QString caption = Strip().caption().text();
    EXPECT_TRUE(caption.contains(c.why)) << caption.toStdString();
    EXPECT_FALSE(caption.endsWith(": ")) << "a reason follows";
    // After a refusal no axis line is drawn, no box stays open, the angle keeps 0, and the button
    // is usable again for the next case.
    EXPECT_FALSE(Panel().inputPane().axisLine().has_value());
    EXPECT_EQ(OpenBox(dialog), nullptr);
    EXPECT_EQ(Shown(kIdcAngleEdit), "0");
    EXPECT_TRUE(Strip().findButton().isEnabled());
  }
}

TEST_F(AxisStripTest, FillsTheFieldsOnlyWithConsent) {
  ASSERT_TRUE(Numbers(3, 9));
  AxisSettings found;
  // An axis through column 20.25 at row 15, leaning 0.01 columns per row, with residual 0.125. It
  // reaches 20.25 - 15 * 0.01 = 20.1 at row 0 and 20.25 + 14 * 0.01 = 20.39 at row 29, the ends
  // checked below.
  found.line = {20.25, 15.0, 0.01, 0.125};
  found.angle = -0.5729;
  found.rotCentreX = 20, found.rotCentreY = 15;
  found.cropLeft = 4, found.cropTop = 0, found.cropRight = 36, found.cropBottom = 30;
  struct Call {
    std::int64_t first = 0, opposite = 0;
    std::int32_t width = 0;
    const FlatField* flat = nullptr;
  } call;
  // Replaces the real measurement with one that records its arguments and returns the settings
  // above with no refusal.
  Strip().SetMeasure([&](const ConversionParameters& p, std::int64_t first, std::int64_t opposite,
                         const FlatField* flat, AxisSettings& out) {
    call = {first, opposite, p.inSizeX, flat};
    out = found;
    return std::optional<Refusal>();
  });
  // A flat file of the inputs' size, for the case that sets a flat field.
  WriteFile(folder.In() + "/flat", Bytes(40 * 30 * 2, 1));
  const struct {
    QMessageBox::StandardButton answer;
    bool withFlat;
  } cases[] = {{QMessageBox::No, true}, {QMessageBox::Yes, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withFlat);
    CorrectionParameters correction;
    if (c.withFlat) correction.flat = {"flat", 0, -1};
    dialog.flatFieldBox().SetCorrection(correction);
    Strip().oppositeSpin().setValue(8);
    asked.clear();
    // Answers the question asked after measuring: No in the first case, Yes in the second.
    AnswerNextQuestion(dialog, c.answer, asked);
    ASSERT_TRUE(Find());
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, kWaitMs));
    // The measurement received first number 3, the chosen opposite 8, width 40, and a flat field
    // only when one was set.
    EXPECT_EQ(call.first, 3);
    EXPECT_EQ(call.opposite, 8);
    EXPECT_EQ(call.width, 40);
    EXPECT_EQ(call.flat != nullptr, c.withFlat);
    EXPECT_TRUE(asked.front().endsWith(
        "Angle: -0.5729\nCentre of rotation: 20, 15\nCrop corners: 4, 0 to 36, 30"))
        << asked.front().toStdString();
    EXPECT_TRUE(asked.front().contains("residual 0.125")) << asked.front().toStdString();

    // The line runs through the axis at the top and bottom rows.
    const auto ends = Panel().inputPane().axisLine();
    ASSERT_TRUE(ends.has_value());
    EXPECT_DOUBLE_EQ((*ends)[0].x, 20.1);
    EXPECT_DOUBLE_EQ((*ends)[1].x, 20.39);
    EXPECT_EQ((*ends)[1].y, 29.0);

    // Only Yes copies the settings into the fields; with No they keep 0, and the right crop keeps
    // 40, the input width.
    const bool yes = c.answer == QMessageBox::Yes;
    EXPECT_EQ(Shown(kIdcAngleEdit), yes ? "-0.5729" : "0");
    EXPECT_EQ(Shown(kIdcRotCentreXEdit), yes ? "20" : "0");
    EXPECT_EQ(Shown(kIdcCropLeftEdit), yes ? "4" : "0");
    EXPECT_EQ(Shown(kIdcCropRightEdit), yes ? "36" : "40");
  }
}

}  // namespace

}  // namespace projconv
