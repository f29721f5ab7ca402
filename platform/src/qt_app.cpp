#include "qt_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>
#include <cstring>
#include <string_view>

#include "textcodec.h"
#include "window_widgets.h"

namespace vesk::qt {

namespace {

class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
      return QApplication::notify(receiver, event);
    win::KeyDelivery delivery;
    return QApplication::notify(receiver, event);
  }
};

}  // namespace

void EnsureApp() {
  if (QCoreApplication::instance()) return;
  // Qt keeps references to argc and argv for the application's lifetime.
  static int argc = 1;
  static char name[] = "Vesk";
  static char* argv[] = {name, nullptr};
  new Application(argc, argv);
  // The interface is Japanese whatever the user's locale: the texts Qt draws
  // itself (file dialogs, a field's context menu, standard buttons) too.
  auto* translator = new QTranslator(qApp);
  if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
}

bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

QString FromCp932(const char* text, int length) {
  if (!text) return QString();
  size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  return text::Cp932ToQString(std::string_view(text, n));
}

std::string ToCp932(const QString& text) { return text::QStringToCp932(text); }

}  // namespace vesk::qt
