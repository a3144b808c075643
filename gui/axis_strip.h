#pragma once

// "Find the axis" in the preview panel: two input numbers, taken half a turn
// apart, from which the rotation axis is measured on a thread of its own.
// Measured, the axis is drawn over the input and, once the user agrees, the
// angle, the centre and the crop corners are filled in; not measured, the
// strip says why. Nothing is taken in: the fields change as if typed.

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "engine/axis_finder.h"
#include "engine/sequence_count.h"
#include "preview/axis_search.h"
#include "preview/crop_overlay.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace projconv {

class AxisService;

class AxisStrip : public QWidget {
  Q_OBJECT

 public:
  // The search as the controls describe it now, its numbers left to the
  // strip; or why none can be made.
  struct Reading {
    AxisRequest request;
    QString problem;  // empty when the request can be made
  };
  using Reader = std::function<Reading()>;
  // Draws the measured axis over the input through its points on the top
  // and bottom rows; nothing clears it.
  using LineShower = std::function<void(const std::optional<std::array<SourcePoint, 2>>& ends)>;
  // Fills the dialog's fields with what was found.
  using Filler = std::function<void(const AxisSettings& found)>;

  AxisStrip(QWidget* parent, QWidget& window, Reader read, LineShower showLine, Filler fill);
  ~AxisStrip() override;

  // The sequence the controls name: "First" becomes its start number and
  // "Opposite" its last input, once counted, unless chosen by hand in the
  // same folder and name format. Nothing changes while they name the
  // sequence already followed.
  void FollowSequence(const std::string& folder, const std::string& format, std::int32_t start);
  // Counts again at the next FollowSequence, as files may have come since.
  void Recount() { sequence_.reset(); }

  // Whether the input the axis was measured on is still the one `request`
  // reads; when not, the line and any answer on its way are dropped.
  void KeepIfSameInput(const AxisRequest& request);

  // Measures the pair the numbers name.
  void Find();
  // Replaces the measurement (FindAxis by default), for the next Find.
  void SetMeasure(AxisMeasure measure);

  bool Searching() const { return searching_; }
  // The strip's height when `width` pixels wide.
  int HeightFor(int width) const;

  QPushButton& findButton() const { return *find_; }
  QSpinBox& firstSpin() const { return *first_; }
  QSpinBox& oppositeSpin() const { return *opposite_; }
  QLabel& caption() const { return *caption_; }

 signals:
  // The caption's text changed, and with it the height the strip needs.
  void captionChanged();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  using SequenceKey = std::tuple<std::string, std::string, std::int32_t>;

  // The widths of the row's controls within `room` pixels, and of all of it
  // with its gaps.
  struct RowWidths {
    int button = 0, firstLabel = 0, spin = 0, oppositeLabel = 0, all = 0;
  };
  RowWidths WidthsFor(int room) const;
  void PlaceChildren();
  void SetCaption(const QString& text);
  void Answer(const AxisAnswer& answer);
  void Offer(const AxisAnswer& answer);
  void Drop();

  QWidget& window_;  // owns the question
  Reader read_;
  LineShower showLine_;
  Filler fill_;
  AxisMeasure measure_;
  QPushButton* find_;
  QSpinBox* first_;
  QSpinBox* opposite_;
  QLabel* firstLabel_;
  QLabel* oppositeLabel_;
  QLabel* caption_;

  std::optional<SequenceKey> sequence_;
  std::uint64_t count_ = 0;        // counts the counts, so that a late one is known
  bool oppositeTyped_ = false;     // the user chose the opposite number
  bool settingNumbers_ = false;    // the strip itself sets them
  std::uint64_t lastRequest_ = 0;  // answers to earlier requests are dropped
  bool searching_ = false;
  std::optional<AxisRequest> measured_;  // what the line shown was measured on
  SequenceCounter counter_;
  std::unique_ptr<AxisService> service_;  // made at the first search
};

}  // namespace projconv
