/*
 * Implements the shared batch test helpers: a temporary folder with four subfolders, whole-file
 * reads and writes, seeded byte generators, and a reporter that records the engine's output into
 * an EngineRun. It also holds a named-pipe gate and dialog helpers that poll the event loop for
 * visible message boxes. The gate's feeder thread first waits until the worker has the pipe open,
 * then waits on let_ until Let() or the destructor sets delay_, then writes the bytes and closes
 * the pipe. delay_ is shared with the test thread under mutex_, and the destructor always sets it
 * so the feeder can be joined.
 */
#include "tests/gui/batch_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/batch_reporter.h"

namespace projconv {

namespace batch_test {

namespace {

// Upper bound, 10 s, for the gate's wait for a worker and for every dialog wait below.
constexpr int kTimeoutMs = 10000;

// Keeps a reference to the EngineRun, so that run must outlive the reporter, as it does inside
// RunEngine.
class RecordingReporter : public BatchReporter {
 public:
  explicit RecordingReporter(EngineRun& run) : run_(run) {}
  void ShowMessage(const std::string& text, const std::string& caption) override {
    // Stored as "caption: text", so caption "Error" and text "x" become "Error: x".
    run_.messages.push_back(caption + ": " + text);
  }
  void PostProgress(std::int32_t fileNumber) override { run_.progress.push_back(fileNumber); }

 private:
  EngineRun& run_;
};

}  // namespace

BatchFolder::BatchFolder() {
  QDir root(dir_.path());
  // These are the folders that In(), Out(), RefIn() and RefOut() point into.
  for (const char* name : {"in", "out", "refin", "refout"}) root.mkdir(name);
}

std::string BatchFolder::Path(const std::string& name) const {
  return QDir(dir_.path()).filePath(QString::fromStdString(name)).toStdString();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::optional<Bytes> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // An empty file gives an empty vector; a file that cannot be opened gives nullopt instead.
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const QString& name :
       QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::System, QDir::Name)) {
    names.push_back(name.toStdString());
  }
  return names;
}

Bytes ScrambledBytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  // Keeps the top 8 bits of each 32-bit draw, so a seed always yields the same bytes.
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() >> 24);
  return bytes;
}

Bytes ScrambledFloatBytes(std::size_t count, std::uint32_t seed, float limit) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> spread(-limit, limit);
  Bytes bytes(count * sizeof(float));
  for (std::size_t i = 0; i < count; ++i) {
    const float value = spread(random);
    // Copies the float's in-memory bytes, so they come out in host byte order.
    std::memcpy(bytes.data() + i * sizeof(float), &value, sizeof(float));
  }
  return bytes;
}

EngineRun RunEngine(ProjectionJob& job) {
  EngineRun run;
  RecordingReporter reporter(run);
  job.dialog = &reporter;
  cancelRequested = 0;  // the dialog's batch may have left it set
  job.RunBatch();
  // The reporter lives on this stack frame, so the job must not keep a pointer to it after the
  // return.
  job.dialog = nullptr;
  return run;
}

InputGate::InputGate(const std::string& path, Bytes content) : content_(std::move(content)) {
  ::unlink(path.c_str());
  // If mkfifo or open fails, no feeder starts and Entered() stays false.
  if (::mkfifo(path.c_str(), 0600) != 0) return;
  // Held open for writing from here on, before any batch can reach the pipe:
  // the worker's open then finds a writer, and its read waits for the bytes.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  // From here the feeder thread owns fd and closes it after writing.
  feeder_ = std::thread([this, path, fd] { Feed(path, fd); });
}

InputGate::~InputGate() {
  {
    const std::lock_guard lock(mutex_);
    // Ends the feeder's polling for the worker. The default zero delay satisfies its wait on let_,
    // so join() returns even if Let() was never called.
    abandoned_ = true;
    if (!delay_) delay_ = std::chrono::milliseconds(0);
  }
  let_.notify_all();
  if (feeder_.joinable()) feeder_.join();
}

void InputGate::Let(std::chrono::milliseconds delay) {
  {
    const std::lock_guard lock(mutex_);
    // The feeder reads delay_ once, so a Let() after it has woken has no effect.
    delay_ = delay;
  }
  let_.notify_all();
}

// Whether a descriptor of this process other than `own` has `path` open:
// the worker, a thread of the test, inside this image.
static bool OpenedElsewhere(const std::string& path, int own) {
  // Errors are ignored: a failed listing yields no entries, and a failed read_symlink returns an
  // empty path that never equals path, so either way the result is false.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
    // Skips the gate's own descriptor, which points at the same pipe.
    if (entry.path().filename() == std::to_string(own)) continue;
    if (std::filesystem::read_symlink(entry.path(), ignored) == path) return true;
  }
  return false;
}

void InputGate::Feed(std::string path, int fd) {
  // The worker is inside this image once it has the pipe open too.
  const std::string full = std::filesystem::absolute(path).string();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  // Polls each millisecond until the worker opens the pipe, the gate is being destroyed, or 10 s
  // pass.
  while (!abandoned_ && !OpenedElsewhere(full, fd) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Checked once more, so a worker that opened the pipe right at the deadline still counts.
  entered_ = !abandoned_ && OpenedElsewhere(full, fd);
  std::unique_lock lock(mutex_);
  // Sleeps outside the lock, so Let() and the destructor never block on the delay.
  let_.wait(lock, [this] { return delay_.has_value(); });
  const std::chrono::milliseconds delay = *delay_;
  lock.unlock();
  std::this_thread::sleep_for(delay);
  std::size_t done = 0;
  // A pipe write may take fewer bytes than asked. It retries after EINTR and stops on any other
  // error or on a zero return.
  while (done < content_.size()) {
    const ssize_t wrote = ::write(fd, content_.data() + done, content_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += std::size_t(wrote);
  }
  ::close(fd);
}

QMessageBox* OpenBox(const ConverterDialog& dialog) {
  for (QMessageBox* box : dialog.findChildren<QMessageBox*>()) {
    // Hidden boxes left over from earlier messages are skipped; the first visible one wins.
    if (box->isVisible()) return box;
  }
  return nullptr;
}

QMessageBox* WaitForBox(const ConverterDialog& dialog) {
  QMessageBox* box = nullptr;
  // The predicate stores the box it found, so the box returned is the one seen when the wait
  // succeeded.
  return QTest::qWaitFor([&] { return (box = OpenBox(dialog)) != nullptr; }, kTimeoutMs) ? box
                                                                                         : nullptr;
}

void AnswerNextQuestion(ConverterDialog& dialog, QMessageBox::StandardButton button,
                        QStringList& asked) {
  // Parented to the dialog, so the timer goes away with it even if no question ever comes.
  auto* timer = new QTimer(&dialog);
  QObject::connect(timer, &QTimer::timeout, [&dialog, &asked, timer, button] {
    for (QMessageBox* box : dialog.findChildren<QMessageBox*>()) {
      // Only boxes with a Yes button count as questions; notices are passed over.
      if (!box->isVisible() || box->button(QMessageBox::Yes) == nullptr) continue;
      asked << box->text();
      timer->deleteLater();
      // The box must offer the requested button, or button() returns nullptr. Clicking from the
      // timer ends the modal loop that shows the box.
      box->button(button)->click();
      return;
    }
  });
  // Fires every 10 ms, also inside a modal box's own event loop.
  timer->start(10);
}

bool WaitForWorkerEnd(const ConverterDialog& dialog) {
  // Returns false if the worker still runs after 10 s.
  return QTest::qWaitFor([&] { return !dialog.ConversionRunning(); }, kTimeoutMs);
}

}  // namespace batch_test

}  // namespace projconv
