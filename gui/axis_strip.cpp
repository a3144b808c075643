/*
 * A strip of controls for finding the rotation axis: a button, two spin boxes for the pair of
 * input numbers, and a caption that sits beside them or wraps below. When the strip follows a
 * sequence, the first number is set to its start, and a background count of its files sets the
 * opposite number to the last file unless the user has typed one. Find reads the current inputs,
 * submits a request to a lazily made AxisService, and shows progress in the caption. Counts and
 * answers come back from other threads as posted events tagged with serials. Only the newest
 * serial is acted on, so stale results are dropped. A found axis is drawn through showLine_, and a
 * Yes in the offer dialog hands the settings to fill_.
 */
#include "gui/axis_strip.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "form/number_text.h"
#include "preview/axis_overlay.h"
#include "preview/axis_service.h"

namespace projconv {

namespace {

constexpr int kButtonWidth = 120;  // as wide as "Guess the format" under it
// Every child of the top row takes this height, and HeightFor and PlaceChildren both measure the
// caption's wrapped lines below it from here.
constexpr int kRowHeight = 24;
constexpr int kGap = 6;
constexpr int kGroupGap = 12;  // between the button and each labelled number
constexpr int kLabelGap = 4;
constexpr int kSpinWidth = 72;
constexpr int kNarrowestSpin = 52;
// The least room that keeps the caption beside the controls rather than
// under them.
constexpr int kCaptionBeside = 320;

const QString kCaption = QStringLiteral("Find the axis");
const QString kIdleCaption =
    QStringLiteral("Measures the rotation axis from two inputs taken half a turn apart.");

// Each call to registerEventType returns a distinct id, so event() can tell a file count from an
// axis answer. postEvent moves both kinds onto the strip's own thread.
const QEvent::Type kCountedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kAnswerEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// A count or an answer made on another thread, on its way to the strip's.
template <typename Payload>
class Delivered : public QEvent {
 public:
  // The serial is the value of count_ or lastRequest_ when the work was started. The receiver
  // compares it with the current one and ignores anything older.
  Delivered(QEvent::Type type, std::uint64_t serial, Payload payload)
      : QEvent(type), serial_(serial), payload_(std::move(payload)) {}
  std::uint64_t serial() const { return serial_; }
  const Payload& payload() const { return payload_; }

 private:
  std::uint64_t serial_;
  Payload payload_;
};

// Keeps start + files - 1 within int, which is all a QSpinBox holds. For example, a start of
// 2147483000 with 1000 files would overflow and becomes INT_MAX instead.
int ClampedInt(std::int64_t value) {
  return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
}

QString Fixed(double value, int decimals) {
  return QString::number(value, 'f', decimals);
}

// How far the axis leans from the vertical, and which way, as the input is
// displayed: a line whose bottom lies right of its top is turned
// counter-clockwise.
QString Tilt(const AxisLine& line) {
  // Only the magnitude of the slope sets the angle, and the sign sets the direction. A slope of
  // -0.01 gives atan(0.01) ≈ 0.0099997 rad, so the text is "0.573° clockwise". A slope of 0 gets
  // no direction word.
  const double degrees = std::atan(std::abs(line.slope)) * 180.0 / std::numbers::pi;
  const QString way = line.slope > 0   ? QStringLiteral(" counter-clockwise")
                      : line.slope < 0 ? QStringLiteral(" clockwise")
                                       : QString();
  return QString::number(degrees, 'f', 3) + QStringLiteral("\u00B0") + way;
}

QSpinBox* NumberSpin(QWidget* parent, const QString& name, const QString& tip) {
  auto* spin = new QSpinBox(parent);
  // The full int range lets any input number be typed, since nothing here knows how many inputs
  // exist.
  spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  spin->setAccessibleName(name);
  // Screen readers stop at the spin box's edit too.
  spin->findChild<QLineEdit*>()->setAccessibleName(name);
  spin->setToolTip(tip);
  return spin;
}

QLabel* BuddyLabel(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  // Plain text keeps label text from being read as rich text. The buddy lets the label pass focus
  // to its spin box.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

AxisStrip::AxisStrip(QWidget* parent, QWidget& window, Reader read, LineShower showLine,
                     Filler fill)
    : QWidget(parent),
      window_(window),
      read_(std::move(read)),
      showLine_(std::move(showLine)),
      fill_(std::move(fill)),
      measure_(FindAxis),
      find_(new QPushButton(kCaption, this)),
      first_(NumberSpin(this, QStringLiteral("First input of the pair"),
                        QStringLiteral("The input number of one projection of the pair"))),
      opposite_(NumberSpin(
          this, QStringLiteral("Opposite input of the pair"),
          QStringLiteral("The input number of the projection half a turn from the first: the "
                         "last for a 180\u00B0 scan, the one half-way for a 360\u00B0 scan"))),
      firstLabel_(BuddyLabel(this, QStringLiteral("First"), first_)),
      oppositeLabel_(BuddyLabel(this, QStringLiteral("Opposite"), opposite_)),
      caption_(new QLabel(kIdleCaption, this)) {
  // Without this, the button could become the default and be pressed by Enter typed into a spin
  // box.
  find_->setAutoDefault(false);
  find_->setToolTip(QStringLiteral(
      "Measure the tilt and the column of the rotation axis from the two inputs, and offer the "
      "angle, centre and crop corners that put it upright in the middle of the output"));
  caption_->setTextFormat(Qt::PlainText);
  caption_->setWordWrap(true);
  caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  connect(find_, &QPushButton::clicked, this, &AxisStrip::Find);
  // valueChanged also fires for setValue calls made by the code itself. settingNumbers_ marks
  // those calls, so only user edits count as typed.
  connect(opposite_, &QSpinBox::valueChanged, this, [this] {
    if (!settingNumbers_) oppositeTyped_ = true;
  });
}

AxisStrip::~AxisStrip() {
  // The search's thread posts to this object: it ends first, as the
  // counter's does with its member.
  service_.reset();
}

// The labels get 2 px beyond their text advance, and the spin boxes share whatever room is left.
// With a 120 px button and labels of 32 and 58 px, fixed is 242. A room of 400 gives (400-242)/2 =
// 79, clamped to 72, so all is 386. A room of 300 gives 29, raised to 52, so the row then
// overflows the room.
AxisStrip::RowWidths AxisStrip::WidthsFor(int room) const {
  const QFontMetrics metrics = fontMetrics();
  RowWidths w;
  w.button = std::max(kButtonWidth, find_->sizeHint().width());
  w.firstLabel = metrics.horizontalAdvance(firstLabel_->text()) + 2;
  w.oppositeLabel = metrics.horizontalAdvance(oppositeLabel_->text()) + 2;
  const int fixed = w.button + w.firstLabel + w.oppositeLabel + 2 * kGroupGap + 2 * kLabelGap;
  // On a narrow panel the numbers give up room first.
  w.spin = std::clamp((room - fixed) / 2, kNarrowestSpin, kSpinWidth);
  w.all = fixed + 2 * w.spin;
  return w;
}

// PlaceChildren ends its row at all + kGroupGap, so rest here is the same room it gives the
// caption. The caption is beside the row when rest reaches 320; otherwise it sits below a gap of 3
// px at full width, with at least 1 px.
int AxisStrip::HeightFor(int width) const {
  const int rest = width - WidthsFor(width).all - kGroupGap;
  if (rest >= kCaptionBeside) return std::max(kRowHeight, caption_->heightForWidth(rest));
  return kRowHeight + kGap / 2 + std::max(caption_->heightForWidth(width), 1);
}

void AxisStrip::resizeEvent(QResizeEvent*) {
  PlaceChildren();
}

// Continuing the example where all is 386: at a width of 800, x ends at 398 and rest is 402, so
// the caption goes beside the row. At a width of 600, rest is 202, so the caption starts at y 27
// across the whole width.
void AxisStrip::PlaceChildren() {
  int x = 0;
  const auto place = [&x](QWidget* w, int width, int gapAfter) {
    w->setGeometry(x, 0, width, kRowHeight);
    x += width + gapAfter;
  };
  const RowWidths w = WidthsFor(width());
  place(find_, w.button, kGroupGap);
  place(firstLabel_, w.firstLabel, kLabelGap);
  place(first_, w.spin, kGroupGap);
  place(oppositeLabel_, w.oppositeLabel, kLabelGap);
  place(opposite_, w.spin, kGroupGap);
  const int rest = width() - x;
  if (rest >= kCaptionBeside) {
    caption_->setGeometry(x, 0, rest, height());
  } else {
    const int top = kRowHeight + kGap / 2;
    caption_->setGeometry(0, top, width(), height() - top);
  }
}

// New text can need a different number of wrapped lines. captionChanged lets whoever sizes the
// strip ask HeightFor again.
void AxisStrip::SetCaption(const QString& text) {
  caption_->setText(text);
  caption_->setToolTip(text);
  PlaceChildren();
  emit captionChanged();
}

// Returning early for an unchanged key avoids restarting the count and resetting the first number.
void AxisStrip::FollowSequence(const std::string& folder, const std::string& format,
                               std::int32_t start) {
  SequenceKey key{folder, format, start};
  if (sequence_ == key) return;
  // An opposite number chosen by hand stays while the files are the same.
  const bool sameFiles =
      sequence_ && std::get<0>(*sequence_) == folder && std::get<1>(*sequence_) == format;
  if (!sameFiles) oppositeTyped_ = false;
  sequence_ = std::move(key);
  settingNumbers_ = true;
  first_->setValue(start);
  settingNumbers_ = false;
  // Each new count gets a higher serial, so a slower count for an earlier sequence arriving late
  // is ignored in event(). The callback only posts, since the count is delivered from another
  // thread.
  counter_.Start(folder, format, start, [this, serial = ++count_](SequenceCount count) {
    QCoreApplication::postEvent(this, new Delivered(kCountedEvent, serial, count));
  });
}

// A shown measurement stays only while the request names the same inputs. Otherwise the line and
// caption go back to idle.
void AxisStrip::KeepIfSameInput(const AxisRequest& request) {
  if (!measured_ || SameInputs(*measured_, request)) return;
  Drop();
  SetCaption(kIdleCaption);
}

// Raising lastRequest_ makes any answer still in flight stale, so it can no longer set the caption
// or the line.
void AxisStrip::Drop() {
  ++lastRequest_;
  searching_ = false;
  find_->setEnabled(true);
  measured_.reset();
  showLine_(std::nullopt);
}

// The next Find builds a new service with the new measure. If a search was running, its button is
// enabled again through Drop.
void AxisStrip::SetMeasure(AxisMeasure measure) {
  service_.reset();  // a search in progress ends with the old one, unheard
  measure_ = std::move(measure);
  if (!searching_) return;
  Drop();
  SetCaption(kIdleCaption);
}

// Drop runs before the problem check, so a failed read still clears the old line. The lastRequest_
// that Drop leaves is the serial the request is submitted under.
void AxisStrip::Find() {
  Reading reading = read_();
  Drop();
  if (!reading.problem.isEmpty()) {
    SetCaption(reading.problem);
    return;
  }
  AxisRequest request = std::move(reading.request);
  request.first = first_->value();
  request.opposite = opposite_->value();
  if (service_ == nullptr) {
    service_ = std::make_unique<AxisService>(
        [this](std::uint64_t serial, AxisAnswer answer) {
          QCoreApplication::postEvent(this, new Delivered(kAnswerEvent, serial, std::move(answer)));
        },
        measure_);
  }
  // Kept for Answer and Offer, which need its inSizeY, and for KeepIfSameInput.
  measured_ = request;
  searching_ = true;
  find_->setEnabled(false);
  SetCaption(QStringLiteral("Finding the axis on inputs %1 and %2\u2026")
                 .arg(request.first)
                 .arg(request.opposite));
  service_->Submit(lastRequest_, std::move(request));
}

bool AxisStrip::event(QEvent* event) {
  if (event->type() == kCountedEvent) {
    // Only the count of the sequence followed now, and only while the user
    // has not chosen the opposite number.
    const auto* counted = static_cast<Delivered<SequenceCount>*>(event);
    if (counted->serial() == count_ && !oppositeTyped_ && sequence_) {
      // At least one file, so the opposite number is never below the first. A start of 0 with 360
      // files sets 359.
      const std::int64_t files = std::max<std::int64_t>(counted->payload().files, 1);
      settingNumbers_ = true;
      opposite_->setValue(ClampedInt(std::get<2>(*sequence_) + files - 1));
      settingNumbers_ = false;
    }
    return true;
  }
  if (event->type() == kAnswerEvent) {
    const auto* delivered = static_cast<Delivered<AxisAnswer>*>(event);
    // Checking searching_ as well as the serial means an answer that arrives after Drop or
    // SetMeasure is ignored.
    if (delivered->serial() == lastRequest_ && searching_) {
      searching_ = false;
      find_->setEnabled(true);
      Answer(delivered->payload());
    }
    return true;
  }
  return QWidget::event(event);
}

void AxisStrip::Answer(const AxisAnswer& answer) {
  if (!answer.found) {
    SetCaption(QString::fromStdString(answer.why));
    return;
  }
  const AxisLine& line = answer.found->line;
  // The line is shown before the caption changes, and it stays when the offer is declined.
  showLine_(AxisEnds(line, measured_->parameters.inSizeY));
  SetCaption(QStringLiteral("Inputs %1 and %2: axis tilted %3, at column %4 on row %5; "
                            "residual %6")
                 .arg(answer.first)
                 .arg(answer.opposite)
                 .arg(Tilt(line), Fixed(line.column, 2), Fixed(line.row, 0),
                      QString::number(line.residual, 'g', 3)));
  // Closed since, the panel asks nothing: its caption and line wait for it.
  if (isVisible()) Offer(answer);
}

// The modal box is parented to the main window. fill_ receives the settings only on Yes, and the
// angle is shown as FloatToText of the float it becomes.
void AxisStrip::Offer(const AxisAnswer& answer) {
  const AxisSettings& s = *answer.found;
  const AxisLine& line = s.line;
  // The message quotes ends[0].x as the top row's column and ends[1].x as the bottom row's.
  const auto ends = AxisEnds(line, measured_->parameters.inSizeY);
  const QString measured =
      QStringLiteral(
          "Inputs %1 and %2 are mirror images about an axis tilted %3 from the "
          "vertical (residual %4). It crosses column %5 on the top row, %6 on row %7 "
          "and %8 on the bottom row.")
          .arg(answer.first)
          .arg(answer.opposite)
          .arg(Tilt(line), QString::number(line.residual, 'g', 3), Fixed(ends[0].x, 2),
               Fixed(line.column, 2), Fixed(line.row, 0), Fixed(ends[1].x, 2));
  const QString values =
      QStringLiteral("Angle: %1\nCentre of rotation: %2, %3\nCrop corners: %4, %5 to %6, %7")
          .arg(QString::fromStdString(FloatToText(static_cast<float>(s.angle))))
          .arg(s.rotCentreX)
          .arg(s.rotCentreY)
          .arg(s.cropLeft)
          .arg(s.cropTop)
          .arg(s.cropRight)
          .arg(s.cropBottom);
  QMessageBox box(QMessageBox::Question, kCaption,
                  measured +
                      QStringLiteral("\n\nFill in the angle, the centre of rotation and "
                                     "the crop corners with these values?\n\n") +
                      values,
                  QMessageBox::Yes | QMessageBox::No, &window_);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  if (box.exec() == QMessageBox::Yes) fill_(s);
}

}  // namespace projconv
