#pragma once

// Shared pieces of the fuzz targets: a property check that stops the run,
// text built from fuzzer bytes, and recording stand-ins for the engine seam.

#include <fuzzer/FuzzedDataProvider.h>

#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "browser/ClientDelegates.h"
#include "engine/Browser.h"
#include "engine/ProcessMessage.h"
#include "platform/Desktop.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"

namespace fuzz {

// Visible form of a text: non-printable units as \uXXXX, so a report shows
// exactly what went in.
inline std::string Show(const QString& s) {
  std::string out = "\"";
  for (const QChar c : s) {
    const ushort u = c.unicode();
    if (u >= 0x20 && u < 0x7f && u != '"' && u != '\\') {
      out += static_cast<char>(u);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    }
  }
  return out + "\"";
}

[[noreturn]] inline void Fail(const char* file, int line, const char* cond, const std::string& detail) {
  std::fprintf(stderr, "\nPROPERTY VIOLATED at %s:%d: %s\n%s\n", file, line, cond, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz

// A failed property aborts, which libFuzzer reports as a crash with the input.
#define FUZZ_CHECK(cond, detail)                                  \
  do {                                                            \
    if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, #cond, detail); \
  } while (0)

namespace fuzz {

// A text of pieces: a token of the surface (markers, hosts, schemes), raw
// UTF-16 units, or UTF-8 bytes; tokens let short inputs reach the rules.
inline QString Text(FuzzedDataProvider& p, const std::vector<QString>& list, size_t maxPieces = 12) {
  QString out;
  const size_t pieces = p.ConsumeIntegralInRange<size_t>(0, maxPieces);
  for (size_t i = 0; i < pieces && p.remaining_bytes() > 0; ++i) {
    switch (p.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
      case 1:
        if (!list.empty()) out += list[p.ConsumeIntegralInRange<size_t>(0, list.size() - 1)];
        break;
      case 2: {
        const size_t n = p.ConsumeIntegralInRange<size_t>(0, 8);
        for (size_t k = 0; k < n && p.remaining_bytes() >= 2; ++k)
          out += QChar(p.ConsumeIntegral<char16_t>());
        break;
      }
      default:
        out += QString::fromUtf8(p.ConsumeRandomLengthString(64));
        break;
    }
  }
  return out;
}

// The input's texts, read after every number. One byte chooses: mostly the
// rest of the input as UTF-8 with fields split at line feeds (the last field
// keeps any further ones), so seed files are plain text; else token pieces.
// `fields` 0: as many as the input has.
inline QStringList Texts(FuzzedDataProvider& p, int fields, const std::vector<QString>& tokens,
                         size_t maxPieces = 12) {
  QStringList out;
  if (p.ConsumeIntegralInRange<int>(0, 3) != 0) {
    const QString rest = QString::fromUtf8(p.ConsumeRemainingBytesAsString());
    out = rest.split(QLatin1Char('\n'));
    if (fields > 0) {
      while (out.size() > fields) {
        const QString extra = out.takeAt(fields);
        out[fields - 1] += QLatin1Char('\n') + extra;
      }
      while (out.size() < fields) out << QString();
    }
    return out;
  }
  const int n = fields > 0 ? fields : p.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < n; ++i) out << Text(p, tokens, maxPieces);
  return out;
}

inline QString OneText(FuzzedDataProvider& p, const std::vector<QString>& tokens, size_t maxPieces = 12) {
  return Texts(p, 1, tokens, maxPieces).front();
}

// Pieces every address-shaped input may hold: both editions' hosts and
// markers, schemes, separators and escapes.
std::vector<QString> UrlTokens();

// One navigation as the engine reports it to a client's navigation hook.
struct NavigationInput {
  int edition;
  bool mainFrame, gesture, redirect;
  QString url;
};
inline NavigationInput ReadNavigation(FuzzedDataProvider& p) {
  static const std::vector<QString> tokens = UrlTokens();
  NavigationInput n;
  n.edition = p.ConsumeIntegral<int>();
  n.mainFrame = p.ConsumeBool();
  n.gesture = p.ConsumeBool();
  n.redirect = p.ConsumeBool();
  n.url = OneText(p, tokens);
  return n;
}

// Traces go nowhere: writing each to standard error would slow the run.
inline void SilenceTraces() {
  SetTraceSink([](const QString&) {});
}

class RecordingBrowser : public Browser {
 public:
  struct Sent {
    ProcessId target;
    ProcessMessage message;
  };

  WindowHandle GetWindowHandle() const override { return 1; }
  bool IsPopup() const override { return false; }
  bool HasDocument() const override { return true; }
  QString GetMainFrameUrl() const override { return QString(); }
  void Reload() override { ++other; }
  void GoBack() override { ++other; }
  void LoadUrlInMainFrame(const QString& url) override { mainFrameLoads << url; }
  void LoadUrlInFocusedFrame(const QString&) override { ++other; }
  void ExecuteJavaScriptInMainFrame(const QString& code) override { scripts << code; }
  void CloseBrowser() override { ++other; }
  void ShowDevTools(const std::shared_ptr<BrowserClient>&) override { ++other; }
  void ExitFullscreen() override { ++other; }
  void ReloadAfterCrash() override { ++other; }
  void SendProcessMessage(ProcessId target, const ProcessMessage& message) override {
    sent.push_back({target, message});
  }
  qint64 LastUserInputMs() const override { return userInputMs; }
  bool FollowsLinkActivation(const QString&) const override { return userInputMs >= 0; }

  qint64 userInputMs = -1;  // the user's last press in the window, < 0 none
  QStringList mainFrameLoads;
  QStringList scripts;
  std::vector<Sent> sent;
  int other = 0;
};

// What a client's window and the desktop were asked to do; no window, no browser.
class WindowRecorder : public PortalClientDelegate, public GameClientDelegate, public Desktop {
 public:
  void OnOpenOutside(const QString& url) override { opened.push_back(url); }
  void OnGameLinkFollowed(const QString& url) override { gameWindows << url; }
  void OnGameLinkHovered(bool) override {}
  void OnPageFullscreen(bool) override {}
  void OpenExternal(const QString& url) override { opened.push_back(url); }
  MessageBoxAnswer ShowBox(const MessageBoxRequest&) override {
    ++boxes;
    return MessageBoxAnswer::Ok;
  }
  void ShowBoxLater(const MessageBoxRequest& request, MessageBoxDone done) override {
    const MessageBoxAnswer answer = ShowBox(request);
    if (done) done(answer);
  }
  bool AskText(const TextRequest&, QString&) override {
    ++boxes;
    return false;
  }
  void AskSavePath(const SaveDialogRequest&, SaveDialogDone done) override {
    if (done) done(QString());
  }
  std::unique_ptr<DownloadProgress> ShowDownloadProgress(const DownloadProgressRequest&) override {
    return nullptr;
  }
  QRect WorkArea() const override { return QRect(0, 0, 1366, 738); }

  std::vector<QString> opened;
  QStringList gameWindows;
  int boxes = 0;
};

// The clients take the build's edition; this drives either edition.
template <class Client>
class EditionClient : public Client {
 public:
  explicit EditionClient(int edition) { this->m_nEdition = edition; }
};

}  // namespace fuzz
