/*
 * Provides the test harness behind QtProgram, wait_until and ModalAnswer. A global gtest
 * environment creates the single QApplication before any test runs. QtProgram installs its
 * toolkit, creates the document state and the main window, and undoes these steps in reverse when
 * it is destroyed. Both helpers rely on timers firing inside a nested event loop: wait_until runs
 * a loop of its own, while ModalAnswer's timer fires inside the loop a modal dialog runs. A
 * ModalAnswer must therefore exist before the call that opens the dialog, which is the order
 * open_with_dialog follows.
 */
#include "qt_program.h"

#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include "app/program.h"
#include "base/document_state.h"
#include "front/qt/remembered_settings.h"

namespace tarnlow::testing {
namespace {

// Shared by wait_until and ModalAnswer.
constexpr std::chrono::milliseconds kPollInterval = 5ms;
// Checked on the 100 ms watch ticks, so a forgotten dialog fails the test roughly 10 to 10.1 s
// after it appears.
constexpr std::chrono::milliseconds kForgottenDialogLimit = 10s;

// One QApplication for the whole test program, on the main thread. What it
// remembers between runs (and Qt's file dialog remembers of its own) goes to a
// configuration folder of the test program's, never to the user's.
class QtApplicationEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // The offscreen platform is used only when the environment names none, so a run can still
    // choose its own platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(configuration_.isValid());
    // This must be set before QApplication exists, so the settings of the program and of Qt both
    // land in the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration_.path()));
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  QTemporaryDir configuration_;
  int argc_ = 1;
  // 16 characters plus the terminator; argc and argv are members because they must outlive the
  // QApplication that keeps them.
  char program_name_[17] = "tarnlow_qt_tests";
  char* argv_[2] = {program_name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

// Registered during static initialization; gtest takes ownership of the environment.
[[maybe_unused]] const auto* const kApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

QtProgram::QtProgram(Remembered remembered) {
  if (remembered == Remembered::forgotten) {
    QSettings(QString::fromUtf8(kSettingsOrganization), QString::fromUtf8(kSettingsApplication)).clear();
  }
  // The toolkit is installed before the document state and the window are created, and removed
  // after them in the destructor.
  install_toolkit(&toolkit_);
  create_document_state();
  toolkit_.create_main_window();
  dialog_watch_.setInterval(100ms);
  QObject::connect(&dialog_watch_, &QTimer::timeout, [this] { watch_for_forgotten_dialogs(); });
  dialog_watch_.start();
}

QtProgram::~QtProgram() {
  // The window is closed while the document state still exists; any background load is joined
  // before that state is released.
  window().close();
  join_background_load();
  release_document_state();
  install_toolkit(nullptr);
}

void QtProgram::watch_for_forgotten_dialogs() {
  QWidget* modal = QApplication::activeModalWidget();
  // A new modal dialog, or its disappearance, restarts the clock, so only one dialog that stays
  // active past the limit counts as forgotten.
  if (modal != open_dialog_) {
    open_dialog_ = modal;
    dialog_seen_at_ = std::chrono::steady_clock::now();
    return;
  }
  if (modal == nullptr || std::chrono::steady_clock::now() - dialog_seen_at_ < kForgottenDialogLimit) return;
  const auto* box = qobject_cast<QMessageBox*>(modal);
  ADD_FAILURE() << "a dialog was left open: " << modal->windowTitle().toStdString() << ' '
                << (box != nullptr ? box->text().toStdString() : std::string());
  // Rejecting the dialog ends its event loop, so the test goes on and fails instead of hanging.
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
}

void QtProgram::open_with_dialog(const std::string& path) {
  // The answer is armed before trigger(), because trigger() blocks inside the dialog's own event
  // loop.
  ModalAnswer answer(choose_file(path));
  window().toolbar()->actions().constFirst()->trigger();
  ASSERT_TRUE(answer.answered());
  ASSERT_TRUE(wait_until(document_idle)) << "the background load did not finish";
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  // When the condition already holds, no event loop is started at all.
  if (condition()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (condition()) loop.quit();
  });
  poll.start(kPollInterval);
  QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
  loop.exec();
  // The condition is checked once more after the loop, so one that becomes true at the deadline
  // still counts.
  return condition();
}

bool document_idle() {
  const DocumentState& doc = document();
  return doc.is_idle == 1 && !doc.load_sequence_running;
}

std::string fixture_path(std::string_view name) {
  return std::string(TARNLOW_FIXTURES_DIR) + "/qt/" + std::string(name);
}

ModalAnswer::ModalAnswer(Answer answer) : answer_(std::move(answer)) {
  // The timer stops before the answer runs, so each ModalAnswer answers only the first modal
  // dialog it sees.
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    poll_.stop();
    answered_ = true;
    answer_(*dialog);
  });
  poll_.start(kPollInterval);
}

ModalAnswer::Answer choose_file(std::string path) {
  return [path = std::move(path)](QWidget& dialog) {
    auto& file_dialog = dynamic_cast<QFileDialog&>(dialog);
    file_dialog.selectFile(QString::fromStdString(path));
    // Through QDialog, where accept() is public; QFileDialog's own checks still run.
    static_cast<QDialog&>(file_dialog).accept();
  };
}

ModalAnswer::Answer cancel_dialog() {
  return [](QWidget& dialog) { dynamic_cast<QDialog&>(dialog).reject(); };
}

}  // namespace tarnlow::testing
