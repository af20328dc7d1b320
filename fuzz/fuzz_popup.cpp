// Pop-ups in both clients, over every int disposition: only new tabs,
// windows and pop-ups fold into the same browser, and a folded pop-up loads
// nothing but a web address.
#include <QRegularExpression>

#include "FuzzSupport.h"
#include "browser/NavigationRules.h"
#include "browser/VexaGameSimleClient.h"
#include "browser/VexaSimleClient.h"

namespace {

// The scheme as the engine reads an address: outer blanks and controls
// stripped, tabs and line breaks removed anywhere, case ignored.
QString EngineScheme(QString url) {
  while (!url.isEmpty() && url.front().unicode() <= 0x20) url.remove(0, 1);
  while (!url.isEmpty() && url.back().unicode() <= 0x20) url.chop(1);
  url.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  const qsizetype colon = url.indexOf(QLatin1Char(':'));
  return colon < 0 ? QString() : url.left(colon).toLower();
}

template <class Client>
void Check(bool withBrowser, int edition, int disposition, const QString& target) {
  const bool folds = disposition >= 3 && disposition <= 6;
  const std::string detail = "disposition " + std::to_string(disposition) + " target " + fuzz::Show(target);
  FUZZ_CHECK(PopupFoldsIntoBrowser(static_cast<WindowDisposition>(disposition)) == folds, detail);

  fuzz::WindowRecorder platform;
  QStringList traces;
  SetTraceSink([&traces](const QString& t) { traces << t; });
  auto client = std::make_shared<fuzz::EditionClient<Client>>(edition);
  client->SetDelegate(&platform);
  auto browser = std::make_shared<fuzz::RecordingBrowser>();
  const bool suppressed = client->OnBeforePopup(withBrowser ? browser : nullptr, target,
                                                static_cast<WindowDisposition>(disposition));
  fuzz::SilenceTraces();

  FUZZ_CHECK(suppressed == folds, detail);
  FUZZ_CHECK(traces == QStringList{folds ? kPopupFoldedTrace : kPopupTrace}, detail);
  FUZZ_CHECK(browser->mainFrameLoads.size() <= 1, detail);
  for (const QString& loaded : browser->mainFrameLoads) {
    FUZZ_CHECK(loaded == target, detail);
    const QString scheme = EngineScheme(loaded);
    FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"), detail);
  }
  if (!folds || !withBrowser) FUZZ_CHECK(browser->mainFrameLoads.isEmpty(), detail);
  // Plain web addresses still fold into a load.
  static const QRegularExpression plain(QStringLiteral(
      "^https?://[a-z0-9]{1,20}(\\.[a-z0-9]{1,20}){0,4}(:[0-9]{1,4})?(/[A-Za-z0-9/._?=&-]*)?\\z"));
  if (folds && withBrowser && plain.match(target).hasMatch())
    FUZZ_CHECK(browser->mainFrameLoads == QStringList{target}, detail);
  FUZZ_CHECK(browser->other == 0 && browser->scripts.isEmpty() && browser->sent.empty(), detail);
  FUZZ_CHECK(platform.opened.empty() && platform.gameWindows.isEmpty(), detail);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceTraces();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<QString> tokens = fuzz::UrlTokens();
  FuzzedDataProvider p(data, size);
  const int edition = p.ConsumeIntegralInRange<int>(0, 1);
  // Mostly the engine's own values, sometimes any int.
  const int disposition = p.ConsumeBool() ? p.ConsumeIntegralInRange<int>(-1, 10) : p.ConsumeIntegral<int>();
  const bool game = p.ConsumeBool();
  const bool withBrowser = p.ConsumeIntegralInRange<int>(0, 7) != 0;
  const QString target = fuzz::OneText(p, tokens);
  if (game)
    Check<VexaGameSimleClient>(withBrowser, edition, disposition, target);
  else
    Check<VexaSimleClient>(withBrowser, edition, disposition, target);
  return 0;
}
